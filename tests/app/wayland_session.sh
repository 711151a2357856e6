#!/bin/sh
# The real program started in a GNOME session on Wayland (mutter, with Xwayland), with
# Qt's Wayland platform at hand and no platform chosen: it opens through X11, so that
# the window is centred with the desktop's own frame, and keeps its fixed client area.
#   wayland_session.sh TALVE_EXECUTABLE QT_PLATFORM_PLUGIN_FOLDER
set -eu
talve_exe=$1
[ -e "$2/libqwayland-generic.so" ] || { echo "Qt's Wayland platform is not installed" >&2; exit 1; }
. "$(dirname "$0")/xserver.sh"
start_desktop mutter
accessible_session

env -u QT_QPA_PLATFORM "$talve_exe" &
talve=$!
started_pids="$started_pids $talve"
window=$(find_window "INFORMATICA   TALVE")
[ -n "$window" ] || { echo "no X11 window INFORMATICA   TALVE appeared" >&2; exit 1; }
sleep 0.3 # the compositor has drawn the frame by now

# The client area, and the frame's left, right, top and bottom widths.
geometry() { xwininfo -id "$window" | sed -n "s/^ *$1: *//p"; }
X=$(geometry "Absolute upper-left X")
Y=$(geometry "Absolute upper-left Y")
WIDTH=$(geometry Width)
HEIGHT=$(geometry Height)
extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
# shellcheck disable=SC2086 # one word a side
set -- $extents
[ $# -eq 4 ] || { echo "no frame around the window: $extents" >&2; exit 1; }
screen=$(xdotool getdisplaygeometry)
screen_width=${screen% *}
screen_height=${screen#* }
echo "client ${WIDTH}x${HEIGHT} at $X,$Y; frame $*; screen ${screen_width}x${screen_height}"
[ "$WIDTH" -eq 678 ] && [ "$HEIGHT" -eq 443 ] || { echo "the client area is not 678 x 443" >&2; exit 1; }
# Twice the frame's centre against the screen's, within 2 px either way.
dx=$((2 * (X - $1) + $1 + WIDTH + $2 - screen_width))
dy=$((2 * (Y - $3) + $3 + HEIGHT + $4 - screen_height))
[ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ] || { echo "not centred with its frame" >&2; exit 1; }

click_control button Salir
expect_clean_exit "$talve"
echo "opened through Xwayland, centred with its frame; talve ended with exit code 0"
