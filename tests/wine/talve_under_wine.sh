#!/bin/sh
# The portable zip's talve.exe under Wine on a private X server, as a shop runs it:
# the window appears at its size in its frame, centred; the worked case (its
# particulars typed without accents, which Wine's keyboard garbles), "T O T A L",
# "Grabar" through the Windows save dialog, the file byte for byte; saves as a device's
# name and as a name with a final dot refused; "Salir" ends it with exit code 0, and
# nothing is left in the registry under Qt's name.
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
# The X window holds Wine's frame: 4-px borders and a 19-px caption, which Windows 10/11
# draw as a 1-px border with the rest of the borders invisible.
width=$(geometry Width)
height=$(geometry Height)
client_left=$(((width - 678) / 2))
client_top=$((height - 443 - client_left))
[ "$client_left" -eq 4 ] && [ "$client_top" -eq 23 ] \
    || { echo "the window is ${width}x$height, not 678x443 within a frame of 4 and 23 px" >&2; exit 1; }
# Qt centres the frame without its invisible borders, on the screen of 1024 x 768.
x=$(geometry "Absolute upper-left X")
y=$(geometry "Absolute upper-left Y")
[ "$((x + client_left))" -eq 173 ] && [ "$y" -eq 151 ] \
    || { echo "the window is at $x,$y, not centred at 169,151" >&2; exit 1; }
xdotool windowfocus --sync "$window"

# Grabar, and the path typed into Wine's save dialog until the second argument, a
# command, succeeds. The dialog takes its keys only once it is ready, which under load
# can be seconds after it shows: the whole Windows path is typed again while it stays up.
save_through_dialog() {
    xdotool windowfocus --sync "$window"
    click_at "$window" 428 52
    tries=0
    since_typed=100
    until "$2"; do
        dialog=$(xdotool search --onlyvisible --name "^TALVE -- Guardar Cliente y opciones elegidas\$" 2>/dev/null | head -n 1) || true
        if [ -n "$dialog" ] && [ "$since_typed" -ge 100 ]; then
            xdotool windowfocus --sync "$dialog"
            sleep 0.5
            xdotool key ctrl+a
            xdotool type --delay 20 "$1"
            xdotool key Return
            since_typed=0
        fi
        tries=$((tries + 1))
        since_typed=$((since_typed + 1))
        [ "$tries" -le 600 ] || { echo "the save dialog took no path in 30 s" >&2; exit 1; }
        sleep 0.05
    done
}
quote_saved() { [ -s "$work/presupuesto.txt" ]; }
error_box_shown() {
    box=$(xdotool search --onlyvisible --name "^Programa de Venta de Computadoras - TALVE\$" 2>/dev/null | head -n 1) || true
    [ -n "$box" ]
}

make_worked_case "$window" "Jose Perez Nunez"
save_through_dialog "$(winepath -w "$work/presupuesto.txt")" quote_saved
expect_saved "$work/presupuesto.txt" "$expected"

# A device's name, and a name Windows would save without its final dot: the error box,
# and nothing written.
for name in CON presupuesto.; do
    save_through_dialog "$(winepath -w "$work")\\$name" error_box_shown
    xdotool windowfocus --sync "$box"
    xdotool key Return
    listing=$(ls -A "$work")
    [ "$listing" = "$(printf '%s\n' presupuesto.txt talve-1.0.0-win64)" ] \
        || { echo "saving as $name left: $listing" >&2; exit 1; }
    expect_saved "$work/presupuesto.txt" "$expected"
done

xdotool windowfocus --sync "$window"
click_at "$window" 428 116                   # Salir: just saved, so no question
expect_clean_exit "$talve"
# Qt kept nothing in the registry: the save dialog is Windows' own.
if wine reg query 'HKCU\Software\QtProject' >/dev/null 2>&1; then
    echo "Qt wrote to the registry:" >&2
    wine reg query 'HKCU\Software\QtProject' /s >&2
    exit 1
fi
echo "talve.exe under Wine: window 678x443 in a frame at $x,$y; the worked case saved byte for byte; exit code 0"
