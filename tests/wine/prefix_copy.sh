#!/bin/sh
# Makes a Wine prefix from another in a few seconds: hard links to its files, but for
# the registry, which Wine rewrites. With LOGPIXELS, the copy's display has that many
# pixels per inch (144 for 150 %, 192 for 200 %).
#   prefix_copy.sh FROM TO [LOGPIXELS]
set -eu
rm -rf "$2"
cp -al "$1" "$2"
for registry in "$2"/*.reg; do
    cp --remove-destination "$registry" "$registry.copy"
    mv "$registry.copy" "$registry"
done
if [ -n "${3-}" ]; then
    export WINEPREFIX="$2" WINEDEBUG=-all
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$3" /f >/dev/null
    wineserver -w
fi
