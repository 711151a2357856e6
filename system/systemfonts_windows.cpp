#include "systemfonts.h"

#include <QApplication>
#include <QFontDatabase>

using namespace Qt::StringLiterals;

// The window's faces come with the program, the same files it draws with on Linux:
// Windows' own "MS Sans Serif" is not on every Windows alike, and Qt's native engine
// asks Windows for a bitmap face by its character height, which lands on the strike a
// size larger. FreeType draws each face at its own strikes, as on Linux.
namespace SystemFonts {

void chooseEngine()
{
    // The user's own choice of platform holds.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
}

void prepare()
{
    // Registered before any face is used, a face of the program's is the only one of
    // its family: Qt then never looks for the system's "MS Sans Serif" or Tahoma.
    for (const QString &file : {u":/fonts/ms_sans_serif.ttf"_s, u":/fonts/tahoma.ttf"_s})
        QFontDatabase::addApplicationFont(file);
}

// Qt's Windows theme takes it from the system's caption font.
QFont titleBarFont() { return QApplication::font("QMdiSubWindowTitleBar"); }

} // namespace SystemFonts
