#!/usr/bin/env bash
# Drives the standalone program's editor through real X events, as a user would: the program
# opens at 1332 x 900 on the main canvas; BROWSE opens the browser, a typed search and Return load
# a preset, which the header's preset strip then shows; Ctrl+= and Ctrl+- scale the window;
# Escape closes the settings page; after a click on a browser row, Down moves the selection and
# Escape closes the browser. Every step is saved as a PNG in the output folder, for a person
# to look at.
#
#   usage: editor_e2e_test.sh PATH_TO_PROGRAM [OUTPUT_FOLDER]
#
# Needs xdotool and xwd (x11-apps); without a display it runs itself under Xvfb, on a screen large
# enough for the largest scale.
set -euo pipefail

program=${1:?usage: editor_e2e_test.sh PATH_TO_PROGRAM [OUTPUT_FOLDER]}
shots=${2:-$PWD/e2e-screenshots}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ -x "$program" ] || { echo "FAIL: $program is not built"; exit 1; }
for tool in xdotool xwd python3; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 2560x1600x24" "$0" "$program" "$shots"
fi

home=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$shots"

fail() {
    echo "FAIL: $*"
    echo "--- program output ---"
    cat "$home/output.log" 2>/dev/null || true
    exit 1
}

env HOME="$home" XDG_CONFIG_HOME="$home/.config" "$program" > "$home/output.log" 2>&1 < /dev/null &
pid=$!

window=""
for _ in $(seq 1 300); do
    window=$(xdotool search --name '^Zelvane$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program exited before showing its window"
    sleep 0.1
done
[ -n "$window" ] || fail "no window named Zelvane after 30 s"

# The window's outer size: the editor plus the frame's title bar and border.
window_size() {
    xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }'
}

# Waits until the window's outer size is the editor's size at a scale plus the frame.
wait_for_editor_size() {
    local width=$1 height=$2 size=""
    for _ in $(seq 1 50); do
        size=$(window_size)
        [ "$size" = "$((width + 2 * border))x$((height + title + border))" ] && return 0
        sleep 0.1
    done
    fail "the editor is not $width x $height (window $size, frame $border/$title)"
}

shot() {
    sleep 0.4   # a few timer ticks and repaints
    xwd -id "$window" -silent | python3 "$here/xwd_to_png.py" "$shots/$1.png"
}

# Clicks at a point of the editor given in logical pixels at the current scale.
click() {
    local x y
    x=$(python3 -c "print(round($border + $1 * $scale))")
    y=$(python3 -c "print(round($title + $2 * $scale))")
    xdotool mousemove --window "$window" "$x" "$y" click 1
}

key() {
    xdotool key --clearmodifiers "$@"
    sleep 0.3
}

