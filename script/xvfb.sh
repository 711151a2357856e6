# Sourced by every script that needs a private X server: the display tests (through
# tests/app/xserver.sh), bench/run, script/package and script/fresh-machine-check.
#   start_xvfb [LOG [COMMAND...]]
#       starts Xvfb, 1024x768 at 24 bits, its messages to LOG if given (- for none),
#       through COMMAND if given (bench/run: its environment and priority); once it
#       takes clients, exports DISPLAY and sets xvfb_pid.
# The caller stops the server by that id when it is done, in its own exit trap. On a
# failure, start_xvfb says why, stops what it started and returns 1.
start_xvfb() {
    xvfb_log=${1:--}
    [ "$xvfb_log" != - ] || xvfb_log=/dev/null
    [ $# -eq 0 ] || shift
    xvfb_display_file=$(mktemp) || return 1
    # The server picks a free display itself and writes its number once it takes
    # clients, so servers started together never share one. -noreset keeps it from
    # resetting, and dropping its settings, each time its last client leaves.
    "$@" Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp \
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
}
