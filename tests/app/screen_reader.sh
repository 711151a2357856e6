#!/bin/sh
# The real program as a blind salesperson hears it: Orca, the screen reader, on an X
# server, window manager, session bus and accessibility bus of the test's own, speaking
# through speech-dispatcher to no sound card; orca_walk.py works the window with the
# keyboard and compares what Orca spoke with what must be heard.
#   screen_reader.sh TALVE_EXECUTABLE
set -eu
command -v orca >/dev/null 2>&1 && command -v speech-dispatcher >/dev/null 2>&1 || {
    echo "skipped: Orca and speech-dispatcher are not installed (script/bootstrap test installs them)"
    exit 77
}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xserver.sh"

# A home of its own: Orca's settings, speech-dispatcher's, and whatever either writes.
world=$(mktemp -d)
made_dirs="$made_dirs $world"
export HOME="$world/home" XDG_CONFIG_HOME="$world/home/.config"
export XDG_DATA_HOME="$world/home/.local/share" XDG_CACHE_HOME="$world/home/.cache"
export XDG_RUNTIME_DIR="$world/run"
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME/orca" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Without a sound server speech-dispatcher hangs Orca, unless it plays to no device.
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
CONF
# Orca's own settings, so it asks nothing: speech on, no braille or sounds, no echo of
# the keys the test presses; the desktop layout, Insert its modifier.
cat >"$XDG_DATA_HOME/orca/user-settings.conf" <<'CONF'
{
  "general": {"enableSpeech": true, "enableBraille": false, "enableSound": false,
              "enableKeyEcho": false, "enableEchoByCharacter": false,
              "enableEchoByWord": false, "enableTutorialMessages": false,
              "keyboardLayout": 1},
  "profiles": {"default": {"profile": ["Default", "default"]}},
  "pronunciations": {},
  "keybindings": {}
}
CONF

start_xserver
start_window_manager openbox
# The bus starts the accessibility bus, and that the registry, which synthesizes
# Orca's clicks on this X server: so the bus is started once DISPLAY is set.
start_session_bus

# In the background (it replaces the shell that runs it), runs a command as the leader
# of a session of its own, whose id is then the command's process id, $!; and ends
# such a session, every process in it.
in_own_session() {
    exec /usr/bin/python3 -c 'import os, sys; os.setsid(); os.execvp(sys.argv[1], sys.argv[1:])' "$@"
}
end_session() {
    /usr/bin/python3 -c 'import os, signal, sys; os.killpg(int(sys.argv[1]), signal.SIGKILL)' \
        "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Speech-dispatcher of the test's own, in a session of its own: it ignores SIGTERM
# and outlives its bus, and its output modules are its children.
speech_socket="$XDG_RUNTIME_DIR/speechd.sock"
in_own_session speech-dispatcher --run-single --communication-method unix_socket \
    --socket-path "$speech_socket" --config-dir "$XDG_CONFIG_HOME/speech-dispatcher" \
    --timeout 0 >"$world/speechd.log" 2>&1 &
speechd_pid=$!
export SPEECHD_ADDRESS="unix_socket:$speech_socket"
orca_pid=""
# Orca and speech-dispatcher, each with whatever it started, are ended by their
# sessions' ids; neither has anything to keep.
stop_speech() {
    for leader in $orca_pid $speechd_pid; do
        end_session "$leader"
    done
    stop_started
}
trap stop_speech EXIT
await test -S "$speech_socket"

log="$world/orca.log"
in_own_session /usr/bin/python3 "$here/orca_logged.py" --debug-file "$log" >"$world/orca.out" 2>&1 &
orca_pid=$!
tries=0
until grep -q "SPEECH OUTPUT" "$log" 2>/dev/null; do
    if ! kill -0 "$orca_pid" 2>/dev/null; then
        echo "skipped: Orca could not start here: $(tail -n 1 "$world/orca.out")"
        exit 77
    fi
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || { echo "Orca said nothing in 30 s" >&2; tail "$world/orca.out" >&2; exit 1; }
    sleep 0.05
done

# As a user's desktop starts it: nothing tells Qt to speak to a reader but the reader.
cd "$world"
QT_QPA_PLATFORM=xcb "$1" &
started_pids="$started_pids $!"
window=$(find_window "INFORMATICA   TALVE")
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }

status=0
timeout 300 /usr/bin/python3 "$here/orca_walk.py" "$log" "$window" "$world" || status=$?
[ "$status" -eq 0 ] || tail -n 20 "$world/orca.out" >&2
exit "$status"