# The frame around the editor: the width beyond 1332 is two borders, the height beyond 900 a
# title bar and one border.
sleep 1
size=$(window_size)
border=$(( (${size%x*} - 1332) / 2 ))
title=$(( ${size#*x} - 900 - border ))
[ "$border" -ge 0 ] && [ "$border" -le 16 ] && [ "$title" -ge 0 ] && [ "$title" -le 60 ] \
    || fail "the program did not open at 1332 x 900: window $size"
scale=1
echo "opened at 1332 x 900 (window $size)"
shot "01-main-100"

# In the screen's corner, so that the largest scale fits on it whole.
xdotool windowmove --sync "$window" 0 0 2>/dev/null || xdotool windowmove "$window" 0 0
xdotool windowfocus --sync "$window" 2>/dev/null || true

# BROWSE, a search typed into the search box, and Return on the first match.
click 396 68
shot "02-browser"
click 500 46
xdotool type --delay 40 "murk"
key Return
shot "03-loaded"

# The loaded preset is the processor's current one: the program saves it with its state on quit,
# and the strip shows its number and name (see 03-loaded.png).

# Ctrl+= steps the scale up, Ctrl+- back, Ctrl+0 resets; Ctrl+= at the largest scale stays.
key ctrl+equal
scale=1.25
wait_for_editor_size 1665 1125
shot "04-main-125"
key ctrl+minus
key ctrl+minus
scale=0.75
wait_for_editor_size 999 675
shot "05-main-075"
key ctrl+0
scale=1
wait_for_editor_size 1332 900
key ctrl+plus
key ctrl+equal
key ctrl+equal
scale=1.5
wait_for_editor_size 1998 1350
shot "05-main-150"
key ctrl+0
scale=1
wait_for_editor_size 1332 900

# The gear opens the settings page; Escape closes it again.
click 1146 68
shot "06-settings"
key Escape
shot "07-main-after-escape"

# The matrix page through the footer's MATRIX button; Escape closes it.
click 125 828
shot "08-matrix"
key Escape
shot "09-main-after-matrix"

# On the browser, with the search emptied again, a click on a row hands the keys to the page:
# Down moves the selection, Escape closes the page.
click 396 68
click 500 46
key ctrl+a
key BackSpace
click 420 346
shot "10-browser-row"
key Down
shot "11-browser-down"
key Escape
shot "12-main-after-browser"

python3 - "$shots" <<'PY' || fail "a page did not open or close as asked (see the screenshots)"
import struct, sys, zlib

def read_png(path):
    data = open(path, "rb").read()
    pos, width, height, idat = 8, 0, 0, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3 + 1
    return width, height, [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]

def region_difference(a, b, left, top, right, bottom):
    """Mean absolute difference of two screenshots over a rectangle of the editor (logical
    pixels at scale 1), in 0..255."""
    (wa, ha, ra), (wb, hb, rb) = a, b
    border = (wa - 1332) // 2
    title = ha - 900 - border
    total = count = 0
    for y in range(top + title, bottom + title, 4):
        for x in range(left + border, right + border, 4):
            for c in range(3):
                total += abs(ra[y][3 * x + c] - rb[y][3 * x + c])
                count += 1
    return total / count

folder = sys.argv[1]
shot = lambda name: read_png(f"{folder}/{name}.png")
main, browser, loaded = shot("01-main-100"), shot("02-browser"), shot("03-loaded")
settings, after_settings = shot("06-settings"), shot("07-main-after-escape")
matrix, after_matrix = shot("08-matrix"), shot("09-main-after-matrix")
row, down, after_browser = shot("10-browser-row"), shot("11-browser-down"), shot("12-main-after-browser")

checks = [
    ("the browser covers the canvas", region_difference(main, browser, 24, 132, 1308, 768) > 8),
    ("the load returned to the canvas", region_difference(main, loaded, 24, 160, 1308, 768) < 8),
    ("the preset strip changed", region_difference(main, loaded, 130, 30, 460, 110) > 1),
    ("the settings page opened", region_difference(main, settings, 888, 132, 1308, 768) > 8),
    ("Escape closed the settings page", region_difference(settings, after_settings, 888, 132, 1308, 768) > 8),
    ("the matrix page opened", region_difference(after_settings, matrix, 24, 308, 1308, 768) > 8),
    ("Escape closed the matrix page", region_difference(matrix, after_matrix, 24, 308, 1308, 768) > 8),
    ("Down after a click on a row moved the selection", region_difference(row, down, 228, 84, 864, 856) > 1),
    ("Escape after a click on a row closed the browser", region_difference(row, after_browser, 24, 132, 1308, 768) > 8),
]
for what, ok in checks:
    print(("ok   " if ok else "FAIL ") + what)
sys.exit(0 if all(ok for _, ok in checks) else 1)
PY

# Quit as a user would; the saved state names the preset that was loaded.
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

settings="$home/.config/Zelvane/Zelvane.settings"
[ -f "$settings" ] || fail "no settings file at $settings"
grep -q 'name="displayScale" val="1.0"\|name="displayScale" val="1"' "$settings" \
    || fail "the display scale was not stored as 1: $(grep displayScale "$settings")"
python3 - "$settings" <<'PY' || fail "the saved state does not name the loaded preset"
import re, sys, xml.etree.ElementTree as ET

# The frame's "filterState" is the state in the framework's own base-64 form: "size.chars", six
# bits per character, least significant first.
alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
values = {e.get("name"): e.get("val") for e in ET.parse(sys.argv[1]).getroot()}
size, chars = values["filterState"].split(".", 1)
bits = 0
for i, c in enumerate(chars):
    bits |= alphabet.index(c) << (6 * i)
blob = bits.to_bytes(int(size) + 8, "little")[:int(size)]
text = blob[blob.index(b"<"):].split(b"\0")[0].decode("utf-8")
source = re.search(r'presetSource="([^"]*)"', text)
name = re.search(r'presetName="([^"]*)"', text)
print("saved preset:", name and name.group(1), "/", source and source.group(1))
sys.exit(0 if source and source.group(1).startswith("factory:murk") else 1)
PY
echo "the editor answered clicks and keys in the standalone program; screenshots in $shots"
