#!/bin/sh
# A colleague saves over a quote in a folder that a group shares: the real program,
# run as the colleague, replaces the quote's contents, and the quote keeps its owner,
# group and mode, so its owner can still read it. Needs root, to be the two users.
#   shared_save.sh TALVE_EXECUTABLE START_UP_QUOTE_FILE
set -eu
talve_exe=$1
expected=$2
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: needs root, to be the quote's owner and a colleague (setpriv)"
    exit 77
fi
. "$(dirname "$0")/xserver.sh"
start_xserver

# The group "staff" (2000) shares the folder; 2001 owns the quote; 2002 saves it.
work=$(mktemp -d)
remove_work() { rm -rf "$work"; }
trap 'stop_started; remove_work' EXIT
chmod 0755 "$work"
shared="$work/shared"
mkdir "$shared" "$work/home"
chown 0:2000 "$shared"
chmod 2770 "$shared"
chown 2002:2002 "$work/home"
quote="$shared/presupuesto.txt"
printf 'an earlier quote\r\n' >"$quote"
chown 2001:2000 "$quote"
chmod 0660 "$quote"

# The checkout may lie in a home no one else may enter (root's is 0700): the colleague
# runs a copy of the program, and reads a copy of the leak checker's suppressions.
# The suppressions' path is quoted there (a checkout's path may hold spaces); a later
# setting of the same flag wins.
cp "$talve_exe" "$work/talve"
suppressions=$(printf '%s' "${LSAN_OPTIONS-}" | sed -n 's/.*suppressions="\([^"]*\)".*/\1/p')
if [ -n "$suppressions" ]; then
    cp "$suppressions" "$work/lsan.supp"
    export LSAN_OPTIONS="$LSAN_OPTIONS:suppressions=\"$work/lsan.supp\""
fi

cd "$shared"
env -u QT_QPA_PLATFORMTHEME -u XDG_CURRENT_DESKTOP -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR \
    HOME="$work/home" QT_QPA_PLATFORM=xcb \
    setpriv --reuid=2002 --regid=2002 --groups=2000 -- "$work/talve" &
talve=$!
started_pids="$started_pids $talve"

window=$(find_window "INFORMATICA   TALVE")
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
# A user without an entry in the password database has no D-Bus session (dbus-daemon
# looks its own user up), so no AT-SPI client reaches the colleague's program: its
# controls are found at their places in the form.
use_form_places "$window" 0 0
xdotool windowfocus --sync "$window"
save_as presupuesto.txt

# Right after start-up: two empty lines, the bare customer labels and the total label.
tries=0
until cmp -s "$quote" "$expected"; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { echo "the quote was not saved:" >&2; od -c "$quote" >&2; exit 1; }
    sleep 0.05
done
identity=$(stat -c '%u:%g %a %h' "$quote")
[ "$identity" = "2001:2000 660 1" ] || {
    echo "the quote is now $identity (owner:group mode links), expected 2001:2000 660 1" >&2
    exit 1
}
left=$(ls -A "$shared")
[ "$left" = "presupuesto.txt" ] || { echo "the folder holds: $left" >&2; exit 1; }

xdotool windowfocus --sync "$window"
click_control button Salir
expect_clean_exit "$talve"
echo "saved over the colleague's quote as 2002; it is still 2001:2000 660 with one link"
