// The yardstick for talve's start-up: the least a Qt Widgets program does to show a
// window, ended after its first paint.
#include "quitonfirstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    QuitOnFirstPaint quit;
    window.installEventFilter(&quit);
    window.show();
    return app.exec();
}
