#!/bin/sh
# The real program in a Wayland session with no X server (a Wayland-only desktop, a
# kiosk): it opens as a native Wayland window with its caption, at its fixed client
# size, and draws. What it says to the compositor is read from WAYLAND_DEBUG.
#   wayland_native.sh TALVE_EXECUTABLE QT_PLATFORM_PLUGIN_FOLDER
set -eu
talve_exe=$1
[ -e "$2/libqwayland-generic.so" ] || { echo "Qt's Wayland platform is not installed" >&2; exit 1; }
. "$(dirname "$0")/xserver.sh"
start_wayland_only

protocol=$XDG_RUNTIME_DIR/talve.wayland
env -u QT_QPA_PLATFORM WAYLAND_DEBUG=1 "$talve_exe" 2>"$protocol" &
talve=$!
started_pids="$started_pids $talve"

# The window's toplevel, its title, the compositor's configure at 678 x 443 and a
# buffer attached to the window's surface after it.
said() { grep -Eq -e "$1" "$protocol"; }
seen() {
    said '-> xdg_toplevel@[0-9]+\.set_title\("INFORMATICA   TALVE"\)' \
        && said '^\[[0-9. ]+\] xdg_toplevel@[0-9]+\.configure\(678, 443, ' \
        && sed -n '/xdg_toplevel@[0-9]*\.configure(678, 443, /,$p' "$protocol" \
        | grep -Eq -e '-> wl_surface@[0-9]+\.attach\(wl_buffer@[0-9]+'
}
tries=0
until seen; do
    kill -0 "$talve" 2>/dev/null || { echo "talve ended:" >&2; grep -v '^\[' "$protocol" >&2; exit 1; }
    tries=$((tries + 1))
    [ "$tries" -le 200 ] || {
        echo "no titled window configured at 678 x 443 and drawn; what talve said:" >&2
        grep -E 'xdg_toplevel|attach' "$protocol" | head -n 20 >&2
        exit 1
    }
    sleep 0.05
done
echo "a native Wayland window \"INFORMATICA   TALVE\", configured at 678 x 443, drawn"
