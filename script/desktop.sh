# Sourced by every script that runs the real program on a private display: the display
# tests (through tests/app/xserver.sh), the Wine tests, bench/run, script/package and
# script/fresh-machine-check. The caller sets talve_source_dir, the checkout's folder,
# first. One X server start, one window lookup, one way to work the window's controls
# by their accessible names, and one end of everything started.
#   start_xvfb [LOG [COMMAND...]]
#       starts Xvfb, 1024x768 at 24 bits (or TALVE_XVFB_SCREEN, for a scaled window
#       a screen as large in Qt's pixels), its messages to LOG if given (- for none),
#       through COMMAND if given (bench/run: its environment and priority); once it
#       takes clients, exports DISPLAY and sets xvfb_pid. On a failure it says why,
#       stops what it started and returns 1.
#   start_session_bus [ADDRESS]
#       a session bus of the script's own (DBUS_SESSION_BUS_ADDRESS), listening at
#       ADDRESS if given (a folder a root file system shares)
#   accessible_session        that bus, unless there is one, and Qt's accessibility
#                             bridge on for programs started from then on
#   find_window CAPTION [PID] the id of the program's window of exactly this caption
#   visible_windows           the titles of the windows shown, for a failure's message
#   click_control ROLE NAME, type_into_control ROLE NAME TEXT, read_control ROLE NAME
#       the main window's controls, by their accessible names
#   use_form_places WINDOW LEFT TOP
#       those controls at their places in the form, from then on
# Each process whose id is in started_pids (the server, the bus, and what the caller
# adds) is ended when the script ends, and each folder in made_dirs removed.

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
trap 'exit 1' INT TERM HUP

start_xvfb() {
    xvfb_log=${1:--}
    [ "$xvfb_log" != - ] || xvfb_log=/dev/null
    [ $# -eq 0 ] || shift
    xvfb_display_file=$(mktemp) || return 1
    # The server picks a free display itself and writes its number once it takes
    # clients, so servers started together never share one. -noreset keeps it from
    # resetting, and dropping its settings, each time its last client leaves.
    "$@" Xvfb -displayfd 3 -screen 0 "${TALVE_XVFB_SCREEN:-1024x768x24}" -noreset -nolisten tcp \
        3>"$xvfb_display_file" 2>"$xvfb_log" &
    xvfb_pid=$!
    xvfb_tries=0
    until [ -s "$xvfb_display_file" ]; do
        if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$xvfb_tries" -ge 200 ]; then
            kill "$xvfb_pid" 2>/dev/null || true
            wait "$xvfb_pid" 2>/dev/null || true
            rm -f "$xvfb_display_file"
            if [ "$xvfb_log" = /dev/null ]; then
                echo "Xvfb did not start" >&2
            else
                echo "Xvfb did not start: $(cat "$xvfb_log")" >&2
            fi
            return 1
        fi
        xvfb_tries=$((xvfb_tries + 1))
        sleep 0.05
    done
    DISPLAY=":$(cat "$xvfb_display_file")"
    export DISPLAY
    rm -f "$xvfb_display_file"
    started_pids="$started_pids $xvfb_pid"
}

start_session_bus() {
    bus_file=$(mktemp)
    dbus-daemon --session ${1:+"--address=$1"} --fork --print-address=3 --print-pid=4 3>"$bus_file" 4>"$bus_file.pid"
    started_pids="$started_pids $(cat "$bus_file.pid")"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$bus_file")
    export DBUS_SESSION_BUS_ADDRESS
    session_bus_started=1
    rm -f "$bus_file" "$bus_file.pid"
}

accessible_session() {
    [ "${session_bus_started-}" = 1 ] || start_session_bus
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Prints the id of the program's window with exactly this caption, waiting twenty
# seconds for it to appear, or as long as the process PID, if given, runs (a build
# before it). The program's windows are those of its WM_CLASS (talve, or talve.exe
# under Wine): a desktop may give the caption to a window of its own too (GNOME 48
# draws frames in a client that names each frame after its window). Each look is a new
# xdotool: one that meets a window closing while it reads it (a dialog going away) dies
# of BadWindow, and the next look goes on.
find_window() {
    find_tries=0
    while if [ $# -ge 2 ]; then kill -0 "$2" 2>/dev/null; else [ "$find_tries" -lt 400 ]; fi; do
        for found in $(xdotool search --onlyvisible --class '^talve(\.exe)?$' 2>/dev/null); do
            [ "$(xdotool getwindowname "$found" 2>/dev/null)" != "$1" ] || { echo "$found"; return 0; }
        done
        find_tries=$((find_tries + 1))
        sleep 0.05
    done
}

# For a failure's message: the titles of the windows shown.
visible_windows() {
    printf 'shown:'
    for shown in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        printf ' "%s"' "$(xdotool getwindowname "$shown" 2>/dev/null)"
    done
}

# The main window's controls, found by their role and name in the table of accessible
# controls (TALVE_ACCESSIBLE_CONTROLS, made by the build; - where there is none) and
# worked as a user does: a click in the middle, keys typed, the text read back. Over
# AT-SPI, for a program started in an accessible_session; or, after use_form_places,
# at their places in the form (TALVE_CONTROL_PLACES, made by the build from the .ui)
# within the X window WINDOW, whose client area starts LEFT and TOP pixels in (where
# Wine draws the frame itself), for a program no AT-SPI client can reach.
places_window=""
use_form_places() {
    places_window=$1
    places_left=$2
    places_top=$3
}
work_control() {
    if [ -n "$places_window" ]; then
        set -- --places "${TALVE_CONTROL_PLACES:?the table of the form control places}" \
            "$places_window" "$places_left" "$places_top" "$@"
    fi
    /usr/bin/python3 "$talve_source_dir/script/controls.py" "$@"
}
click_control() { work_control "${TALVE_ACCESSIBLE_CONTROLS:?the table of accessible controls, or -}" click "$@"; }
type_into_control() { work_control "${TALVE_ACCESSIBLE_CONTROLS:?the table of accessible controls, or -}" type "$@"; }
read_control() { work_control "${TALVE_ACCESSIBLE_CONTROLS:?the table of accessible controls, or -}" read "$@"; }
