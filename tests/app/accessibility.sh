#!/bin/sh
# The window as an assistive technology sees it: on its own X server and D-Bus
# session, with AT-SPI, a Python client reads it.
#   accessibility.sh TALVE_EXECUTABLE CLIENT.py CLIENT_ARGUMENTS...
set -eu
here=$(dirname "$0")
. "$here/xserver.sh"
start_xserver
accessible_session

QT_QPA_PLATFORM=xcb "$1" &
started_pids="$started_pids $!"
window=$(find_window "INFORMATICA   TALVE")
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
xdotool windowfocus --sync "$window"
click_control radio "Pentium II 333 Mhz"
click_control check "Microsoft IntelliMouse"

client=$2
shift 2
# The clients find the window as the harness does (script/controls.py).
PYTHONPATH="$talve_source_dir/script" timeout 120 /usr/bin/python3 "$here/$client" "$@"
