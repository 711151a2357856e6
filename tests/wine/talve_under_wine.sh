#!/bin/sh
# The portable zip's talve.exe under Wine on a private X server, as a shop runs it:
# the window appears at its size, centred; the worked case (its particulars typed
# without accents, which Wine's keyboard garbles), "T O T A L", "Grabar" through the
# Windows save dialog, the file byte for byte; "Salir" ends it with exit code 0.
#   talve_under_wine.sh ZIP EXPECTED_FILE
set -eu
zip=$1
expected=$2
: "${WINEPREFIX:?the Wine prefix of the run}"
export WINEDEBUG=-all
. "$(dirname "$0")/../app/xserver.sh"
start_xserver

work=$(mktemp -d)
trap 'stop_started; rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
exe=$(ls "$work"/talve-*-win64/talve.exe)
cd "$work"
wine "$exe" &
talve=$!
started_pids="$started_pids $talve"

window=$(find_window "INFORMATICA   TALVE")
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
geometry() { xwininfo -id "$window" | sed -n "s/^ *$1: *//p"; }
size="$(geometry Width)x$(geometry Height)"
[ "$size" = 678x443 ] || { echo "the window is $size, not 678x443" >&2; exit 1; }
# With no window manager the client area is the whole window: centred on 1024 x 768.
x=$(geometry "Absolute upper-left X")
y=$(geometry "Absolute upper-left Y")
[ "$x" -eq 173 ] && [ "$((y - 162))" -ge 0 ] && [ "$((y - 162))" -le 1 ] \
    || { echo "the window is at $x,$y, not centred at 173,162" >&2; exit 1; }
xdotool windowfocus --sync "$window"

make_worked_case "$window" "Jose Perez Nunez"
click_at "$window" 428 52                    # Grabar
# Wine's dialog takes its keys only once it is ready, which under load can be seconds
# after it shows: the whole Windows path is typed again while the dialog stays up.
quote_path=$(winepath -w "$work/presupuesto.txt")
tries=0
since_typed=100
while [ ! -s "$work/presupuesto.txt" ]; do
    dialog=$(xdotool search --onlyvisible --name "^TALVE -- Guardar Cliente y opciones elegidas\$" 2>/dev/null | head -n 1) || true
    if [ -n "$dialog" ] && [ "$since_typed" -ge 100 ]; then
        xdotool windowfocus --sync "$dialog"
        sleep 0.5
        xdotool key ctrl+a
        xdotool type --delay 20 "$quote_path"
        xdotool key Return
        since_typed=0
    fi
    tries=$((tries + 1))
    since_typed=$((since_typed + 1))
    [ "$tries" -le 600 ] || { echo "the save dialog took no path in 30 s" >&2; exit 1; }
    sleep 0.05
done
expect_saved "$work/presupuesto.txt" "$expected"

xdotool windowfocus --sync "$window"
click_at "$window" 428 116                   # Salir: just saved, so no question
expect_clean_exit "$talve"
echo "talve.exe under Wine: window 678x443 at $x,$y; the worked case saved byte for byte; exit code 0"
