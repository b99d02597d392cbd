#!/usr/bin/env bash
# Starts the standalone program as a user would on a desktop without audio hardware (and without
# a JACK server), with a fresh home folder, and checks that its window appears, that it quits
# cleanly when asked, and that its settings land in ~/.config/Zelvane/Zelvane.settings beside the
# keys another writer stored there.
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
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT

# Keys another writer (the plug-in's editor and browser) stored earlier; the standalone frame
# writes the same file and must keep them.
settings="$home/.config/Zelvane/Zelvane.settings"
mkdir -p "$(dirname "$settings")"
cat > "$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="displayScale" val="1.25"/>
  <VALUE name="fav_murk_line.xml" val="1"/>
</PROPERTIES>
XML

env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    "$program" > "$home/output.log" 2>&1 < /dev/null &
pid=$!

# The window is mapped once the processor, the devices (none here) and the editor are up; it may
# appear at a placeholder size first and take the editor's size a moment later.
window=""
width=0
height=0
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

kill -INT "$pid"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running 10 s after the quit request"

status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status after the quit request"

[ -f "$settings" ] || fail "no settings file at $settings"
[ "$(find "$home" -name '*.settings' | wc -l)" -eq 1 ] || fail "more than one settings file: $(find "$home" -name '*.settings')"
for key in windowX windowY filterState displayScale fav_murk_line.xml; do
    grep -q "name=\"$key\"" "$settings" || fail "the settings file lacks \"$key\": $(cat "$settings")"
done

echo "the standalone program showed its window and quit cleanly"
