#include "systemfonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QString>

#include <fontconfig/fontconfig.h>

using namespace Qt::StringLiterals;

namespace {

// The window draws only with the faces it brings along; the system's faces serve the
// dialogs, for file names in scripts those faces lack. Reading the system's
// configuration costs more than the rest of start-up's text machinery together: some
// ninety XML files, among them a copy of every rule fontconfig ships, parsed only to
// describe them to its own tools. This one finds the same faces through the same
// caches, renders them as Debian's defaults do (slight hinting, grey antialiasing, no
// bitmap faces), names the generic families (the sans-serif of a dialog's text) by the
// system's own rules, and still reads a user's own settings and the site's local ones.
// It leaves out Type 1 faces, which GTK's text engine no longer draws and which Debian
// ships as copies of OpenType ones: they were most of the faces Qt lists at start-up.
constexpr char fontConfiguration[] = R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <dir>~/.fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <cachedir>~/.fontconfig</cachedir>
  <selectfont>
    <rejectfont>
      <glob>*.dpkg-tmp</glob>
      <glob>*.dpkg-new</glob>
      <pattern><patelt name="scalable"><bool>false</bool></patelt></pattern>
      <pattern><patelt name="fontformat"><string>Type 1</string></patelt></pattern>
    </rejectfont>
  </selectfont>
  <match target="pattern">
    <edit name="hintstyle" mode="append"><const>hintslight</const></edit>
    <edit name="antialias" mode="append"><bool>true</bool></edit>
    <edit name="lcdfilter" mode="append"><const>lcddefault</const></edit>
  </match>
  <match target="pattern">
    <test qual="any" name="family"><string>sans</string></test>
    <edit name="family" mode="assign" binding="same"><string>sans-serif</string></edit>
  </match>
  <match target="pattern">
    <test qual="any" name="family"><string>sans serif</string></test>
    <edit name="family" mode="assign" binding="same"><string>sans-serif</string></edit>
  </match>
  <match target="pattern">
    <test qual="any" name="family"><string>mono</string></test>
    <edit name="family" mode="assign" binding="same"><string>monospace</string></edit>
  </match>
  <match target="pattern">
    <test qual="any" name="family"><string>system ui</string></test>
    <edit name="family" mode="assign" binding="same"><string>system-ui</string></edit>
  </match>
  <include ignore_missing="yes">/etc/fonts/conf.d/49-sansserif.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.d/60-latin.conf</include>
  <include ignore_missing="yes" prefix="xdg">fontconfig/conf.d</include>
  <include ignore_missing="yes" prefix="xdg">fontconfig/fonts.conf</include>
  <include ignore_missing="yes">~/.fonts.conf.d</include>
  <include ignore_missing="yes">~/.fonts.conf</include>
  <include ignore_missing="yes">/etc/fonts/local.conf</include>
</fontconfig>
)";

// Before Qt's first use of a face, which would have fontconfig load the system's
// configuration. A configuration the user names is left to fontconfig to load.
void loadFontConfiguration()
{
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE") ||
        qEnvironmentVariableIsSet("FONTCONFIG_PATH"))
        return;
    FcConfig *config = FcConfigCreate();
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(fontConfiguration),
                                       FcTrue) &&
        FcConfigBuildFonts(config))
        FcConfigSetCurrent(config); // takes a reference of its own
    FcConfigDestroy(config);
}

// Debian's fonts-wine ships the faces the window was drawn with, outside fontconfig's path.
void addWineFaces()
{
    const QString folder = u"/usr/share/wine/fonts/"_s;
    for (const QString &file : {u"ms_sans_serif.ttf"_s, u"tahoma.ttf"_s}) {
        if (QFile::exists(folder + file))
            QFontDatabase::addApplicationFont(folder + file);
    }
}

} // namespace

namespace SystemFonts {

// Qt's fontconfig engine draws the bitmap face at its own strikes.
void chooseEngine() {}

void prepare()
{
    loadFontConfiguration();
    addWineFaces();
}

// A usual desktop title bar's; the window manager's own is not to be asked.
QFont titleBarFont() { return QFont(u"Sans Serif"_s, 10, QFont::Bold); }

} // namespace SystemFonts
