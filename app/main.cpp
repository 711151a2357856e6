#include "icons/talve.xpm"
#include "tapplication.h"
#include "tform1.h"

#include <QIcon>
#include <QPixmap>

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("com.informaticatalve.talve"));
    const QIcon icon{QPixmap(talve_xpm)};
    QApplication::setWindowIcon(icon);

    TForm1 Form1;
    Form1.setWindowIcon(icon);
    Form1.show();
    return app.exec();
}
