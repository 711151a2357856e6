// The floor of any window with text: the bare window with one QLabel in Qt's default
// font, which brings in Qt's font database and the first face.
#include "quitonfirstpaint.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(678, 443);
    auto *label = new QLabel(QStringLiteral("Datos del Cliente"), &window);
    label->move(8, 8);
    QuitOnFirstPaint quit;
    window.installEventFilter(&quit);
    window.show();
    return app.exec();
}
