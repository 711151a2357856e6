#include "displayopening.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace DisplayOpening {

namespace {

// A message held back, with copies of what its context points to.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> held;
QByteArray askedPlatforms; // QT_QPA_PLATFORM as the user left it

QByteArray quoted(const QByteArray &display) { return '"' + display + '"'; }

// The line that says which display could not be opened: each that the platforms Qt
// was asked for would have opened.
QByteArray noDisplayLine()
{
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    // Left to itself, Qt tries Wayland first where WAYLAND_DISPLAY is set, then X11.
    const bool triedX11 = askedPlatforms.isEmpty() || askedPlatforms.contains("xcb");
    const bool triedWayland =
        askedPlatforms.contains("wayland") || (askedPlatforms.isEmpty() && !wayland.isEmpty());
    QByteArrayList tried;
    if (triedX11 && !x11.isEmpty())
        tried.append(quoted(x11));
    if (triedWayland)
        tried.append(quoted(wayland.isEmpty() ? QByteArray("wayland-0") : wayland));
    if (!tried.isEmpty())
        return "talve: cannot open the display " + tried.join(" or ");
    if (wayland.isEmpty())
        return "talve: no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return "talve: no display: DISPLAY is not set";
}

void holdBack(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        held.append({type, context.file, context.function, context.category, context.line, text});
        return;
    }
    if (text.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
        std::fprintf(stderr, "%s\n", noDisplayLine().constData());
        ::_exit(1);
    }
    const QtMessageHandler handler = previousHandler;
    end();
    handler(type, context, text);
}

} // namespace

int &begin(int &argc, char **argv)
{
    // A platform named on the command line, or one other than a desktop's (offscreen,
    // vnc ...), keeps Qt's own messages.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return argc;
    }
    askedPlatforms = qgetenv("QT_QPA_PLATFORM");
    if (!askedPlatforms.isEmpty() && !askedPlatforms.contains("xcb") &&
        !askedPlatforms.contains("wayland"))
        return argc;
    // On a Wayland desktop with an X server beside it (Xwayland, as GNOME and KDE run
    // it), Qt would run natively: the compositor would place the window where it likes
    // and Qt would draw its own title bar. Through X11 the window is centred with the
    // desktop's own frame. Natively only where there is no X server, or where the user
    // chose it.
    if (askedPlatforms.isEmpty() && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland"); // Wayland should the X server refuse
    previousHandler = qInstallMessageHandler(holdBack);
    return argc;
}

void end()
{
    if (!previousHandler)
        return;
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    for (const HeldMessage &message : std::as_const(held)) {
        const QMessageLogContext context(message.file.constData(), message.line,
                                         message.function.constData(),
                                         message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    held.clear();
}

} // namespace DisplayOpening
