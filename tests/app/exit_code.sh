#!/bin/sh
# Starts the real program, presses "Salir" on its empty window and checks that the
# program ends with exit code 0.
#   exit_code.sh TALVE_EXECUTABLE ACCESSIBLE_CONTROLS_TSV
set -eu
here=$(dirname "$0")
. "$here/xserver.sh"
start_xserver
# The controls are found by their accessible names, over the session's AT-SPI bus.
start_session_bus

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$1" &
talve=$!
started_pids="$started_pids $talve"

window=$(find_window "INFORMATICA   TALVE")
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
/usr/bin/python3 "$here/controls.py" "$2" click button Salir

expect_clean_exit "$talve"
echo "talve ended with exit code 0"
