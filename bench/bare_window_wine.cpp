// The floor for talve.exe's start-up under Wine: the least a Qt Widgets program built
// with the same static Qt does to show a window of talve's size. Timed until its
// window is mapped, and then ended.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(678, 443);
    window.show();
    return app.exec();
}
