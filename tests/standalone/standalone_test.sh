#!/usr/bin/env bash
# Starts the standalone program as a user would on a desktop without audio hardware and without a
# JACK server, with a fresh home folder, and checks that its window appears, that it quits cleanly
# when asked, and that its settings land in ~/.config/Zelvane/Zelvane.settings beside the keys
# another writer stored there. When JACK is installed, it then runs the program once more against a
# private JACK server and checks that its outputs are connected there.
#
#   usage: standalone_test.sh PATH_TO_PROGRAM
#
# Needs a display; without one it runs itself under Xvfb. The quit request is SIGINT, which the
# framework's Linux event loop turns into an orderly application quit: the window closes and
# stores its position and the sound in the settings file, the devices close and the program returns 0.
# (SIGTERM is not handled by the framework and would simply kill it.)
set -euo pipefail

program=${1:?usage: standalone_test.sh PATH_TO_PROGRAM}
[ -x "$program" ] || { echo "FAIL: $program is not built (build the Zelvane_Standalone target)"; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

fail() {
    echo "FAIL: $*"
    echo "--- program output ---"
    cat "$home/output.log" 2>/dev/null || true
    exit 1
}

home=$(mktemp -d)
pid=""
jack_pid=""
cleanup() {
    for p in "$pid" "$jack_pid"; do
        if [ -n "$p" ] && kill -0 "$p" 2>/dev/null; then
            kill -KILL "$p" 2>/dev/null || true
        fi
    done
    rm -rf "$home"
}
trap cleanup EXIT

# A JACK server name of this run's own: a server the user runs is never touched.
export JACK_DEFAULT_SERVER="zelvane-test-$$"

# Keys another writer (the plug-in's editor and browser) stored earlier; the standalone frame
# writes the same file and must keep them. The saved devices ask for JACK, whose server is not
# running: the program must still open (on ALSA, or on no device here).
settings="$home/.config/Zelvane/Zelvane.settings"
mkdir -p "$(dirname "$settings")"
cat > "$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="displayScale" val="1.25"/>
  <VALUE name="fav_murk_line.xml" val="1"/>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="" audioDeviceRate="48000" audioDeviceBufferSize="512"/>
  </VALUE>
</PROPERTIES>
XML

# Starts the program, waits for its window, runs the given check while it is up, then quits it
# as a user would and checks that it ended cleanly.
run_program() {
    local while_running=${1:-true}
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        "$program" > "$home/output.log" 2>&1 < /dev/null &
    pid=$!

    # The window is mapped once the processor, the devices and the editor are up; it may appear
    # at a placeholder size first and take the editor's size a moment later.
    local window="" size width=0 height=0
    for _ in $(seq 1 300); do
        window=$(xwininfo -root -tree 2>/dev/null | grep -m 1 '"Zelvane":' || true)
        if [ -n "$window" ]; then
            size=$(echo "$window" | grep -oE '[0-9]+x[0-9]+\+' | head -n 1 | tr -d '+')
            width=${size%x*}
            height=${size#*x}
            [ "${width:-0}" -ge 200 ] && [ "${height:-0}" -ge 150 ] && break
        fi
        kill -0 "$pid" 2>/dev/null || fail "the program exited before showing its window"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window named Zelvane after 30 s"
    [ "${width:-0}" -ge 200 ] && [ "${height:-0}" -ge 150 ] || fail "window too small: ${width}x${height}"
    echo "window: $(echo "$window" | sed -E 's/^ +//')"

    # Let it run for a moment (timers, the editor's first paints) before asking it to quit.
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "the program exited on its own"
    "$while_running"

    kill -INT "$pid"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "still running 10 s after the quit request"

    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "exit status $status after the quit request"
}

run_program

[ -f "$settings" ] || fail "no settings file at $settings"
[ "$(find "$home" -name '*.settings' | wc -l)" -eq 1 ] || fail "more than one settings file: $(find "$home" -name '*.settings')"
for key in windowX windowY filterState audioSetup displayScale fav_murk_line.xml; do
    grep -q "name=\"$key\"" "$settings" || fail "the settings file lacks \"$key\": $(cat "$settings")"
done
echo "the standalone program showed its window and quit cleanly"

# With a JACK server running (a private one on a dummy driver, when JACK is installed), the saved
# JACK set-up is used: the program's two outputs appear and are connected to the playback ports.
if command -v jackd > /dev/null && command -v jack_lsp > /dev/null; then
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$home/jackd.log" 2>&1 &
    jack_pid=$!
    for _ in $(seq 1 50); do
        jack_lsp > /dev/null 2>&1 && break
        sleep 0.1
    done
    jack_lsp > /dev/null 2>&1 || fail "the JACK server did not start: $(cat "$home/jackd.log")"

    check_jack_ports() {
        local ports
        ports=$(jack_lsp -c 2>/dev/null)
        echo "$ports" | grep -A1 -x 'Zelvane:out_1' | grep -q 'system:playback_1' \
            || fail "Zelvane's outputs are not connected in JACK: $ports"
    }
    run_program check_jack_ports
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
    jack_pid=""
    echo "the standalone program played through JACK"
else
    echo "JACK is not installed: the check with a running JACK server is skipped"
fi
