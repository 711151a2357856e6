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

# The window's toplevel with its title and its fixed client size (678 x 443, before any
# frame Qt draws around it: from Qt 6.8 on, Qt then asks for that size with its own title
# bar), the compositor's configure at the size last asked for, and a buffer attached to
# the window's surface after it. libwayland names objects "xdg_toplevel@30" up to 1.22,
# "xdg_toplevel#30" from 1.23 on.
said() { grep -Eq -e "$1" "$protocol"; }
id='[@#][0-9]+'
seen() {
    said "-> xdg_toplevel$id\\.set_title\\(\"INFORMATICA   TALVE\"\\)" \
        && said "-> xdg_toplevel$id\\.set_min_size\\(678, 443\\)" \
        && said "-> xdg_toplevel$id\\.set_max_size\\(678, 443\\)" || return 1
    # The size asked for last, "680, 483", and the compositor's configure of it.
    size=$(sed -En "s/.*-> xdg_toplevel$id\\.set_max_size\\(([0-9]+, [0-9]+)\\).*/\\1/p" "$protocol" \
        | tail -n 1)
    sed -En "/^\\[[0-9. ]*\\] .*xdg_toplevel$id\\.configure\\($size, /,\$p" "$protocol" \
        | grep -Eq -e "-> wl_surface$id\\.attach\\(wl_buffer$id"
}
tries=0
until seen; do
    kill -0 "$talve" 2>/dev/null || { echo "talve ended:" >&2; grep -v '^\[' "$protocol" >&2; exit 1; }
    tries=$((tries + 1))
    [ "$tries" -le 200 ] || {
        echo "no titled window of 678 x 443 inside, configured and drawn; what talve said:" >&2
        grep -E 'xdg_toplevel|attach' "$protocol" | head -n 20 >&2
        exit 1
    }
    sleep 0.05
done
echo "a native Wayland window \"INFORMATICA   TALVE\", 678 x 443 inside, configured at $size, drawn"
