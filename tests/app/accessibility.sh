#!/bin/sh
# The window as an assistive technology sees it: on its own X server and D-Bus
# session, with AT-SPI, a Python client reads it.
#   accessibility.sh TALVE_EXECUTABLE CLIENT.py CLIENT_ARGUMENTS...
set -eu
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ "${TALVE_OWN_BUS:-}" != 1 ]; then
    TALVE_OWN_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
here=$(dirname "$0")
. "$here/xserver.sh"
start_xserver

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$1" &
started_pids="$started_pids $!"
window=$(find_window "INFORMATICA   TALVE")
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 16 224 click 1    # Pentium II 333 Mhz
xdotool mousemove --window "$window" 504 424 click 1   # Microsoft IntelliMouse

client=$2
shift 2
timeout 120 /usr/bin/python3 "$here/$client" "$@"
