# Sourced by the tests that run the real program: starts a private X server and
# stops it, and everything the test started, by process id when the test ends.

started_pids=""

stop_started() {
    for pid in $started_pids; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $started_pids; do
        wait "$pid" 2>/dev/null || true
    done
}
trap stop_started EXIT
trap 'exit 1' INT TERM

# Sets DISPLAY to a fresh Xvfb. The server picks a free display itself and writes
# its number once it takes clients, so tests started together never share one.
# -noreset keeps it from resetting each time its last client leaves.
start_xserver() {
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$display_file" 2>/dev/null &
    started_pids="$started_pids $!"
    tries=0
    until [ -s "$display_file" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || { rm -f "$display_file"; echo "Xvfb did not start" >&2; exit 1; }
        sleep 0.05
    done
    export DISPLAY=":$(cat "$display_file")"
    rm -f "$display_file"
}

# Prints the id of the window with exactly this caption, waiting for it to appear.
find_window() {
    timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1
}

# Presses "Grabar" in the main window with this id and gives its save dialog this
# file name.
save_as() {
    xdotool mousemove --window "$1" 428 52 click 1
    dialog=$(find_window "TALVE -- Guardar Cliente y opciones elegidas")
    [ -n "$dialog" ] || { echo "the save dialog did not appear" >&2; exit 1; }
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool type --delay 20 "$2"
    xdotool key Return
}

# Waits for the program with this process id to end, and fails unless it ended
# with exit code 0.
expect_clean_exit() {
    timeout 20 sh -c "while kill -0 $1 2>/dev/null; do sleep 0.05; done" || {
        echo "the program did not end" >&2
        exit 1
    }
    status=0
    wait "$1" || status=$?
    [ "$status" -eq 0 ] || { echo "exit code $status, expected 0" >&2; exit 1; }
}
