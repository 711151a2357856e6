#!/bin/sh
# The desktop session ends over a quote, through a real X session manager: with the
# quote not saved it asks "Salir del Programa" first, and "Cancelar" cancels the
# session's end and the program goes on; a saved quote lets the session end it at once,
# and so does "Aceptar", with exit code 0 and nothing asked twice.
#   session_end.sh TALVE_EXECUTABLE SESSION_MANAGER_HELPER
set -eu
talve_executable=$1
. "$(dirname "$0")/xserver.sh"
start_xserver
accessible_session
work=$(mktemp -d)
made_dirs="$made_dirs $work"

# The manager reads its commands from a FIFO that this script holds open.
mkfifo "$work/commands"
"$2" <"$work/commands" >"$work/events" &
started_pids="$started_pids $!"
exec 3>"$work/commands"
await grep -q '^SESSION_MANAGER=' "$work/events"
SESSION_MANAGER=$(sed -n 's/^SESSION_MANAGER=//p' "$work/events")
export SESSION_MANAGER
seen=1

# Fails unless the manager's next events are exactly these, each within ten seconds.
expect_events() {
    for event in "$@"; do
        seen=$((seen + 1))
        tries=0
        until [ "$(wc -l <"$work/events")" -ge "$seen" ]; do
            tries=$((tries + 1))
            [ "$tries" -le 200 ] || { echo "the session manager never heard \"$event\"" >&2; exit 1; }
            sleep 0.05
        done
        said=$(sed -n "${seen}p" "$work/events")
        [ "$said" = "$event" ] || { echo "the session manager heard \"$said\", not \"$event\"" >&2; exit 1; }
    done
}

# Starts the program under the session and makes a quote on its window.
start_talve() {
    QT_QPA_PLATFORM=xcb "$talve_executable" &
    talve=$!
    started_pids="$started_pids $talve"
    expect_events registered
    window=$(find_window "INFORMATICA   TALVE")
    [ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
    click_control radio "Pentium II 333 Mhz"
    click_control button TOTAL # a quote on the window, not saved
}

# Answers the question with this key.
answer_question() {
    box=$(find_window "Salir del Programa")
    [ -n "$box" ] || { echo "the session's end did not ask \"Salir del Programa\"" >&2; exit 1; }
    xdotool windowfocus --sync "$box" key "$1"
}

expect_end_unasked() {
    expect_session_end "$talve"
    expect_events closed
}

# No desktop here: Qt's own save dialog opens in the program's folder, kept empty.
mkdir "$work/quotes"
cd "$work/quotes"
start_talve
echo shutdown >&3
expect_events interact-request
answer_question Escape
expect_events "interact-done cancel" "save-yourself-done failure" shutdown-cancelled
sleep 0.5
kill -0 "$talve" || { echo "the program ended though the question was cancelled" >&2; exit 1; }

# The window still takes the salesperson's input: the quote is saved.
save_as cliente
await test -s "$work/quotes/cliente.txt"
echo shutdown >&3
expect_events "save-yourself-done success" die
expect_end_unasked

start_talve
echo shutdown >&3
expect_events interact-request
answer_question Return
expect_events interact-done "save-yourself-done success" die
expect_end_unasked
echo "the session's end asked over an unsaved quote, was cancelled by \"Cancelar\", and ended a saved one at once"
