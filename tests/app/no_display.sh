#!/bin/sh
# The real program where no display can be opened: one line of its own, naming what
# it tried, and exit status 1; never Qt's plugin messages or an abort.
#   no_display.sh TALVE_EXECUTABLE
set -eu
talve_exe=$1
# A display number and a Wayland socket that nothing serves.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
unused=:97
while [ -e "/tmp/.X11-unix/X${unused#:}" ]; do unused=":$((${unused#:} + 1))"; done

failures=0
# expect ENVIRONMENT LINE: runs the program with only ENVIRONMENT (besides HOME,
# PATH and its runtime folder) and compares what it says and its exit status.
expect() {
    status=0
    # shellcheck disable=SC2086 # the settings are separate words
    said=$(env -i HOME="$HOME" PATH="$PATH" XDG_RUNTIME_DIR="$runtime" \
        ASAN_OPTIONS="${ASAN_OPTIONS-}" LSAN_OPTIONS="${LSAN_OPTIONS-}" \
        $1 timeout 20 "$talve_exe" 2>&1) || status=$?
    if [ "$status" -eq 1 ] && [ "$said" = "$2" ]; then
        echo "ok: ${1:-nothing set}: $said"
    else
        echo "FAILED: ${1:-nothing set}: exit status $status, said:" >&2
        printf '%s\n' "$said" >&2
        failures=$((failures + 1))
    fi
}

expect "" "talve: no display: neither DISPLAY nor WAYLAND_DISPLAY is set"
expect "DISPLAY=$unused" "talve: cannot open the display \"$unused\""
expect "WAYLAND_DISPLAY=wayland-talve-none" 'talve: cannot open the display "wayland-talve-none"'
expect "DISPLAY=$unused WAYLAND_DISPLAY=wayland-talve-none" \
    "talve: cannot open the display \"$unused\" or \"wayland-talve-none\""
expect "QT_QPA_PLATFORM=xcb DISPLAY=$unused" "talve: cannot open the display \"$unused\""
expect "QT_QPA_PLATFORM=wayland" 'talve: cannot open the display "wayland-0"'
[ "$failures" -eq 0 ]
