# shellcheck shell=sh
# Shared by the tests that run talve.exe under Wine on a private X server; sourced
# after tests/app/xserver.sh.

# Wine quiet, a private X server, and a scratch folder ($work) removed at the end.
begin_wine_test() {
    : "${WINEPREFIX:?the Wine prefix of the run}"
    export WINEDEBUG=-all
    start_xserver
    work=$(mktemp -d)
    made_dirs="$made_dirs $work"
}

# The portable zip $1 unpacked in $work; sets exe to its talve.exe.
unzip_talve() {
    (cd "$work" && cmake -E tar xf "$1")
    exe=$(ls "$work"/talve-*-win64/talve.exe)
}

# The zip $1 unpacked in $work, the working folder from then on, and its talve.exe
# started there.
open_zipped_talve() {
    unzip_talve "$1"
    cd "$work"
    open_talve "$exe"
}

# Starts talve.exe ($1) from the working folder and checks its window: 678 x 443 within
# the frame Wine drew, which is the X window itself (Decorated=N): borders of one width
# on three sides and a caption on top, whose sizes vary with Wine's version. Windows
# 10/11 draw the side and bottom borders invisible, so Qt centres the rest, caption and
# client area, on the screen of 1024 x 768 (QRect::moveCenter's rounding). Sets talve
# (its process) and window; its controls are found at their places in the form, within
# the client area (no AT-SPI client reads a Windows program).
open_talve() {
    wine "$1" &
    talve=$!
    started_pids="$started_pids $talve"
    window=$(find_window "INFORMATICA   TALVE")
    [ -n "$window" ] || { echo "the main window did not appear; $(visible_windows)" >&2; exit 1; }
    width=$(window_geometry Width)
    height=$(window_geometry Height)
    client_left=$(((width - 678) / 2))
    client_top=$((height - 443 - client_left))
    [ "$((width - 678))" -ge 0 ] && [ "$(((width - 678) % 2))" -eq 0 ] && [ "$client_top" -gt "$client_left" ] \
        || { echo "the window is ${width}x$height, not 678x443 within borders and a caption" >&2; exit 1; }
    x=$(window_geometry "Absolute upper-left X")
    y=$(window_geometry "Absolute upper-left Y")
    expected_x=$((511 - (678 - 1) / 2 - client_left))
    expected_y=$((383 - (height - client_left - 1) / 2))
    [ "$x" -eq "$expected_x" ] && [ "$y" -eq "$expected_y" ] \
        || { echo "the window (${width}x$height, caption $client_top px, borders $client_left px) is at $x,$y, not centred at $expected_x,$expected_y" >&2; exit 1; }
    use_form_places "$window" "$client_left" "$client_top"
    xdotool windowfocus --sync "$window"
}
window_geometry() { xwininfo -id "$window" | sed -n "s/^ *$1: *//p"; }

# Grabar, and the path typed into Wine's save dialog until the second argument, a shell
# condition, holds. The dialog takes its keys only once it is ready, which under load
# can be seconds after it shows: the whole Windows path is typed again while it stays up.
save_through_dialog() {
    xdotool windowfocus --sync "$window"
    click_control button Grabar
    tries=0
    since_typed=100
    until eval "$2"; do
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
error_box_shown() {
    box=$(xdotool search --onlyvisible --name "^Programa de Venta de Computadoras - TALVE\$" 2>/dev/null | head -n 1) || true
    [ -n "$box" ]
}

# Waits up to 20 seconds (Wine under load) for a visible window of that exact title,
# the program's or the installer's; sets box.
wait_for_box() {
    tries=0
    until box=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$box" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 400 ] || { echo "no \"$1\" box appeared in 20 s; $(visible_windows)" >&2; exit 1; }
        sleep 0.05
    done
}

# Presses a key in the box, and waits up to 20 seconds for it to go.
answer_box() {
    xdotool windowfocus --sync "$box"
    xdotool key "$1"
    tries=0
    while xdotool search --onlyvisible --name "^$2\$" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -le 400 ] || { echo "the \"$2\" box stayed 20 s after $1; $(visible_windows)" >&2; exit 1; }
        sleep 0.05
    done
}

# Fails if Qt kept anything in the registry.
expect_no_qt_registry() {
    if wine reg query 'HKCU\Software\QtProject' >/dev/null 2>&1; then
        echo "Qt wrote to the registry:" >&2
        wine reg query 'HKCU\Software\QtProject' /s >&2
        exit 1
    fi
}

# The worked case, its particulars in ASCII (typing_under_wine.sh types accents), saved
# through the dialog as $1/presupuesto.txt, byte for byte the expected file $2.
save_worked_case() {
    make_worked_case "Jose Perez Nunez"
    save_through_dialog "$(winepath -w "$1/presupuesto.txt")" "[ -s '$1/presupuesto.txt' ]"
    expect_saved "$1/presupuesto.txt" "$2"
}

# "Salir" right after a save: no question, exit code 0, and nothing of Qt's left in
# the registry (the save dialog is Windows' own).
leave_after_save() {
    xdotool windowfocus --sync "$window"
    click_control button Salir
    expect_clean_exit "$talve"
    expect_no_qt_registry
}
