#!/bin/sh
# Runs a program through Qt's X11 platform on a desktop of its own: an X server
# alone ("none"), one with openbox or xfwm4, or mutter with Xwayland.
#   on_desktop.sh none|openbox|xfwm4|mutter PROGRAM [ARGUMENT...]
set -eu
. "$(dirname "$0")/xserver.sh"
start_desktop "$1"
shift
QT_QPA_PLATFORM=xcb "$@"
