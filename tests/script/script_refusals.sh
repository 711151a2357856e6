#!/bin/sh
# What the project's commands refuse before they do anything, each with its line of
# its own: a wrong argument (exit code 2, the usage), script/package --windows --sign
# without its certificate or its password and --attach without the signatures,
# script/run with no desktop session, script/fresh-machine-check as anyone but root.
#   script_refusals.sh
set -eu
checkout=$(cd "$(dirname "$0")/../.." && pwd)
said=$(mktemp)
trap 'rm -f "$said"' EXIT
failed=0
# One row: the exit code and a fixed string of the line expected, then the command, run
# from the checkout with no display and no standard input.
row() {
    expected_status=$1 expected=$2
    shift 2
    status=0
    (cd "$checkout" && env -u DISPLAY -u WAYLAND_DISPLAY "$@") >"$said" 2>&1 </dev/null || status=$?
    if [ "$status" -ne "$expected_status" ] || ! grep -qF -- "$expected" "$said"; then
        echo "$*: exit $status, expected $expected_status with \"$expected\"; it said: $(cat "$said")" >&2
        failed=1
    else
        echo "$*: $expected"
    fi
}
usage="usage: script/package [--check | --windows [--check | --sign | --attach DIR]]"
row 2 "$usage" script/package --bogus
row 2 "$usage" script/package --windows --bogus
row 2 "$usage" script/package --windows --attach
empty=$(mktemp -d)
trap 'rm -f "$said"; rm -rf "$empty"' EXIT
# No certificate but the rows' own.
unset TALVE_SIGN_PKCS12 TALVE_SIGN_PASSWORD_FILE TALVE_SIGN_TIMESTAMP
row 1 "script/package --windows --sign: TALVE_SIGN_PKCS12 is not set" script/package --windows --sign
row 1 "script/package --windows --sign: TALVE_SIGN_PKCS12 names $empty/absent.p12, which is no file" \
    env TALVE_SIGN_PKCS12="$empty/absent.p12" script/package --windows --sign
row 1 "script/package --windows --sign: TALVE_SIGN_PASSWORD_FILE is not set" \
    env TALVE_SIGN_PKCS12="$said" script/package --windows --sign
row 1 "script/package --windows --attach $empty: $empty holds no talve.exe.p7s" \
    script/package --windows --attach "$empty"
row 2 "usage: script/test [STAGE...], each of: format default sanitizers valgrind fuzzing windows" script/test bogus
row 2 "usage: script/bootstrap [--list] run|test|" script/bootstrap bogus
row 2 "usage: script/fresh-machine-check [12 | 13]" script/fresh-machine-check 14
row 1 "script/run: talve is a desktop program and needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)." script/run
if [ "$(id -u)" -eq 0 ]; then
    # As nobody, from a copy that nobody may read: the checkout may lie in root's home.
    copy=$(mktemp -d)
    trap 'rm -f "$said"; rm -rf "$empty" "$copy"' EXIT
    chmod 755 "$copy"
    mkdir "$copy/script"
    cp "$checkout/script/fresh-machine-check" "$copy/script/"
    row 1 "script/fresh-machine-check: building a root file system and mounting into it needs root." \
        setpriv --reuid=65534 --regid=65534 --clear-groups -- "$copy/script/fresh-machine-check"
else
    row 1 "script/fresh-machine-check: building a root file system and mounting into it needs root." \
        script/fresh-machine-check
fi
exit "$failed"
