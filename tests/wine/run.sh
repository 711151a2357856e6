#!/bin/sh
# CMake's cross-compiling emulator for the Windows build: runs one Windows program
# under Wine, as a test runs it, and passes on its exit status.
#   run.sh PROGRAM.exe [ARGUMENTS...]
# The whole run shares one Wine prefix (WINEPREFIX, made by the wine_prefix test) and
# Wine says nothing of its own. A program that needs a display gets a private Xvfb
# unless DISPLAY names one. Under Wine a Qt Test suite prints nothing to a redirected
# standard output, so a suite (one given no -o) writes its log to a file, shown after,
# named through Wine's drive Z:, the root: winepath, a Wine process of its own, came
# back empty once under load.
# After TALVE_WINE_TIME_LIMIT seconds, if set, the program is ended and the titles of
# the windows it showed are said: one that cannot start waits on a box of Qt's.
set -eu
: "${WINEPREFIX:?run.sh needs WINEPREFIX, the Wine prefix of the run}"
export WINEPREFIX WINEDEBUG=-all
program=$1
shift

talve_source_dir=$(cd "$(dirname "$0")/../.." && pwd)
. "$talve_source_dir/script/desktop.sh"
log=$(mktemp)
trap 'stop_started; rm -f "$log"' EXIT
[ -n "${DISPLAY-}" ] || start_xvfb || exit 1

case "$program:$*" in
*/tst_*.exe:*-o*) set -- "$@" ;;
*/tst_*.exe:*) set -- "$@" -o "Z:$(printf '%s' "$log" | tr / '\\'),txt" ;;
esac
wine "$program" "$@" &
running=$!
started_pids="$started_pids $running"
if [ -n "${TALVE_WINE_TIME_LIMIT-}" ]; then
    (
        # Its sleep holds none of the test's output open, and goes with it.
        sleep "$TALVE_WINE_TIME_LIMIT" >/dev/null 2>&1 &
        sleeping=$!
        trap 'kill "$sleeping"; exit' TERM
        wait "$sleeping"
        echo "${program##*/} still running after $TALVE_WINE_TIME_LIMIT s; $(visible_windows)" >&2
        kill "$running"
    ) &
    started_pids="$started_pids $!"
fi
status=0
wait "$running" || status=$?
[ ! -s "$log" ] || tr -d '\r' <"$log"
exit "$status"
