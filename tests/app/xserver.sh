# Sourced by the tests that run the real program on a private display: the desktops
# to run it on, and what a salesperson does and sees there, on script/desktop.sh.

talve_source_dir=$(cd "$(dirname "$0")/../.." && pwd)
. "$talve_source_dir/script/desktop.sh"

# Sets DISPLAY to a fresh Xvfb of the test's own.
start_xserver() {
    start_xvfb || exit 1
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

# Makes the worked case in the main window, the customer's name as given, and presses
# "T O T A L".
make_worked_case() {
    type_into_control text NOMBRE "$1"
    type_into_control text DIRECCION "Av. Italia 1234, Montevideo"
    type_into_control text CEDULA "1.234.567-8"
    type_into_control text TELEFONO "099 123 456"
    for option in "radio Pentium II 333 Mhz" "radio 6.5 GygaBytes" "radio 64 MegaBytes" \
        "radio SVGA 17' con 8 MB video" "check Microsoft IntelliMouse" "button TOTAL"; do
        click_control "${option%% *}" "${option#* }"
    done
}

# Presses "Grabar" in the main window and gives its save dialog this file name, bare:
# a path makes the dialog's completer list each folder as it is typed, and a listing
# that comes in late opens its popup, which takes the Return.
save_as() {
    case $1 in */*) echo "save_as takes a bare file name, not $1" >&2; exit 1 ;; esac
    click_control button Grabar
    dialog=$(find_window "TALVE -- Guardar Cliente y opciones elegidas")
    [ -n "$dialog" ] || { echo "the save dialog did not appear" >&2; exit 1; }
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool type --delay 20 "$1"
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
