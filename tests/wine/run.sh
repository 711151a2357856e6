#!/bin/sh
# CMake's cross-compiling emulator for the Windows build: runs one Windows program
# under Wine, as a test runs it, and passes on its exit status.
#   run.sh PROGRAM.exe [ARGUMENTS...]
# The whole run shares one Wine prefix (WINEPREFIX, made by the wine_prefix test) and
# Wine says nothing of its own. A program that needs a display gets a private Xvfb
# unless DISPLAY names one. Under Wine a Qt Test suite prints nothing to a redirected
# standard output, so a suite (one given no -o) writes its log to a file, shown after.
# After TALVE_WINE_TIME_LIMIT seconds, if set, the program is ended and the titles of
# the windows it showed are said: one that cannot start waits on a box of Qt's.
set -eu
: "${WINEPREFIX:?run.sh needs WINEPREFIX, the Wine prefix of the run}"
export WINEPREFIX WINEDEBUG=-all
program=$1
shift

here=$(cd "$(dirname "$0")" && pwd)
started=""
log=$(mktemp)
trap 'for pid in $started; do kill "$pid" 2>/dev/null || true; done; rm -f "$log"' EXIT
if [ -z "${DISPLAY-}" ]; then
    . "$here/../../script/xvfb.sh"
    start_xvfb || exit 1
    started=$xvfb_pid
fi

case "$program:$*" in
*/tst_*.exe:*-o*) set -- "$@" ;;
*/tst_*.exe:*) set -- "$@" -o "$(winepath -w "$log" 2>/dev/null),txt" ;;
esac
wine "$program" "$@" &
running=$!
started="$started $running"
if [ -n "${TALVE_WINE_TIME_LIMIT-}" ]; then
    (
        # Its sleep holds none of the test's output open, and goes with it.
        sleep "$TALVE_WINE_TIME_LIMIT" >/dev/null 2>&1 &
        sleeping=$!
        trap 'kill "$sleeping"; exit' TERM
        wait "$sleeping"
        printf '%s still running after %s s, showing:' "${program##*/}" "$TALVE_WINE_TIME_LIMIT" >&2
        for shown in $(xdotool search --onlyvisible --name . 2>/dev/null); do
            printf ' "%s"' "$(xdotool getwindowname "$shown" 2>/dev/null)" >&2
        done
        echo >&2
        kill "$running"
    ) &
    started="$started $!"
fi
status=0
wait "$running" || status=$?
[ ! -s "$log" ] || tr -d '\r' <"$log"
exit "$status"
