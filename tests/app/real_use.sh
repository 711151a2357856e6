#!/bin/sh
# A salesperson's whole quote on a real display: types the customer's particulars
# with accented letters, clicks the options at their places, presses "T O T A L"
# and "Grabar", names the file in the save dialog, checks the file byte for byte,
# saves it again under another name and leaves with "Salir". The program keeps
# nothing of its own: the home folder ends as it began. The window with the quote
# priced is, pixel for pixel, the README's picture.
#   real_use.sh TALVE_EXECUTABLE EXPECTED_FILE SCREENSHOT_PNG README_PICTURE
set -eu
talve_exe=$1
expected=$2
screenshot=$3
picture=$4
. "$(dirname "$0")/xserver.sh"
start_xserver
accessible_session
# The accented letters typed below get keys of their own before the program starts;
# xdotool would otherwise remap a spare key for each, racing the program's reading
# of the new keyboard map.
xmodmap -e "keycode 202 = eacute" -e "keycode 217 = uacute" -e "keycode 219 = ntilde"

work=$(mktemp -d)
made_dirs="$made_dirs $work"

home_before=$(find "$HOME" -exec ls -ld --time-style=+%s.%N {} + | sort)
# No desktop here: Qt shows its own save dialog, whose folder is the current one.
cd "$work"
env -u QT_QPA_PLATFORMTHEME -u XDG_CURRENT_DESKTOP QT_QPA_PLATFORM=xcb "$talve_exe" &
talve=$!
started_pids="$started_pids $talve"

window=$(find_window "INFORMATICA   TALVE")
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
xdotool windowfocus --sync "$window"

make_worked_case "José Pérez Núñez"
sleep 0.3
import -window "$window" "$screenshot"
# compare's exit status: 0 the same, 1 different; it prints how many pixels differ.
differing=$(compare -metric AE "$screenshot" "$picture" null: 2>&1) || {
    echo "the window differs from the README's picture in ${differing%% *} pixels: if that is meant, copy $screenshot to $picture" >&2
    exit 1
}

save_as presupuesto

expect_saved "$work/presupuesto.txt" "$expected"

# The dialog proposes the name just used; the salesperson types over it.
click_control button Grabar
dialog=$(find_window "TALVE -- Guardar Cliente y opciones elegidas")
[ -n "$dialog" ] || { echo "the save dialog did not appear again" >&2; exit 1; }
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 20 "copia"
xdotool key Return
expect_saved "$work/copia.txt" "$expected"

xdotool windowfocus --sync "$window"
click_control button Salir                   # just saved, so no question
expect_clean_exit "$talve"
home_after=$(find "$HOME" -exec ls -ld --time-style=+%s.%N {} + | sort)
if [ "$home_after" != "$home_before" ]; then
    echo "the run changed the home folder:" >&2
    printf '%s\n' "$home_before" >"$work/before"
    printf '%s\n' "$home_after" | diff "$work/before" - >&2
    exit 1
fi
echo "saved file matches; talve ended with exit code 0; window picture in $screenshot"
