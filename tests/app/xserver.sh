# Sourced by the tests that run the real program: starts a private X server and
# stops it, and everything the test started, by process id when the test ends.

started_pids=""
made_dirs=""

stop_started() {
    for pid in $started_pids; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $started_pids; do
        wait "$pid" 2>/dev/null || true
    done
    for dir in $made_dirs; do
        rm -rf "$dir"
    done
}
trap stop_started EXIT
trap 'exit 1' INT TERM

. "$(dirname "$0")/../../script/xvfb.sh"

# Sets DISPLAY to a fresh Xvfb of the test's own.
start_xserver() {
    start_xvfb || exit 1
    started_pids="$started_pids $xvfb_pid"
}

# Waits up to five seconds for a command to succeed.
await() {
    tries=0
    until "$@" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || { echo "gave up waiting for: $*" >&2; exit 1; }
        sleep 0.05
    done
}

# Sets DBUS_SESSION_BUS_ADDRESS to a session bus of the test's own.
start_session_bus() {
    bus_file=$(mktemp)
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$bus_file" 4>"$bus_file.pid"
    started_pids="$started_pids $(cat "$bus_file.pid")"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$bus_file")
    export DBUS_SESSION_BUS_ADDRESS
    session_bus_started=1
    rm -f "$bus_file" "$bus_file.pid"
}

# Starts a window manager on the X server of DISPLAY and waits until it manages
# windows: openbox or xfwm4; "none" leaves the server bare.
start_window_manager() {
    case $1 in
    none) return ;;
    openbox) openbox --sm-disable >/dev/null 2>&1 & ;;
    xfwm4)
        start_session_bus
        # No accessibility bus: GTK would start one that outlives the test.
        NO_AT_BRIDGE=1 xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 &
        ;;
    *) echo "no window manager $1" >&2; exit 2 ;;
    esac
    started_pids="$started_pids $!"
    await wmctrl -m
}

# Starts GNOME's compositor, headless, in a session of its own (a private runtime
# folder and session bus, the session's variables), with mutter's options given.
start_gnome_compositor() {
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    made_dirs="$made_dirs $XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
    start_session_bus
    log="$XDG_RUNTIME_DIR/mutter.log"
    env -u DISPLAY -u WAYLAND_DISPLAY mutter --wayland --headless "$@" \
        --virtual-monitor 1280x1024 --wayland-display=wayland-talve >"$log" 2>&1 &
    started_pids="$started_pids $!"
}

# Starts GNOME's compositor as a GNOME session on Wayland runs it, with its X server
# for X11 programs (Xwayland); sets WAYLAND_DISPLAY, and DISPLAY and XAUTHORITY for
# Xwayland.
start_mutter() {
    start_gnome_compositor
    await grep -q "Using public X11 display" "$log"
    WAYLAND_DISPLAY=wayland-talve
    DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$log")
    await ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*
    XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*)
    export WAYLAND_DISPLAY DISPLAY XAUTHORITY
    await wmctrl -m
}

# Starts GNOME's compositor as a Wayland-only session runs it: no X server at all.
# Sets WAYLAND_DISPLAY, and unsets DISPLAY.
start_wayland_only() {
    start_gnome_compositor --no-x11
    await test -S "$XDG_RUNTIME_DIR/wayland-talve"
    unset DISPLAY
    export WAYLAND_DISPLAY=wayland-talve
}

# Starts a desktop to test on: an X server alone ("none"), one with openbox or xfwm4,
# or mutter with Xwayland.
start_desktop() {
    case $1 in
    mutter) start_mutter ;;
    *) start_xserver && start_window_manager "$1" ;;
    esac
}

