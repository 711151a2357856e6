// The floor for talve's start-up: the least a Qt Widgets program does to show a window
// of talve's size, ended at its first paint.
#include "quitonfirstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(678, 443);
    QuitOnFirstPaint quit;
    window.installEventFilter(&quit);
    window.show();
    return app.exec();
}
