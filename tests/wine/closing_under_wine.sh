#!/bin/sh
# How talve.exe ends under Wine, with a quote not saved: Alt+F4 and the close box
# ask "Salir del Programa" first, and "Cancelar" keeps the window; the end of the
# Windows session asks the same, "Cancelar" refuses it and the program goes on,
# "Aceptar" lets it end the program with exit code 0 and nothing more asked.
#   closing_under_wine.sh ZIP
set -eu
zip=$1
. "$(dirname "$0")/../app/xserver.sh"
. "$(dirname "$0")/talve_exe.sh"
begin_wine_test
open_zipped_talve "$zip"
click_control radio "Pentium II 333 Mhz"
click_control button TOTAL # a quote on the window, not saved

xdotool key alt+F4
wait_for_box "Salir del Programa"
answer_box Escape "Salir del Programa"
kill -0 "$talve" || { echo "Alt+F4 ended the program though the question was cancelled" >&2; exit 1; }
# The close box of Wine's caption, at the X window's top right corner: the same
# WM_SYSCOMMAND as Alt+F4, the system menu's and the task bar's close.
xdotool mousemove --window "$window" "$((width - 12))" 12 click 1
wait_for_box "Salir del Programa"
answer_box Escape "Salir del Programa"
kill -0 "$talve" || { echo "the close box ended the program though the question was cancelled" >&2; exit 1; }

# Wine ends its session as Windows does: WM_QUERYENDSESSION, then WM_ENDSESSION.
end_session() {
    status=0
    timeout 60 wineboot --end-session || status=$?
    echo "$status" >"$work/end_session"
}
end_session &
wait_for_box "Salir del Programa"
answer_box Escape "Salir del Programa"
timeout 20 sh -c "until [ -s '$work/end_session' ]; do sleep 0.05; done"
[ "$(cat "$work/end_session")" != 0 ] || { echo "the session ended though the question was cancelled" >&2; exit 1; }
kill -0 "$talve" || { echo "the program ended though the question was cancelled" >&2; exit 1; }

rm "$work/end_session"
end_session &
ending=$!
wait_for_box "Salir del Programa"
answer_box Return "Salir del Programa"
# The session's end closes the window, which must not ask again.
expect_session_end "$talve"
# The session's end writes its status into $work: it must be over before $work goes.
wait "$ending"
[ "$(cat "$work/end_session")" = 0 ] || { echo "the session did not end though the question was accepted" >&2; exit 1; }
echo "talve.exe under Wine: Alt+F4 and the session's end asked first; the session's end ended it with exit code 0"
