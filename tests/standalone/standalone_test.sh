#!/usr/bin/env bash
# Starts the standalone program as a user would on a desktop without audio hardware and without a
# JACK server, with a fresh home folder, and checks that its window appears, that it quits cleanly
# when asked, and that its settings land in ~/.config/Zelvane/Zelvane.settings beside the keys
# another writer stored there, the saved JACK set-up unchanged by a start without JACK. Then:
# - a preset stepped to with the next arrow, then SIGTERM (what `kill`, a shutdown and session
#   managers send): the program exits with 0 and the next start has that preset; the same with
#   SIGHUP (the terminal closed);
# - a preset stepped to, then the program's X server ends: the next start has that preset;
# - when JACK is installed, a run against a private JACK server (dummy driver) at the saved 48 kHz
#   and 256: the program's outputs are connected there and the saved set-up stays as it was;
# - on a laptop's 1366 x 768 screen under a window manager (openbox), the window, frame included,
#   lies wholly on the screen at a first start and with 150 % saved, and the saved 150 % is still
#   there after the program quits.
#
#   usage: standalone_test.sh PATH_TO_PROGRAM
#
# Needs Xvfb, openbox, xdotool, xwininfo and python3. It runs on X servers of its own, whatever
# DISPLAY says: each is started with -displayfd, so the server itself takes a free display number
# and no other test's display is ever used or ended. The JACK server has a name of this run's own.
set -euo pipefail

program=${1:?usage: standalone_test.sh PATH_TO_PROGRAM}
[ -x "$program" ] || { echo "FAIL: $program is not built (build the Zelvane_Standalone target)"; exit 1; }
for tool in Xvfb openbox xdotool xwininfo python3; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done
manifest="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/resources/manifest.xml"

fail() {
    echo "FAIL: $*"
    echo "--- program output ---"
    cat "$home/output.log" 2>/dev/null || true
    exit 1
}

home=$(mktemp -d)
pid=""
jack_pid=""
wm_pid=""
servers=()
# stop PID SIGNAL: asks a process to end, kills it when it has not within 5 s.
source "$(dirname "${BASH_SOURCE[0]}")/stop_process.sh"
cleanup() {
    stop "$pid" KILL
    stop "$jack_pid" TERM
    stop "$wm_pid" TERM
    for p in "${servers[@]}"; do
        stop "$p" TERM
    done
    rm -rf "$home"
}
trap cleanup EXIT

# Starts an X server on a display number it picks itself, its screen 1920x1080 or the size given;
# sets server_pid and server_display.
start_x_server() {
    local file="$home/display-${#servers[@]}"
    : > "$file"
    Xvfb -displayfd 3 -screen 0 "${1:-1920x1080}x24" -nolisten tcp 3> "$file" > "$file.log" 2>&1 &
    server_pid=$!
    servers+=("$server_pid")
    for _ in $(seq 1 100); do
        [ -s "$file" ] && break
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$file" ] || fail "no X server could be started: $(cat "$file.log")"
    server_display=":$(head -n 1 "$file")"
}

start_x_server
export DISPLAY=$server_display

# A JACK server name of this run's own: a server the user or another test runs is never touched.
export JACK_DEFAULT_SERVER="zelvane-test-$$"

# Keys another writer (the plug-in's editor and browser) stored earlier; the standalone frame
# writes the same file and must keep them. The saved devices ask for JACK, whose server is not
# running: the program must still open (on ALSA, or on no device here), and leave them saved.
settings="$home/.config/Zelvane/Zelvane.settings"
mkdir -p "$(dirname "$settings")"
cat > "$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="displayScale" val="1.25"/>
  <VALUE name="fav_murk_line.xml" val="1"/>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="" audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>
  </VALUE>
</PROPERTIES>
XML

