# Sourced by script/test and script/package, in the checkout: one of them at a time
# there, as both build and write into build/. A second waits for the first, saying so
# in one line. The script starts again under flock(1), which holds the lock until it
# ends, however it ends; what the script starts does not hold it.
#   hold_checkout SCRIPT ARGUMENT...
hold_checkout() {
    [ "${TALVE_HOLDS_CHECKOUT-}" != "$PWD" ] || return 0
    mkdir -p build
    flock --nonblock build/.checkout-lock true \
        || echo "$1: another script/test or script/package is running in this checkout ($PWD); waiting for it to end." >&2
    script=$1
    shift
    TALVE_HOLDS_CHECKOUT=$PWD exec flock --close build/.checkout-lock "$PWD/$script" "$@"
}
