/*
 * Builds the application before the form, a widget that needs it, then sets signal handling,
 * identity and icons before run() shows the window.
 */
#include "tprogram.h"

#include "displayopening.h"
#include "filesizesignal.h"
#include "icons/talve.xpm"
#include "runningmark.h"

#include <QIcon>
#include <QPixmap>

TProgram::TProgram(int &argc, char **argv)
    : m_app(DisplayOpening::begin(argc, argv), argv)
{
    // Runs after m_form is built too, since members are constructed before this body.
    DisplayOpening::end();
    ignoreFileSizeSignal();
    markRunning();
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
