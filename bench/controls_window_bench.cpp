// The floor of talve's kind of window: the bare window with one control of each class
// the form uses, in Qt's default look and font, on the form's places.
#include "quitonfirstpaint.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(678, 443);
    auto *frame = new QGroupBox(QStringLiteral("PROCESADOR"), &window);
    frame->setGeometry(0, 152, 153, 137);
    (new QRadioButton(QStringLiteral("Pentium III 550 Mhz"), frame))->setGeometry(8, 16, 113, 17);
    (new QLabel(QStringLiteral("NOMBRE :"), &window))->setGeometry(8, 32, 53, 13);
    (new QLineEdit(&window))->setGeometry(104, 40, 241, 21);
    (new QPushButton(QStringLiteral("Grabar"), &window))->setGeometry(360, 24, 89, 25);
    (new QCheckBox(QStringLiteral("CD Recorder 6.0 X"), &window))->setGeometry(496, 336, 121, 17);
    (new QPlainTextEdit(&window))->setGeometry(416, 144, 193, 153);
    (new QListWidget(&window))->setGeometry(616, 136, 49, 177);
    QuitOnFirstPaint quit;
    window.installEventFilter(&quit);
    window.show();
    return app.exec();
}