# Reads the settings file: "audioSetup" as "type output rate buffer", or the preset source in
# the saved sound ("filterState", the framework's own base-64 form of the processor's state).
read_settings() {
    python3 - "$settings" "$1" <<'PY'
import sys, struct, xml.etree.ElementTree as ET
values = {v.get("name"): v for v in ET.parse(sys.argv[1]).getroot().iter("VALUE")}
if sys.argv[2] == "audioSetup":
    setup = values["audioSetup"].find("DEVICESETUP") if "audioSetup" in values else None
    if setup is None:
        print("none")
    else:
        print(setup.get("deviceType"), setup.get("audioOutputDeviceName") or "-",
              int(float(setup.get("audioDeviceRate", "0"))), setup.get("audioDeviceBufferSize"))
    sys.exit(0)
text = values["filterState"].get("val") if "filterState" in values else ""
if "." not in text:
    print("none")
    sys.exit(0)
size, data = text.split(".", 1)
alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
blob = bytearray(int(size))
for index, char in enumerate(data):
    for bit in range(6):
        position = index * 6 + bit
        if position < len(blob) * 8 and (alphabet.index(char) >> bit) & 1:
            blob[position // 8] |= 1 << (position % 8)
length = struct.unpack("<I", bytes(blob[4:8]))[0]
state = ET.fromstring(bytes(blob[8:8 + length]).decode("utf-8"))
print((state.find("UISTATE").get("presetSource") or "none") if state.find("UISTATE") is not None else "none")
PY
}

# The factory preset after the given one in the catalogue's order ("factory:<file>").
next_factory_preset() {
    python3 - "$manifest" "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
files = ["factory:" + p.get("xml") for p in ET.parse(sys.argv[1]).getroot().iter("preset")]
print(files[(files.index(sys.argv[2]) + 1) % len(files)] if sys.argv[2] in files else files[1])
PY
}

# Starts the program on the current display and waits for its window; sets pid and window.
start_program() {
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        "$program" > "$home/output.log" 2>&1 < /dev/null &
    pid=$!

    # The window is mapped once the processor, the devices and the editor are up; it may appear
    # at a placeholder size first and take the editor's size a moment later.
    local line="" size width=0 height=0
    window=""
    for _ in $(seq 1 300); do
        line=$(xwininfo -root -tree 2>/dev/null | grep -m 1 '"Zelvane":' || true)
        if [ -n "$line" ]; then
            size=$(echo "$line" | grep -oE '[0-9]+x[0-9]+\+' | head -n 1 | tr -d '+')
            width=${size%x*}
            height=${size#*x}
            [ "${width:-0}" -ge 200 ] && [ "${height:-0}" -ge 150 ] && break
        fi
        kill -0 "$pid" 2>/dev/null || fail "the program exited before showing its window"
        sleep 0.1
    done
    [ -n "$line" ] || fail "no window named Zelvane after 30 s"
    [ "${width:-0}" -ge 200 ] && [ "${height:-0}" -ge 150 ] || fail "window too small: ${width}x${height}"
    window=$(echo "$line" | awk '{ print $1 }')
    echo "window: $(echo "$line" | sed -E 's/^ +//')"

    # Let it run for a moment (timers, the editor's first paints).
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "the program exited on its own"
}

# Waits for the program to end after what the argument says; sets status.
wait_for_end() {
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "still running 10 s after $1"
    status=0
    wait "$pid" || status=$?
    pid=""
}

# Sends the signal and waits for the program to end; sets status.
end_program() {
    kill "-$1" "$pid"
    wait_for_end "SIG$1"
}

# A click on the preset strip's next arrow (318, 68 in the editor at scale 1). The editor's
# scale and the frame around it (title bar and border) are read from the window's size.
click_next_preset() {
    local point
    point=$(xwininfo -id "$window" | python3 -c '
import sys, re
text = sys.stdin.read()
width = int(re.search(r"Width: (\d+)", text).group(1))
height = int(re.search(r"Height: (\d+)", text).group(1))
for scale in (0.75, 1.0, 1.25, 1.5):
    border = (width - round(1332 * scale)) / 2
    title = height - round(900 * scale) - border
    if 0 <= border <= 16 and border == int(border) and 0 <= title <= 60:
        print(round(border + 318 * scale), round(title + 68 * scale))
        break
')
    [ -n "$point" ] || fail "the editor's scale can't be read from the window: $(xwininfo -id "$window" | grep -E 'Width|Height' | tr -s ' ')"
    # shellcheck disable=SC2086
    xdotool mousemove --window "$window" $point click 1
    sleep 1
}

start_program
end_program INT
[ "$status" -eq 0 ] || fail "exit status $status after SIGINT"

[ -f "$settings" ] || fail "no settings file at $settings"
[ "$(find "$home" -name '*.settings' | wc -l)" -eq 1 ] || fail "more than one settings file: $(find "$home" -name '*.settings')"
for key in windowX windowY filterState audioSetup displayScale fav_murk_line.xml; do
    grep -q "name=\"$key\"" "$settings" || fail "the settings file lacks \"$key\": $(cat "$settings")"
done
setup=$(read_settings audioSetup)
[ "$setup" = "JACK system 48000 256" ] || fail "a start without JACK changed the saved devices to: $setup"
echo "the standalone program showed its window and quit cleanly; the saved JACK set-up stays"

# SIGTERM and SIGHUP quit as SIGINT does: the sound stepped to is there at the next start. Each
# start begins where the one before ended, so a preset that was not restored shows as a wrong
# preset one step later.
for signal in TERM HUP; do
    before=$(read_settings filterState)
    expected=$(next_factory_preset "$before")
    start_program
    click_next_preset
    end_program "$signal"
    saved=$(read_settings filterState)
    [ "$status" -eq 0 ] && [ "$saved" = "$expected" ] \
        || fail "after SIG$signal: exit status $status, the saved sound $saved (stepped from $before to $expected)"
    echo "SIG$signal: exit status 0, $before stepped to $expected and saved"
done

# The display lost while the program runs: its own X server ends under it.
before=$(read_settings filterState)
expected=$(next_factory_preset "$before")
main_display=$DISPLAY
start_x_server
lost_server=$server_pid
export DISPLAY=$server_display
start_program
click_next_preset
kill -TERM "$lost_server"
wait_for_end "its X server ended"
echo "the display lost: the program ended with status $status"
export DISPLAY=$main_display

start_program
end_program INT
[ "$status" -eq 0 ] || fail "exit status $status after SIGINT"
saved=$(read_settings filterState)
[ "$saved" = "$expected" ] || fail "after the display was lost the next start has $saved, not $expected (before: $before)"
echo "the display lost: the next start has $expected"

# Starts this run's private JACK server on the dummy driver at 48 kHz and 256; sets jack_pid.
start_jack_server() {
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$home/jackd.log" 2>&1 &
    jack_pid=$!
    for _ in $(seq 1 50); do
        jack_lsp > /dev/null 2>&1 && break
        sleep 0.1
    done
    jack_lsp > /dev/null 2>&1 || fail "the JACK server did not start: $(cat "$home/jackd.log")"
}

# With a JACK server running (a private one on a dummy driver, when JACK is installed), the saved
# JACK set-up is used: the program's two outputs appear and are connected to the playback ports.
if command -v jackd > /dev/null && command -v jack_lsp > /dev/null; then
    start_jack_server

    start_program
    ports=$(jack_lsp -c 2>/dev/null)
    echo "$ports" | grep -A1 -x 'Zelvane:out_1' | grep -q 'system:playback_1' \
        || fail "Zelvane's outputs are not connected in JACK: $ports"
    end_program INT
    [ "$status" -eq 0 ] || fail "exit status $status after SIGINT"
    setup=$(read_settings audioSetup)
    [ "$setup" = "JACK system 48000 256" ] || fail "after a run on JACK the saved devices are: $setup"
    stop "$jack_pid" TERM
    jack_pid=""
    echo "the standalone program played through JACK"
else
    echo "JACK is not installed: the check with a running JACK server is skipped"
fi

# The JACK server ends while the program plays through it: the device it had open reports 0 Hz
# and 0 samples from then on, and the saved 48 kHz and 256 must stay.
jack_dies_during_the_run() {
    start_jack_server

    start_program
    for _ in $(seq 1 50); do
        jack_lsp 2>/dev/null | grep -q -x 'Zelvane:out_1' && break
        sleep 0.1
    done
    jack_lsp 2>/dev/null | grep -q -x 'Zelvane:out_1' || fail "Zelvane's outputs did not appear in JACK: $(jack_lsp 2>&1)"
    stop "$jack_pid" TERM
    jack_pid=""
    # The client hears of the server's end on a thread of the JACK library; a moment for it (were
    # it later, the saved set-up would simply not be tested against the dead device).
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "the program ended when the JACK server did"
    end_program INT
    [ "$status" -eq 0 ] || fail "exit status $status after SIGINT"
    setup=$(read_settings audioSetup)
    [ "$setup" = "JACK system 48000 256" ] || fail "after the JACK server ended during the run the saved devices are: $setup"
    echo "the JACK server ended during the run: the saved set-up stays"
}

if command -v jackd > /dev/null && command -v jack_lsp > /dev/null; then
    jack_dies_during_the_run
fi

# A laptop's screen: 1366 x 768 under openbox. Prints the window's frame as the X server has it
# (its outermost window below the root, the window manager's frame if it adds one), as
# "x y width height".
outer_geometry() {
    local id=$1 parent
    while parent=$(xwininfo -id "$id" -children 2>/dev/null | grep 'Parent window id') \
            && ! echo "$parent" | grep -q 'the root window'; do
        id=$(echo "$parent" | awk '{ print $4 }')
    done
    xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                              /^ *Width/ { w = $NF } /^ *Height/ { h = $NF } END { print x, y, w, h }'
}

# Waits until the window lies wholly on the 1366 x 768 screen; fails with what it has otherwise.
wait_until_on_screen() {
    local what=$1 x y width height
    for _ in $(seq 1 100); do
        read -r x y width height < <(outer_geometry "$window")
        [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le 1366 ] && [ $((y + height)) -le 768 ] \
            && { echo "$what: the window is on the screen at $x, $y, $width x $height"; return 0; }
        sleep 0.1
    done
    fail "$what: the window is not wholly on the 1366 x 768 screen: at $x, $y, $width x $height"
}

start_x_server 1366x768
export DISPLAY=$server_display
env HOME="$home" XDG_CONFIG_HOME="$home/.config" openbox > "$home/wm.log" 2>&1 < /dev/null &
wm_pid=$!
for _ in $(seq 1 100); do
    check_window=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')
    [ -n "$check_window" ] && xprop -id "$check_window" _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"' && break
    check_window=""
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox did not start: $(cat "$home/wm.log")"
    sleep 0.1
done
[ -n "$check_window" ] || fail "openbox is not running after 10 s"

rm -f "$settings"
start_program
wait_until_on_screen "a first start"
end_program INT
[ "$status" -eq 0 ] || fail "exit status $status after SIGINT"

# 150 %, as chosen on a larger screen, beside the window's place from the run before.
python3 - "$settings" <<'PY'
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
for value in tree.getroot().findall("VALUE[@name='displayScale']"):
    tree.getroot().remove(value)
ET.SubElement(tree.getroot(), "VALUE", name="displayScale", val="1.5")
tree.write(sys.argv[1])
PY
start_program
wait_until_on_screen "150 % saved"
end_program INT
[ "$status" -eq 0 ] || fail "exit status $status after SIGINT"
grep -q 'name="displayScale" val="1.5"' "$settings" \
    || fail "a start on the small screen changed the saved scale: $(grep displayScale "$settings" || echo none)"
echo "on a 1366 x 768 screen the window opens wholly on it, and the saved 150 % stays"
