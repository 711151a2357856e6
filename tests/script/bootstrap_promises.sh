#!/bin/sh
# What script/bootstrap promises when the set-up cannot go on, each as one line of its
# own, and what it does when it can: run against stub apt-get, apt-cache, dpkg-query,
# sudo and id on a path of the test's own, one row of the table below each.
#   bootstrap_promises.sh
set -eu
bootstrap="$(cd "$(dirname "$0")/../.." && pwd)/script/bootstrap"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tools script/bootstrap uses, and nothing else: no apt-get unless a row gives one.
mkdir "$work/tools"
for tool in sh dirname sed find sort tr tee mktemp rm cat timeout env script; do
    ln -s "$(command -v "$tool")" "$work/tools/$tool"
done
# The stubs follow the row: STUB_UID, STUB_MISSING (the packages not installed, or
# "all"), STUB_SUDO (absent, refusing: not in sudoers), STUB_ARCHIVE (reachable, or
# unreachable: every source fails), STUB_KNOWN (whether the archive has the packages),
# STUB_INSTALL (works or fails). Each stub writes what it was asked into calls.
mkdir "$work/stubs"
cat >"$work/stubs/id" <<'STUB'
#!/bin/sh
echo "$STUB_UID"
STUB
cat >"$work/stubs/dpkg-query" <<'STUB'
#!/bin/sh
package=$(for argument; do :; done; echo "$argument")
case " $STUB_MISSING " in
*" all "* | *" $package "*) exit 1 ;;
*) printf installed ;;
esac
STUB
cat >"$work/stubs/apt-cache" <<'STUB'
#!/bin/sh
[ "$STUB_KNOWN" = yes ] && echo "  Candidate: 1.0" || echo "  Candidate: (none)"
STUB
cat >"$work/stubs/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$STUB_CALLS"
case "$*" in
*" update "*)
    [ "$STUB_ARCHIVE" = reachable ] && exit 0
    echo "Err:1 http://archive.example/debian bookworm InRelease"
    echo "  Could not connect to archive.example:80"
    exit 100
    ;;
*" install "*)
    [ "$STUB_INSTALL" = works ] && exit 0
    echo "E: Unable to correct problems, you have held broken packages."
    exit 100
    ;;
esac
STUB
cat >"$work/stubs/sudo" <<'STUB'
#!/bin/sh
echo "sudo $*" >>"$STUB_CALLS"
case $STUB_SUDO in
refusing)
    [ "$1" = -v ] && echo "Sorry, user clerk is not in the sudoers file." >&2
    exit 1
    ;;
esac
exit 1
STUB
chmod +x "$work/stubs/"*

failed=0
# Without a terminal, whatever the caller has: a session of its own.
setsid=$(command -v setsid)
# One row: its name, what the stubs do, whether apt-get is there and a terminal, then
# the exit status and the line expected (a fixed string; "" for no output at all).
row() {
    name=$1 uid=$2 missing=$3 sudo=$4 archive=$5 known=$6 install=$7 apt=$8 terminal=$9
    shift 9
    expected_status=$1 expected=$2
    rm -rf "$work/path" && mkdir "$work/path"
    cp -P "$work/tools/"* "$work/path/"
    for stub in id dpkg-query apt-cache apt-get sudo; do
        case "$stub:$apt:$sudo" in
        apt-get:no:* | dpkg-query:no:* | sudo:*:absent) ;;
        *) cp "$work/stubs/$stub" "$work/path/" ;;
        esac
    done
    : >"$work/calls"
    status=0
    if [ "$terminal" = terminal ]; then
        # script gives the run a terminal of its own; its status is the run's. The
        # checkout's path goes in the environment: script hands a command line to sh.
        set -- script -qec 'exec "$BOOTSTRAP" run' /dev/null
    else
        set -- "$setsid" --wait "$bootstrap" run
    fi
    env -i PATH="$work/path" STUB_UID="$uid" STUB_MISSING="$missing" STUB_SUDO="$sudo" \
        STUB_ARCHIVE="$archive" STUB_KNOWN="$known" STUB_INSTALL="$install" \
        STUB_CALLS="$work/calls" BOOTSTRAP="$bootstrap" "$@" >"$work/said" 2>&1 </dev/null || status=$?
    tr -d '\r' <"$work/said" >"$work/said.txt"
    if [ "$status" -ne "$expected_status" ]; then
        echo "$name: exit status $status, expected $expected_status; it said:" >&2
        sed 's/^/    /' "$work/said.txt" >&2
        failed=1
    elif [ -z "$expected" ] && [ -s "$work/said.txt" ]; then
        echo "$name: expected to say nothing; it said:" >&2
        sed 's/^/    /' "$work/said.txt" >&2
        failed=1
    elif [ -n "$expected" ] && ! grep -qF -- "$expected" "$work/said.txt"; then
        echo "$name: no line with \"$expected\"; it said:" >&2
        sed 's/^/    /' "$work/said.txt" >&2
        failed=1
    else
        echo "$name: ${expected:-nothing said}"
    fi
}

#   name                     uid  missing sudo     archive     known install apt terminal      status line
row "everything is there"    1000 ""      absent   reachable   yes   works   yes none          0 ""
row "another distribution"   1000 all     absent   reachable   yes   works   no  none          0 \
    "script/bootstrap: no apt-get here, so nothing is installed; script/run needs these Debian packages, or their equivalents on this system: cmake ninja-build"
row "no sudo"                1000 cmake   absent   reachable   yes   works   yes none          1 \
    "script/bootstrap: installing cmake needs root, and sudo is not installed. An administrator can run, as root, $bootstrap run (it only installs these packages); then run script/run as yourself."
row "sudo, no terminal"      1000 cmake   refusing reachable   yes   works   yes none          1 \
    "script/bootstrap: installing cmake needs sudo, which asks for a password on a terminal, and this has no terminal."
row "no sudo rights"         1000 cmake   refusing reachable   yes   works   yes terminal      1 \
    "script/bootstrap: installing cmake needs root, and this user may not use sudo. An administrator can run, as root,"
row "archive out of reach"   0    cmake   absent   unreachable no    works   yes none          1 \
    "script/bootstrap: cannot reach the package archive (http://archive.example/debian): check the network or the proxy, then run this again. Nothing was installed."
row "not in the archive"     0    cmake   absent   reachable   no    works   yes none          1 \
    "script/bootstrap: the package archive has no cmake."
row "apt-get fails"          0    cmake   absent   reachable   yes   fails   yes none          1 \
    "script/bootstrap: apt-get could not install cmake (above, what it said)."
row "installs what is missing" 0  "cmake g++" absent reachable yes   works   yes none          0 \
    "Installing: cmake g++"
grep -qx "apt-get -q -o Acquire::Retries=0 -o Acquire::http::Timeout=30 -o Acquire::https::Timeout=30 -o Acquire::ftp::Timeout=30 install -y --no-install-recommends cmake g++" "$work/calls" || {
    echo "installs what is missing: apt-get was asked: $(cat "$work/calls")" >&2
    failed=1
}
exit "$failed"
