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
. "$(dirname "$0")/talve_exe.sh"
start_xserver

work=$(mktemp -d)
trap 'stop_started; rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
exe=$(ls "$work"/talve-*-win64/talve.exe)
cd "$work"
open_talve "$exe"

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
    answer_box Return "Programa de Venta de Computadoras - TALVE"
    listing=$(ls -A "$work")
    [ "$listing" = "$(printf '%s\n' presupuesto.txt talve-1.0.0-win64)" ] \
        || { echo "saving as $name left: $listing" >&2; exit 1; }
    expect_saved "$work/presupuesto.txt" "$expected"
done

xdotool windowfocus --sync "$window"
click_at "$window" 428 116                   # Salir: just saved, so no question
expect_clean_exit "$talve"
# Qt kept nothing in the registry: the save dialog is Windows' own.
expect_no_qt_registry
echo "talve.exe under Wine: window 678x443 in a frame at $x,$y; the worked case saved byte for byte; exit code 0"
