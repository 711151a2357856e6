#include "tprogram.h"

#include "filesizesignal.h"
#include "icons/talve.xpm"

#include <QIcon>
#include <QPixmap>

namespace {

// On a Wayland desktop with an X server beside it (Xwayland, as GNOME and KDE run it),
// Qt would run natively: the compositor would place the window where it likes and Qt
// would draw its own title bar. Through X11 the window is centred with the desktop's
// own frame. Natively only where there is no X server, or where the user chose it.
int &preferX11(int &argc)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland"); // Wayland should the X server refuse
    return argc;
}

} // namespace

TProgram::TProgram(int &argc, char **argv)
    : m_app(preferX11(argc), argv)
{
    ignoreFileSizeSignal();
    QGuiApplication::setDesktopFileName(QStringLiteral("com.informaticatalve.talve"));
    const QIcon icon{QPixmap(talve_xpm)};
    QApplication::setWindowIcon(icon);
    m_form.setWindowIcon(icon);
}

int TProgram::run()
{
    m_form.show();
    return m_app.exec();
}
