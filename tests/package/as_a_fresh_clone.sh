#!/bin/sh
# What this checkout's script/package made is what a fresh clone of its commit makes,
# byte for byte, whatever was built in this tree before: the clone lies in a folder of
# another name and depth, and builds from nothing. Only the commit counts, so the
# checkout must hold no uncommitted change. Artifacts that differ are shown where, by
# diffoscope.
#   as_a_fresh_clone.sh CHECKOUT "ARGUMENTS OF script/package" ARTIFACT...
set -eu
checkout=$1
arguments=$2
shift 2
git -C "$checkout" diff --quiet HEAD \
    || { echo "the checkout has uncommitted changes, which a clone of its commit has not" >&2; exit 1; }
commit=$(git -C "$checkout" rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clone="$work/a fresh/clone"
# --shared reads the objects in place, so even a commit no branch holds is there.
git clone --quiet --shared --no-checkout "$checkout" "$clone"
git -C "$clone" -c advice.detachedHead=false checkout --quiet "$commit"
# shellcheck disable=SC2086 # the arguments are separate words
"$clone/script/package" $arguments >"$work/clone.log" 2>&1 \
    || { echo "a fresh clone of $commit did not build: $(tail -n 20 "$work/clone.log")" >&2; exit 1; }
differ=""
for artifact; do
    theirs="$clone/${artifact#"$checkout"/}"
    if ! cmp -s "$artifact" "$theirs"; then
        differ="$differ $(basename "$artifact")"
        diffoscope --text - "$artifact" "$theirs" | head -n 200 >&2 || true
    fi
done
[ -z "$differ" ] || { echo "this tree and a fresh clone of $commit built different$differ" >&2; exit 1; }
echo "this tree and a fresh clone of $commit build the same $(for artifact; do printf '%s ' "$(basename "$artifact")"; done)byte for byte"
