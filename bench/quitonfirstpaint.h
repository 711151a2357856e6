#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <unistd.h>

// Ends the program as soon as the watched window's first complete paint has reached
// the X server. The exit is posted from the window's paint event, so it runs once the
// paint under way, its children's and the flush of the backing store have ended; a
// round trip then proves the server has taken every request before it. _exit() leaves
// out the destructors and atexit handlers: what a user waits for ends at the picture.
class QuitOnFirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &QuitOnFirstPaint::exitNow, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static void exitNow()
    {
        // bench/run starts every program on the xcb platform.
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t *connection = x11->connection();
            std::free(
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        }
        _exit(0);
    }
};
