#!/bin/sh
# SHA256SUMS, the last of what script/package --windows printed, lists every other
# artifact it printed, each once, with the hash of the file beside it, and nothing else.
#   windows_sums.sh ARTIFACT... SHA256SUMS
set -eu
for last; do :; done
sums=$last
folder=$(dirname "$sums")
listed=$(sed -n 's/^[0-9a-f]\{64\}  //p' "$sums" | sort)
printed=$(for artifact; do [ "$artifact" = "$sums" ] || basename "$artifact"; done | sort)
[ "$listed" = "$printed" ] || {
    echo "SHA256SUMS lists: $listed; the artifacts printed: $printed" >&2
    exit 1
}
[ "$(wc -l <"$sums")" -eq "$(echo "$printed" | wc -l)" ] || { echo "SHA256SUMS has lines of another form" >&2; exit 1; }
(cd "$folder" && sha256sum --check --strict --quiet SHA256SUMS) || exit 1
echo "SHA256SUMS: $(echo "$printed" | tr '\n' ' ')each with its hash"
