#!/bin/sh
# Makes every test's home anew: an empty home folder and a private runtime folder.
#   make_homes.sh ROOT TEST_FOLDER...
set -eu
rm -rf "$1"
shift
for folder in "$@"; do
    mkdir -p "$folder/home"
    mkdir -m 0700 "$folder/runtime"
done
