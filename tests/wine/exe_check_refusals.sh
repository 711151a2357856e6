#!/bin/sh
# script/windows-exe-check passes the talve.exe built here and refuses, each with its
# line, the programs it exists to stop: one whose only platform plugin is another
# (the Windows plugin's key made "minimal", a plugin Qt also builds), one that needs a
# DLL of Qt's (an import renamed Qt6u32.dll), one Windows would run with its data
# executable (NX_COMPAT cleared), a file that is no Windows program, and no file at all.
#   exe_check_refusals.sh TALVE_EXE
set -eu
check="$(cd "$(dirname "$0")/../.." && pwd)/script/windows-exe-check"
talve=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of talve.exe with one byte string replaced by another of its length; the
# string must be there exactly once.
patched() {
    LC_ALL=C perl -0777 -pe '
        BEGIN { ($from, $to) = (shift, shift) }
        my $count = () = /\Q$from\E/g;
        die "$count times\n" unless $count == 1;
        s/\Q$from\E/$to/;' "$2" "$3" "$talve" >"$work/$1" \
        || { echo "could not make $1: the string is not in $talve exactly once" >&2; exit 1; }
}
# CBOR: a text of 7 characters is 0x67 and the characters.
patched minimal.exe "$(printf '\147windows')" "$(printf '\147minimal')"
patched qtdll.exe USER32.dll Qt6u32.dll
# The optional header's DllCharacteristics: 70 bytes in, after the 4-byte signature and
# the 20-byte file header at the offset that 0x3c holds.
LC_ALL=C perl -0777 -pe '
    my $at = unpack("V", substr($_, 0x3c, 4)) + 24 + 70;
    substr($_, $at, 2) = pack("v", unpack("v", substr($_, $at, 2)) & ~0x100);' \
    "$talve" >"$work/executable_data.exe"
printf 'not a program\r\n' >"$work/text.exe"

failed=0
expect() {
    status=0
    "$check" "$2" >"$work/said" 2>&1 || status=$?
    if [ "$1" = passes ] && [ "$status" -ne 0 ]; then
        echo "$2 was refused: $(cat "$work/said")" >&2
        failed=1
    elif [ "$1" != passes ] && { [ "$status" -eq 0 ] || ! grep -qF -- "$1" "$work/said"; }; then
        echo "$2: exit $status, expected a refusal with \"$1\": $(cat "$work/said")" >&2
        failed=1
    else
        echo "${2##*/}: $(cat "$work/said")"
    fi
}
expect passes "$talve"
expect "has no Windows platform plugin linked in" "$work/minimal.exe"
expect "needs DLLs Windows does not have" "$work/qtdll.exe"
expect "is not marked NX_COMPAT" "$work/executable_data.exe"
expect "is not a Windows program objdump can read" "$work/text.exe"
expect "does not exist" "$work/absent.exe"
exit "$failed"
