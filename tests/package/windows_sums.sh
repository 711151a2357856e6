#!/bin/sh
# script/package --windows printed the zip and the installer, and SHA256SUMS last, which
# lists each of them once, with the hash of the file beside it, and nothing else.
#   windows_sums.sh ARTIFACT... SHA256SUMS
set -eu
for last; do :; done
sums=$last
folder=$(dirname "$sums")
# What script/package --windows makes: the portable zip and the installer.
printed=$(for artifact; do [ "$artifact" = "$sums" ] || basename "$artifact"; done | LC_ALL=C sort)
case $(echo "$printed" | tr '\n' ' ') in
"talve-"*"-win64-setup.exe talve-"*"-win64.zip ") ;;
*) echo "script/package --windows printed $(echo "$printed" | tr '\n' ' ')and SHA256SUMS, not the zip and the installer" >&2; exit 1 ;;
esac
listed=$(sed -n 's/^[0-9a-f]\{64\}  //p' "$sums" | LC_ALL=C sort)
[ "$listed" = "$printed" ] || {
    echo "SHA256SUMS lists: $listed; the artifacts printed: $printed" >&2
    exit 1
}
[ "$(wc -l <"$sums")" -eq "$(echo "$printed" | wc -l)" ] || { echo "SHA256SUMS has lines of another form" >&2; exit 1; }
(cd "$folder" && sha256sum --check --strict --quiet SHA256SUMS) || exit 1
echo "SHA256SUMS: $(echo "$printed" | tr '\n' ' ')each with its hash"