# Prints the id of the program's window with exactly this caption, waiting up to twenty
# seconds for it to appear. The program's windows are those of its WM_CLASS (talve, or
# talve.exe under Wine): a desktop may give the caption to a window of its own too
# (GNOME 48 draws frames in a client that names each frame after its window). Each look
# is a new xdotool: one that meets a window closing while it reads it (a dialog going
# away) dies of BadWindow, and the next look goes on.
find_window() {
    tries=0
    while [ "$tries" -lt 400 ]; do
        for found in $(xdotool search --onlyvisible --class '^talve(\.exe)?$' 2>/dev/null); do
            [ "$(xdotool getwindowname "$found" 2>/dev/null)" != "$1" ] || { echo "$found"; return 0; }
        done
        tries=$((tries + 1))
        sleep 0.05
    done
}

# The main window's controls, found over AT-SPI by their role and name in the table of
# accessible controls (tests/app/controls.py, the table from TALVE_ACCESSIBLE_CONTROLS),
# clicked in their middle and typed into as a user does. The program runs with Qt's
# accessibility bridge on (talve_accessibly), on a session bus of the test's.
click_control() {
    /usr/bin/python3 "$(dirname "$0")/controls.py" "$TALVE_ACCESSIBLE_CONTROLS" click "$1" "$2"
}
type_into_control() {
    /usr/bin/python3 "$(dirname "$0")/controls.py" "$TALVE_ACCESSIBLE_CONTROLS" type "$1" "$2" "$3"
}
# The environment the program runs in for that: a session bus, unless the test has one.
accessible_session() {
    [ "${session_bus_started-}" = 1 ] || start_session_bus
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Clicks the window with this id at a place in its client area.
# client_left and client_top: where the client area starts within the X window, where
# the program draws its own frame (Wine).
click_at() {
    xdotool mousemove --window "$1" "$(($2 + ${client_left:-0}))" "$(($3 + ${client_top:-0}))" click 1
}

# Makes the worked case in the main window with this id, the customer's name as
# given, and presses "T O T A L".
make_worked_case() {
    type_into_control text NOMBRE "$2"
    type_into_control text DIRECCION "Av. Italia 1234, Montevideo"
    type_into_control text CEDULA "1.234.567-8"
    type_into_control text TELEFONO "099 123 456"
    for option in "radio Pentium II 333 Mhz" "radio 6.5 GygaBytes" "radio 64 MegaBytes" \
        "radio SVGA 17' con 8 MB video" "check Microsoft IntelliMouse" "button TOTAL"; do
        click_control "${option%% *}" "${option#* }"
    done
}

# Presses "Grabar" in the main window with this id and gives its save dialog this
# file name, bare: a path makes the dialog's completer list each folder as it is
# typed, and a listing that comes in late opens its popup, which takes the Return.
save_as() {
    case $2 in */*) echo "save_as takes a bare file name, not $2" >&2; exit 1 ;; esac
    click_control button Grabar
    dialog=$(find_window "TALVE -- Guardar Cliente y opciones elegidas")
    [ -n "$dialog" ] || { echo "the save dialog did not appear" >&2; exit 1; }
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool type --delay 20 "$2"
    xdotool key Return
}

# Waits up to five seconds for a file to be saved, and fails unless it holds exactly
# what the expected file holds.
expect_saved() {
    tries=0
    until [ -s "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || { echo "no $1 was saved" >&2; ls -la "$(dirname "$1")" >&2; exit 1; }
        sleep 0.05
    done
    if ! cmp "$1" "$2"; then
        echo "the saved $1 differs from $2:" >&2
        od -c "$1" >&2
        exit 1
    fi
}

# Waits up to ten seconds for the program with this process id, which the desktop
# session's end is ending, to end with exit code 0, asking nothing on the way.
expect_session_end() {
    tries=0
    while kill -0 "$1" 2>/dev/null; do
        if xdotool search --onlyvisible --name "^Salir del Programa\$" >/dev/null 2>&1; then
            echo "the program asked as the session ended it" >&2
            exit 1
        fi
        tries=$((tries + 1))
        [ "$tries" -le 200 ] || { echo "the program did not end with the session" >&2; exit 1; }
        sleep 0.05
    done
    expect_clean_exit "$1"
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
