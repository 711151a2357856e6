#!/bin/sh
# The real program's "Grabar" on a failing disk: strace makes one call of the save
# fail, the error box appears and the earlier quote is as it was, with nothing beside
# it; the next "Grabar", with the disk well again, saves.
#   save_fault.sh TALVE_EXECUTABLE SYSCALL OCCURRENCE ERRNO
# OCCURRENCE counts from the program's start, whose start-up makes none of these calls.
set -eu
talve_exe=$1
syscall=$2
occurrence=$3
error=$4
. "$(dirname "$0")/xserver.sh"
start_xserver
accessible_session

work=$(mktemp -d)
made_dirs="$made_dirs $work"
quote="$work/presupuesto.txt"
printf 'an earlier quote\r\n' >"$quote"
before=$(stat -c '%i %u:%g %a %h' "$quote")

cd "$work"
# LeakSanitizer cannot stop the world under a tracer.
env -u QT_QPA_PLATFORMTHEME -u XDG_CURRENT_DESKTOP QT_QPA_PLATFORM=xcb \
    ASAN_OPTIONS="${ASAN_OPTIONS-}:detect_leaks=0" \
    strace -f -qq -o /dev/null -e "trace=$syscall" \
    -e "inject=$syscall:error=$error:when=$occurrence" "$talve_exe" &
talve=$!
started_pids="$started_pids $talve"

window=$(find_window "INFORMATICA   TALVE")
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
xdotool windowfocus --sync "$window"
save_as presupuesto

box=$(find_window "Programa de Venta de Computadoras - TALVE")
[ -n "$box" ] || { echo "no error box after $syscall failed with $error" >&2; exit 1; }
contents=$(od -c "$quote")
[ "$contents" = "$(printf 'an earlier quote\r\n' | od -c)" ] || {
    echo "after the failed save the quote holds:" >&2
    echo "$contents" >&2
    exit 1
}
after=$(stat -c '%i %u:%g %a %h' "$quote")
[ "$after" = "$before" ] || { echo "the quote was $before, is $after" >&2; exit 1; }
left=$(ls -A "$work")
[ "$left" = presupuesto.txt ] || { echo "the folder holds: $left" >&2; exit 1; }

xdotool windowfocus --sync "$box"
xdotool key Return
xdotool windowfocus --sync "$window"
save_as presupuesto
tries=0
until [ "$(stat -c %s "$quote")" -ne 18 ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { echo "the second save did not replace the quote" >&2; exit 1; }
    sleep 0.05
done
after=$(stat -c '%u:%g %a %h' "$quote")
[ "$after" = "${before#* }" ] || { echo "the quote was ${before#* }, is $after" >&2; exit 1; }
echo "$syscall failing with $error: error box, earlier quote kept; saved on the next try"
