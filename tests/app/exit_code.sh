#!/bin/sh
# Starts the real program, presses "Salir" on its empty window and checks that the
# program ends with exit code 0.
#   exit_code.sh TALVE_EXECUTABLE
set -eu
. "$(dirname "$0")/xserver.sh"
start_xserver
accessible_session

QT_QPA_PLATFORM=xcb "$1" &
talve=$!
started_pids="$started_pids $talve"

window=$(find_window "INFORMATICA   TALVE")
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
click_control button Salir

expect_clean_exit "$talve"
echo "talve ended with exit code 0"
