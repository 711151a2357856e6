#!/bin/sh
# Makes the run's Wine prefix anew. Wine shows programs its own faces (Marlett for the
# title-bar buttons, the faces of its dialogs) only from the prefix's Fonts folder: all
# of them but the two the program brings itself, so that the suites see its own. Wine
# draws the frames, as Windows does, rather than leave them to an X window manager.
#   make_prefix.sh PREFIX
set -eu
rm -rf "$1"
export WINEPREFIX="$1" WINEDEBUG=-all
wineboot -i
fonts=$1/drive_c/windows/Fonts
mkdir -p "$fonts"
cp /usr/share/wine/fonts/*.ttf "$fonts/"
rm "$fonts/ms_sans_serif.ttf" "$fonts/tahoma.ttf" "$fonts/tahomabd.ttf"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f
wineserver -w
