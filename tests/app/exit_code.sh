#!/bin/sh
# Starts the real program, presses "Salir" on its empty window and checks that the
# program ends with exit code 0.
#   exit_code.sh TALVE_EXECUTABLE
set -eu
. "$(dirname "$0")/xserver.sh"
start_xserver

"$1" &
talve=$!
started_pids="$started_pids $talve"

window=$(find_window "INFORMATICA   TALVE")
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
# "Salir" in the client area: its frame at 24, 16, the button at 360, 88, 89 x 25.
xdotool mousemove --window "$window" 428 116 click 1

status=0
timeout 20 sh -c "while kill -0 $talve 2>/dev/null; do sleep 0.05; done" || {
    echo "the program did not end after Salir" >&2
    exit 1
}
wait "$talve" || status=$?
[ "$status" -eq 0 ] || { echo "exit code $status, expected 0" >&2; exit 1; }
echo "talve ended with exit code 0"
