#!/usr/bin/env bash
# Drives the standalone program's editor through real X events as a user would, under a window
# manager (openbox) as on a user's desktop: the program opens at 1332 x 900 on the main canvas; a
# click on the next arrow leaves the keys with the editor; "Enter value..." clicked in CUTOFF's
# menu takes the typed 440; a rename confirmed with Return, and a second Return, keep the preset,
# its new name and its sound; "Save preset as..." takes the typed name into its field; in the
# browser's search box Down and Return load the next match and Escape closes the page; Ctrl+=
# and Ctrl+- scale the window; Escape closes the settings and matrix pages; after a click on a
# browser row, Down moves the selection and Escape closes the browser. The editor has the keys
# (Ctrl+= scales up) with no click right after start, after a return from another window by the
# title bar, and after the chooser, the Options menu and the Audio/MIDI Settings window closed;
# "Load preset from file..." takes a typed file name, Return loads it and Escape from its field
# closes it; a size set from outside settles on the nearest scale, as the X server reports it, also
# one that changes the scale, one that comes right after a scale key and the same size again and
# again; an Alt+right-drag is not snapped while the button is held and settles once it is up;
# maximised or full screen, the editor shows at 150 % centred in its own background, and taken
# back the window is at 100 %. "Save preset" over the current preset's own file asks nothing,
# after a rename onto another preset's file it asks "Replace preset?" and Escape writes nothing;
# save as ".808 kick" writes a visible file; the message boxes of very long names lie inside the
# window. A named pipe or a link to /dev/zero chosen in the chooser is refused at once with a
# message, and a 251-character name saves. Every dialog belongs to the main window (WM_TRANSIENT_FOR); text typed into "Save preset as" and the chooser
# survives Alt+Tab to another program and back; the chooser loads a typed path with a folder in
# it with one Return, cancels with Return on its focused Cancel and with one Escape in its folder
# box; the frame's state boxes take typed paths, and a named pipe as a state is refused with a
# message. Every step is saved as a PNG in the output folder, for a person to look at.
#
#   usage: editor_e2e_test.sh PATH_TO_PROGRAM [OUTPUT_FOLDER]
#
# Needs Xvfb, openbox, xdotool, xprop (x11-utils), and xwd and xcalc (x11-apps). It runs on an X
# server of its own, whatever DISPLAY says: the window manager must not come onto a display that
# other tests share, and the screen must hold the largest scale whole.
set -euo pipefail

program=${1:?usage: editor_e2e_test.sh PATH_TO_PROGRAM [OUTPUT_FOLDER]}
shots=${2:-$PWD/e2e-screenshots}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ -x "$program" ] || { echo "FAIL: $program is not built"; exit 1; }
for tool in Xvfb openbox xdotool xprop xwd xcalc python3; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done

home=$(mktemp -d)
pid=""
wm_pid=""
server_pid=""
# The program is killed; the window manager and the X server are asked to end (the server then
# removes its lock and socket), and killed when they do not within 5 s.
source "$here/stop_process.sh"
cleanup() {
    stop "$pid" KILL
    stop "$wm_pid" TERM
    stop "$server_pid" TERM
    rm -rf "$home"
}
trap cleanup EXIT
# Only this run's screenshots in the folder.
mkdir -p "$shots"
rm -f "$shots"/*.png

fail() {
    echo "FAIL: $*"
    echo "--- program output ---"
    cat "$home/output.log" 2>/dev/null || true
    exit 1
}

# A step whose outcome is wrong is reported, and the test goes on to the next one.
failed=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok   $what"
    else
        echo "FAIL $what"
        failed=1
    fi
}

# An X server on the first free display from :70 on, clear of the numbers people and the other
# tests' xvfb-run use; it writes its number once it takes connections.
for number in $(seq 70 98); do
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    : > "$home/display"
    Xvfb ":$number" -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3> "$home/display" > "$home/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 1 100); do
        [ -s "$home/display" ] && break
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$home/display" ] && break
    stop "$server_pid" TERM
    server_pid=""
done
[ -n "$server_pid" ] || fail "no X server could be started: $(cat "$home/server.log" 2>/dev/null)"
export DISPLAY=":$(head -n 1 "$home/display")"

# The window manager, with the home folder of the test; it is running once it has named itself
# on the root window.
env HOME="$home" XDG_CONFIG_HOME="$home/.config" openbox > "$home/wm.log" 2>&1 < /dev/null &
wm_pid=$!
for _ in $(seq 1 100); do
    check_window=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')
    if [ -n "$check_window" ] && xprop -id "$check_window" _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'; then
        break
    fi
    check_window=""
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox did not start: $(cat "$home/wm.log")"
    sleep 0.1
done
[ -n "$check_window" ] || fail "openbox is not running after 10 s"
echo "openbox runs on $DISPLAY"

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

# A dialog's own window, for the screenshots.
shot_window() {
    sleep 0.4
    xwd -id "$1" -silent | python3 "$here/xwd_to_png.py" "$shots/$2.png"
}

# Clicks at a point of the editor given in logical pixels at the current scale; a third argument
# picks the button (3, the right one, opens the menus).
click() {
    local x y
    x=$(python3 -c "print(round($border + $1 * $scale))")
    y=$(python3 -c "print(round($title + $2 * $scale))")
    xdotool mousemove --window "$window" "$x" "$y" click "${3:-1}"
    sleep 0.3
}

key() {
    xdotool key --clearmodifiers "$@"
    sleep 0.3
}

# The visible window whose name matches, once there is one (5 s at most).
wait_for_window() {
    local id=""
    for _ in $(seq 1 50); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits until a window holds the keyboard: typing before then would go to the window that had it.
wait_for_keyboard() {
    for _ in $(seq 1 50); do
        [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# Whether the menu window $1 is gone from the screen.
menu_closed() {
    local shown
    shown=$(xdotool search --onlyvisible --name '^menu$' 2>/dev/null || true)
    ! grep -qx "$1" <<< "$shown"
}

# Clicks the row $1 px below the top of the popup menu that is open, again until the menu closes:
# the framework's menus take a click only once they have been open a quarter of a second (so that
# the press which opened one picks nothing), and a loaded machine can show the menu sooner than
# that. A click that picked closes the menu at once; one too soon leaves it open.
pick_menu_row() {
    local menu attempt
    menu=$(wait_for_window '^menu$') || fail "no menu opened"
    eval "$(xdotool getwindowgeometry --shell "$menu")"
    for attempt in 1 2 3; do
        xdotool mousemove "$((X + 60))" "$((Y + $1))" click 1
        for _ in $(seq 1 30); do
            menu_closed "$menu" && return 0
            sleep 0.1
        done
    done
    fail "the menu did not take the click on its row at $1 px"
}

# Clicks item number $1 (0 the first; separators are no items) of the popup menu that is open:
# the look's menu rows are 22 px high, the first one's middle 14 px below the menu's top.
menu_item() {
    pick_menu_row "$((14 + 22 * $1))"
    sleep 0.5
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

# ---- Keys from the start: the editor takes the keys when its window first shows ----
# The window manager gives the new window the keyboard; with no click, Ctrl+= scales it up.
# (editor_size_becomes is the wait of wait_for_editor_size that lets the test go on.)
editor_size_becomes() {
    local width=$1 height=$2
    for _ in $(seq 1 30); do
        [ "$(window_size)" = "$((width + 2 * border))x$((height + title + border))" ] && return 0
        sleep 0.1
    done
    return 1
}
if wait_for_keyboard "$window"; then
    key ctrl+equal
    check "right after start, with no click, Ctrl+= scales the window up" editor_size_becomes 1665 1125
    shot "keys-01-start-ctrl-equal"
    key ctrl+0
    editor_size_becomes 1332 900 || fail "Ctrl+0 did not bring the window back to 1332 x 900"
else
    check "the window manager gave the new window the keyboard" false
fi
# ---- end of the start-up keys step ----

xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_for_keyboard "$window" || fail "the window did not get the keyboard"

# Points of the editor, in logical pixels at scale 1.
name_x=232; name_y=64          # the preset strip's name
next_x=318; next_y=68          # its next arrow
prev_x=154                     # its previous arrow, at the same height
browse_x=396; browse_y=68      # BROWSE
search_x=500; search_y=46      # the browser's search box
cutoff_x=503; cutoff_y=585     # the filter's CUTOFF knob

users="$home/.config/Zelvane/User"

# Reads the user preset files as a sound: the display name and every parameter's value.
preset() {
    python3 - "$@" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(root.get("displayName"))
for p in sorted(root.iter("PARAM"), key=lambda p: p.get("id")):
    print(p.get("id"), p.get("value"))
PY
}

cutoff_is() {
    [ -f "$1" ] && python3 - "$1" "$2" <<'PY'
import sys, xml.etree.ElementTree as ET
values = {p.get("id"): float(p.get("value")) for p in ET.parse(sys.argv[1]).getroot().iter("PARAM")}
sys.exit(0 if abs(values["filterCutoff"] - float(sys.argv[2])) < 0.5 else 1)
PY
}

# The same sound under the given name: every parameter as in the other file.
same_sound_named() {
    [ -f "$1" ] && [ -f "$2" ] || return 1
    local original copy
    original=$(preset "$1")
    copy=$(preset "$2")
    [ "${original#*$'\n'}" = "${copy#*$'\n'}" ] && [ "${copy%%$'\n'*}" = "$3" ]
}

# A file's modification time in nanoseconds, "none" when there is no such file.
modified_ns() {
    python3 -c 'import os, sys; print(os.stat(sys.argv[1]).st_mtime_ns if os.path.isfile(sys.argv[1]) else "none")' "$1"
}

# "Save preset" in the strip's menu writes the sound under the current name, for the checks.
save_preset() {
    click "$name_x" "$name_y" 3
    menu_item 0
}

# A click on the next arrow steps to preset 2 and leaves the keys with the editor.
click "$next_x" "$next_y"
shot "02-next-arrow"

# "Enter value..." clicked with the mouse in CUTOFF's menu: the field takes the typed 440.
click "$cutoff_x" "$cutoff_y" 3
menu_item 5
xdotool type --delay 40 "440"
key Return
shot "03-cutoff-440"
save_preset
edited=$(ls "$users"/*.xml 2>/dev/null | head -n 1 || true)
check "\"Enter value...\" clicked with the mouse, then 440 and Return, set CUTOFF to 440 Hz" \
    cutoff_is "$edited" 440

# A click on the name, a new name and Return, then Return again: the preset, its new name and
# the edited sound stay.
click "$name_x" "$name_y"
xdotool type --delay 40 "Renamed"
key Return
key Return
shot "04-renamed-return-return"
save_preset
check "a rename and two Returns keep the preset, its new name and its sound" \
    same_sound_named "$edited" "$users/Renamed.xml" "Renamed"

# "Save preset as..." takes the typed name into its field: Return saves a new file, and the
# current preset's file, the one saved last, stays as it was.
current=$(ls -t "$users"/*.xml 2>/dev/null | head -n 1 || true)
current_before=$(modified_ns "$current")
click "$name_x" "$name_y" 3
menu_item 1
dialog=$(wait_for_window '^Save preset$') || fail "no \"Save preset\" dialog"
wait_for_keyboard "$dialog" || fail "the window manager did not give the dialog the keyboard"
xdotool type --delay 40 "Keeper"
shot_window "$dialog" "05-save-as-typed"
key Return
sleep 0.5
shot "06-after-save-as"
key Return
shot "07-save-as-return"
check "save as: the typed name saves a new file" same_sound_named "$current" "$users/Keeper.xml" "Keeper"
check "save as: the current preset's file stays untouched" [ "$(modified_ns "$current")" = "$current_before" ]

# ---- Preset files: Save over another preset's file, names with a leading dot, long names in
# message boxes. One block; it starts and ends on the main page with the keys in the editor.
# Keeper (saved just above) is the current preset.

# A message box's window, once one with this title is shown; "" when none is within the time
# given in tenths of a second (30 by default). A box that should come gets longer: on a busy
# machine the program may still be working through 300 typed keys.
message_box() {
    local id=""
    for _ in $(seq 1 "${2:-30}"); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && break
        sleep 0.1
    done
    echo "$id"
}

# Whether a window lies wholly inside the editor: the program's window less its frame.
inside_editor() {
    local box frame
    box=$(xdotool getwindowgeometry --shell "$1")
    frame=$(xdotool getwindowgeometry --shell "$window")
    python3 - "$box" "$frame" "$border" "$title" "$scale" <<'PY'
import sys
def geometry(text):
    values = dict(line.split("=") for line in text.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])
(bx, by, bw, bh), (fx, fy, _, _) = geometry(sys.argv[1]), geometry(sys.argv[2])
border, title, scale = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
ex, ey, ew, eh = fx + border, fy + title, round(1332 * scale), round(900 * scale)
print(f"     box {bw} x {bh} at {bx},{by}; editor {ew} x {eh} at {ex},{ey}")
sys.exit(0 if ex <= bx and ey <= by and bx + bw <= ex + ew and by + bh <= ey + eh else 1)
PY
}

# The editor's window with its frame, and the message box in front of it (a window of its own,
# which the dump of the screen's pixels there holds).
shot_framed() {
    sleep 0.4
    xwd -id "$window" -frame -silent | python3 "$here/xwd_to_png.py" "$shots/$1.png"
}

# Whether a new window lies inside the editor once it has settled: it is found as soon as it is
# mapped, and the window manager and the program may still place it after that, which a loaded
# machine can make take a while (5 s at most). The geometry is printed once, at the end.
settles_inside_editor() {
    for _ in $(seq 1 50); do
        inside_editor "$1" > /dev/null 2>&1 && break
        sleep 0.1
    done
    inside_editor "$1"
}

# The message box titled $2 is shown and lies inside the editor; its screenshot is saved as $3,
# then Escape closes it.
message_box_fits() {
    local box
    box=$(message_box "^${2//\?/\\?}\$" 150)
    check "$1: \"$2\" is shown" [ -n "$box" ]
    [ -n "$box" ] || return 0
    check "$1: the \"$2\" box lies inside the editor's window" settles_inside_editor "$box"
    shot_framed "$3"
    key Escape
}

# Types a name into the rename field of the preset strip and confirms it.
rename_to() {
    click "$name_x" "$name_y"
    xdotool type --delay 8 "$1"
    key Return
}

# "Save preset as..." with a typed name, confirmed with Return.
save_as() {
    click "$name_x" "$name_y" 3
    menu_item 1
    local dialog
    dialog=$(wait_for_window '^Save preset$') || fail "no \"Save preset\" dialog"
    wait_for_keyboard "$dialog" || fail "the window manager did not give the dialog the keyboard"
    xdotool type --delay 8 "$1"
    key Return
    sleep 0.5
}

keeper="$users/Keeper.xml"

# Save over the current preset's own file: no question, the file is written.
keeper_before=$(modified_ns "$keeper")
save_preset
question=$(message_box '^Replace preset\?$')
check "Save over the current preset's own file asks nothing" [ -z "$question" ]
[ -n "$question" ] && key Escape
check "Save over the current preset's own file writes it" [ "$(modified_ns "$keeper")" != "$keeper_before" ]

# The next factory preset renamed to Keeper, then Save: it asks before Keeper.xml is replaced,
# and Escape writes nothing.
click "$next_x" "$next_y"
rename_to "Keeper"
keeper_before=$(modified_ns "$keeper")
keeper_text=$(preset "$keeper")
save_preset
question=$(message_box '^Replace preset\?$' 150)
check "Save after a rename onto another preset's file asks \"Replace preset?\"" [ -n "$question" ]
if [ -n "$question" ]; then
    wait_for_keyboard "$question" || true
    shot_framed "presets-1-save-replace-question"
    key Escape
fi
keeper_unchanged() { [ "$(modified_ns "$keeper")" = "$keeper_before" ] && [ "$(preset "$keeper")" = "$keeper_text" ]; }
check "Escape in the question leaves Keeper.xml as it was" keeper_unchanged
check "Escape closed the question" [ -z "$(message_box '^Replace preset\?$')" ]

# Save as ".808 kick": the file is one the file chooser lists, not a hidden one.
save_as ".808 kick"
check "save as \".808 kick\" writes the visible file _808 kick.xml" [ -f "$users/_808 kick.xml" ]
check "save as \".808 kick\" writes no hidden file" [ ! -e "$users/.808 kick.xml" ]
sleep 0.6   # the editor repaints where the dialog was
shot "presets-2-saved-808-kick"

# A 300-character name: no file can have it, and the message says so inside the window.
long_300=$(python3 -c 'print(("Resonant" + "Sweep" * 59)[:299] + "Z")')
rename_to "$long_300"
save_preset
message_box_fits "a 300-character name" "Preset not saved" "presets-3-not-saved-300"

# A 200-character name whose file holds another preset: save as asks, inside the window.
long_200=$(python3 -c 'print(("Glass" + "Choir" * 40)[:199] + "Z")')
save_as "$long_200"
check "a 200-character name saves" [ -f "$users/$long_200.xml" ]
click "$next_x" "$next_y"
save_as "$long_200"
message_box_fits "a 200-character name" "Replace preset?" "presets-4-replace-200"
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_for_keyboard "$window" || fail "the editor did not get the keyboard back"
# ---- end of the preset files block

# BROWSE; in the search box a typed search, then Down and Return load the second match.
click "$browse_x" "$browse_y"
shot "08-browser"
click "$search_x" "$search_y"
xdotool type --delay 40 "wood"
shot "09-search-typed"
key Down
shot "10-search-down"
key Return
shot "11-loaded"

# In the search box Escape closes the page.
click "$browse_x" "$browse_y"
click "$search_x" "$search_y"
shot "12-search-again"
key Escape
shot "13-search-escape"

# The loaded preset is the processor's current one: the program saves it with its state on quit,
# and the strip shows its number and name (see 11-loaded.png).

# Ctrl+= steps the scale up, Ctrl+- back, Ctrl+0 resets; Ctrl+= at the largest scale stays.
key ctrl+equal
scale=1.25
wait_for_editor_size 1665 1125
shot "14-main-125"
key ctrl+minus
key ctrl+minus
scale=0.75
wait_for_editor_size 999 675
shot "15-main-075"
key ctrl+0
scale=1
wait_for_editor_size 1332 900
key ctrl+plus
key ctrl+equal
key ctrl+equal
scale=1.5
wait_for_editor_size 1998 1350
shot "16-main-150"
key ctrl+0
scale=1
wait_for_editor_size 1332 900

# The gear opens the settings page; Escape closes it again.
click 1146 68
shot "17-settings"
key Escape
shot "18-main-after-escape"

# The matrix page through the footer's MATRIX button; Escape closes it.
click 125 828
shot "19-matrix"
key Escape
shot "20-main-after-matrix"

# On the browser, with the search emptied again, a click on a row hands the keys to the page:
# Down moves the selection, Escape closes the page.
click "$browse_x" "$browse_y"
click "$search_x" "$search_y"
key ctrl+a
key BackSpace
click 420 346
shot "21-browser-row"
key Down
shot "22-browser-down"
key Escape
shot "23-main-after-browser"

# ---- Keys after a window switch, the preset file chooser, the Options menu, outside resizes ----
# Each step ends on the main page at 1332 x 900 with the keys where a user would expect them;
# Ctrl+= then Ctrl+0 is the probe that the editor has the keys.
scale_probe() {
    key ctrl+equal
    editor_size_becomes 1665 1125 || return 1
    key ctrl+0
    editor_size_becomes 1332 900
}

# Points of the window's own title bar, in the window's pixels: the framework's Options button
# sits at its left end, the close and minimise buttons at its right end.
title_click() {
    xdotool mousemove --window "$window" "$1" "$((title / 2))" click 1
    sleep 0.3
}

# The rename field open, another program's window (xcalc) activated, then a click on the title
# bar: the field has committed and closed, and the editor has the keys.
xcalc -geometry +1500+60 > /dev/null 2>&1 &
other_pid=$!
other=$(wait_for_window '^Calculator$') || fail "xcalc did not show its window"
click "$name_x" "$name_y"
shot "keys-02-rename-open"
xdotool windowactivate --sync "$other" 2>/dev/null || xdotool windowfocus "$other"
wait_for_keyboard "$other" || fail "the window manager did not give xcalc the keyboard"
title_click 600
wait_for_keyboard "$window" || fail "a click on the title bar did not give the window the keyboard"
shot "keys-03-back-by-title-bar"
check "after the rename field was left for another window, Ctrl+= works once the title bar is clicked" scale_probe
stop "$other_pid" TERM
other_pid=""

# "Load preset from file...": the name field takes the typing, Return loads the file named. The
# file holds a sound of its own (CUTOFF at 1234 Hz) under a name of its own, which "Save preset"
# then writes to a file of that name.
python3 - "$users/Renamed.xml" "$users/chosen.xml" <<'PYFILE'
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
root = tree.getroot()
root.set("displayName", "Chosen by name")
for p in root.iter("PARAM"):
    if p.get("id") == "filterCutoff":
        p.set("value", "1234")
tree.write(sys.argv[2], xml_declaration=True, encoding="UTF-8")
PYFILE
# The strip's menu: Save, Save as, a separator (10 px), Load preset from file.
open_load_chooser() {
    click "$name_x" "$name_y" 3
    pick_menu_row "$((14 + 22 * 2 + 10))"
    chooser=$(wait_for_window '^Load Zelvane preset$') || fail "no \"Load Zelvane preset\" chooser"
    wait_for_keyboard "$chooser" || fail "the window manager did not give the chooser the keyboard"
    sleep 0.3
}
# Waits until the window whose name matches has gone (3 s at most).
window_closes() {
    for _ in $(seq 1 30); do
        xdotool search --onlyvisible --name "$1" > /dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
chooser_closes() { window_closes '^Load Zelvane preset$'; }
open_load_chooser
xdotool type --delay 40 "chosen.xml"
shot_window "$chooser" "keys-04-chooser-typed"
key Return
check "in the chooser, a typed file name and Return close it" chooser_closes
# (Where it stays open, Escape from the window closes it, for the steps after.)
chooser_closes || { key Escape; chooser_closes; } || fail "the chooser does not close"
shot "keys-05-chosen-by-name"
save_preset
check "in the chooser, a typed file name and Return load that preset" cutoff_is "$users/Chosen by name.xml" 1234
check "the keys are back with the editor after the chooser loaded a file" scale_probe

# Escape from the chooser's name field, clicked first, closes the chooser and the editor has the
# keys again. The field lies under the file list, 64 px above the window's bottom edge.
open_load_chooser
eval "$(xdotool getwindowgeometry --shell "$chooser")"
xdotool mousemove --window "$chooser" "$((WIDTH / 2))" "$((HEIGHT - 64))" click 1
sleep 0.3
xdotool type --delay 40 "Nothing"
shot_window "$chooser" "keys-06-chooser-field-clicked"
key Escape
check "Escape from the chooser's name field closes the chooser" chooser_closes
# (Where it stays open, its Cancel button closes it, for the steps after.)
chooser_closes || { xdotool mousemove --window "$chooser" "$((WIDTH - 150))" "$((HEIGHT - 25))" click 1; chooser_closes; } \
    || fail "the chooser does not close"
shot "keys-07-chooser-escaped"
check "the keys are back with the editor after Escape closed the chooser" scale_probe

# The window's Options menu, opened with a click and closed with Escape, leaves the keys with the
# editor.
title_click 38
wait_for_window '^menu$' > /dev/null || fail "the Options button opened no menu"
shot "keys-08-options-menu"
key Escape
check "after the Options menu closed with Escape, Ctrl+= works" scale_probe

# Its Audio/MIDI Settings window, closed with Escape, leaves the keys with the editor as well.
title_click 38
menu_item 0
settings_window=$(wait_for_window '^Audio/MIDI Settings$') || fail "no Audio/MIDI Settings window"
wait_for_keyboard "$settings_window" || fail "the window manager did not give the settings window the keyboard"
shot_window "$settings_window" "keys-08b-audio-settings"
key Escape
wait_for_keyboard "$window" || fail "the keyboard did not come back to the window"
check "after the Audio/MIDI Settings window closed, Ctrl+= works" scale_probe

# A size set from outside settles on the nearest of the four sizes by the editor's rule: limited to
# 999 x 675 .. 1998 x 1350, brought to the ratio 1.48 by the axis that is too long (the framework's
# constraint), then the mean of the two axes' ratios to 1332 x 900, a tie going to the smaller scale.
nearest_editor_size() {
    python3 - "$(( $1 - 2 * border ))" "$(( $2 - title - border ))" <<'PYSIZE'
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
w, h = min(max(w, 999), 1998), min(max(h, 675), 1350)
if w / h < 1.48:
    w = round(h * 1.48)
    if not 999 <= w <= 1998:
        w = min(max(w, 999), 1998)
        h = round(w / 1.48)
else:
    h = round(w / 1.48)
    if not 675 <= h <= 1350:
        h = min(max(h, 675), 1350)
        w = round(h * 1.48)
mean = (w / 1332 + h / 900) / 2
best = 0.75
for s in (0.75, 1.0, 1.25, 1.5):
    if abs(mean - s) < abs(mean - best):
        best = s
print(round(1332 * best), round(900 * best))
PYSIZE
}
for outside in 1500x1000 1200x844; do
    width=${outside%x*}
    height=${outside#*x}
    read -r expected_width expected_height < <(nearest_editor_size "$width" "$height")
    xdotool windowsize "$window" "$width" "$height"
    sleep 0.3
    check "resized from outside to $outside, the window settles on $expected_width x $expected_height" \
        editor_size_becomes "$expected_width" "$expected_height"
    shot "keys-09-resized-$outside"
    # Back to scale 1 for the steps after, whatever happened.
    xdotool windowsize "$window" "$((1332 + 2 * border))" "$((900 + title + border))"
    editor_size_becomes 1332 900 || true
done

# ---- Resizes from outside that change the scale, drags, and a window the window manager holds ----
# Every size is the window's on the X server (xdotool asks the server), which is what the user sees.

# Waits up to 10 s for the window's size on the server to be $1 (W x H).
window_size_becomes() {
    for _ in $(seq 1 100); do
        [ "$(window_size)" = "$1" ] && return 0
        sleep 0.1
    done
    echo "     the window is $(window_size), wanted $1"
    return 1
}

# The window size that holds the editor at the scale the editor's rule picks for a window size.
fitted_window_for() {
    local w h
    read -r w h < <(nearest_editor_size "${1%x*}" "${1#*x}")
    echo "$((w + 2 * border))x$((h + title + border))"
}

# Every size the server gives the window, as its configure events tell (xev), so that a check of
# the size after a resize from outside waits until that resize has happened.
configure_log="$home/configure.log"
xev -id "$window" -event structure > "$configure_log" 2>&1 &
xev_pid=$!
sizes_given() { grep -c "width ${1%x*}, height ${1#*x}," "$configure_log" || true; }
given_again() {
    for _ in $(seq 1 100); do
        [ "$(sizes_given "$1")" -gt "$2" ] && return 0
        sleep 0.1
    done
    return 1
}
# xev is listening once a move of the window shows in its log.
for _ in $(seq 1 50); do
    xdotool windowmove "$window" 0 1
    grep -q ConfigureNotify "$configure_log" && break
    sleep 0.1
done
xdotool windowmove "$window" 0 0

# Sets a size from outside as xdotool does, and waits until the server has given it (a window
# left at that size already gets no new one: the check after it then tells).
set_from_outside() {
    local before
    before=$(sizes_given "$1")
    xdotool windowsize "$window" "${1%x*}" "${1#*x}"
    given_again "$1" "$before" || echo "     the server gave the window no new $1"
}

one_hundred_percent="$((1332 + 2 * border))x$((900 + title + border))"
back_to_one_hundred_percent() {
    xdotool windowsize "$window" "${one_hundred_percent%x*}" "${one_hundred_percent#*x}"
    window_size_becomes "$one_hundred_percent" || fail "the window did not come back to 100 %"
}

# From 100 %, sizes whose nearest scale is another one.
for outside in 1500x1050 2300x1500 900x650 2000x600; do
    back_to_one_hundred_percent
    fitted=$(fitted_window_for "$outside")
    set_from_outside "$outside"
    check "from 100 %, $outside set from outside settles on $fitted" window_size_becomes "$fitted"
    shot "resize-01-from-100-to-$outside"
done

# Ctrl+= and, the moment the window has the key's size, a size from outside: it comes before the
# program has settled on the key's size (a busy machine may handle its configure event after that
# settle is due), and the window settles on the outside size's scale, not on the key's.
back_to_one_hundred_percent
one_hundred_twenty_five_percent="$((1665 + 2 * border))x$((1125 + title + border))"
fitted=$(fitted_window_for 900x650)
xdotool key --clearmodifiers ctrl+equal
for _ in $(seq 1 300); do
    [ "$(window_size)" = "$one_hundred_twenty_five_percent" ] && break
done
xdotool windowsize "$window" 900 650
check "Ctrl+= and at once 900x650 from outside settles on $fitted" window_size_becomes "$fitted"

# The same size set again and again, each time after the last one settled, is fitted each time.
back_to_one_hundred_percent
fitted=$(fitted_window_for 2300x1500)
for time in 1 2 3; do
    set_from_outside 2300x1500
    check "2300x1500 set from outside, time $time in a row, settles on $fitted" window_size_becomes "$fitted"
done

# An Alt+right-drag of the window manager's from the bottom right corner, one step every 250 ms
# with the button held: no step is snapped back while the drag goes on, nor after the pointer has
# rested a second; once the button is up, the window settles on the scale the editor's rule picks
# for the size the drag left. $1 $2 are the pointer's step, $3 the number of steps.
drag_window() {
    local step size before snapped=0 rested
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove "$((X + WIDTH - 60))" "$((Y + HEIGHT - 60))"
    xdotool keydown alt mousedown 3
    for step in $(seq 1 "$3"); do
        before=$(window_size)
        xdotool mousemove_relative -- "$1" "$2"
        for _ in $(seq 1 40); do
            size=$(window_size)
            [ "$size" != "$before" ] && break
            sleep 0.05
        done
        sleep 0.25
        [ "$(window_size)" = "$size" ] || { echo "     step $step: $size became $(window_size)"; snapped=$((snapped + 1)); }
    done
    rested=$(window_size)
    sleep 1   # the button held, the pointer still: a check that nothing happens takes a while
    [ "$(window_size)" = "$rested" ] || { echo "     after a rest of 1 s: $rested became $(window_size)"; snapped=$((snapped + 1)); }
    shot "resize-02-drag-held-$rested"
    xdotool mouseup 3 keyup alt
    echo "     the drag left $rested with the button held; snapped back: $snapped (of $3 steps and the rest after them)"
    dragged_to=$rested
    [ "$snapped" -eq 0 ]
}
back_to_one_hundred_percent
check "an Alt+right-drag up from 100 % is not snapped while the button is held" drag_window 40 28 8
fitted=$(fitted_window_for "$dragged_to")
check "the drag up ended at $dragged_to settles on $fitted" window_size_becomes "$fitted"
check "that is 125 %" [ "$fitted" = "$(fitted_window_for 1673x1159)" ]
check "an Alt+right-drag down from 125 % is not snapped while the button is held" drag_window -40 -28 6
fitted=$(fitted_window_for "$dragged_to")
check "the drag down ended at $dragged_to settles on $fitted" window_size_becomes "$fitted"
check "that is 100 %" [ "$fitted" = "$one_hundred_percent" ]

# Maximised and full screen, the window keeps the window manager's size and shows the editor at the
# largest scale that fits (150 % on this screen), centred, the margin in the editor's background;
# taken back, the window returns to the size it had before.
editor_centred_at() {
    local result=""
    for _ in $(seq 1 20); do
        xwd -id "$window" -silent > "$home/held.xwd"
        result=$(python3 "$here/centred_editor_check.py" "$home/held.xwd" "$border" "$title" "$1" 2>&1) && {
            echo "$result" | sed 's/^/     /'
            return 0
        }
        sleep 0.5
    done
    echo "$result" | sed 's/^/     /'
    return 1
}
screen_size=$(xdotool getdisplaygeometry | tr ' ' x)
for state in maximised fullscreen; do
    back_to_one_hundred_percent
    python3 "$here/net_wm_state.py" "$window" add "$state"
    check "$state, the window keeps the screen's size" window_size_becomes "$screen_size"
    check "$state, the editor shows at 150 %, centred, in its own background" editor_centred_at 1.5
    shot "resize-03-$state"
    python3 "$here/net_wm_state.py" "$window" remove "$state"
    check "no longer $state, the window is back at 100 %" window_size_becomes "$one_hundred_percent"
done
kill "$xev_pid" 2>/dev/null || true
# ---- end of the resizes from outside, drags and held sizes ----

# The sound loaded last is the wood grain again, which the checks after the quit expect: the
# chooser's file left the factory number where it was, so previous and next step back onto it.
click "$prev_x" "$next_y"
click "$next_x" "$next_y"
# ---- end of the keys, chooser, Options and resize steps ----

# ---- Special files and the longest file name in the user folder. One block; it starts and ends
# on the main page at scale 1 with the keys in the editor, back on the factory preset that the
# checks after the quit expect.

# The program's resident memory in kB is below the number given.
memory_below() {
    [ "$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)" -lt "$1" ]
}

# Waits until a file exists (5 s at most).
file_appears() {
    for _ in $(seq 1 50); do
        [ -f "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# A named pipe and a link to /dev/zero are listed by the chooser like any preset: each is refused
# at once with a message inside the window, and the program keeps answering, its memory small.
mkfifo "$users/fifo.xml"
ln -s /dev/zero "$users/zero.xml"
for special in fifo.xml zero.xml; do
    open_load_chooser
    xdotool type --delay 40 "$special"
    key Return
    chooser_closes || { key Escape; chooser_closes; } || fail "the chooser does not close"
    message_box_fits "loading $special" "Preset not loaded" "special-${special%.xml}-not-loaded"
    check "after loading $special the program still runs" kill -0 "$pid"
    check "after loading $special the program's memory stays under 1 GB" memory_below 1000000
    check "after loading $special the keys are back with the editor" scale_probe
done

# Save as a 251-character name: with ".xml" its file name is 255 bytes, the most a file name can
# have. It saves with no message and leaves no hidden file behind.
long_251=$(python3 -c 'print(("Deep" + "Drone" * 51)[:250] + "Z")')
save_as "$long_251"
check "a 251-character name saves" file_appears "$users/$long_251.xml"
check "a 251-character name gives no message" [ -z "$(message_box '^Preset not saved$')" ]
check "saving left no hidden file in the user folder" [ -z "$(find "$users" -name '.*' -print -quit)" ]
shot "special-long-name-saved"

# Back onto the factory preset loaded before this block.
click "$prev_x" "$next_y"
click "$next_x" "$next_y"
# ---- end of the special files and longest name steps ----

# ---- Dialogs: each belongs to the main window (WM_TRANSIENT_FOR); typed text survives a switch
# to another program and back; the load chooser's keys; the frame's state files. It starts and
# ends on the main page with the keys in the editor.

# The window that a window's WM_TRANSIENT_FOR names, in decimal; empty when it names none.
owner_of() {
    local id
    id=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | awk '/window id/ { print $NF }')
    [ -n "$id" ] && printf '%d\n' "$id"
}
# Whether the window names the program's main window as its owner; a message box opened from a
# message of its own gets it a moment after it shows (3 s at most).
belongs_to_main_window() {
    for _ in $(seq 1 30); do
        [ "$(owner_of "$1")" = "$window" ] && return 0
        sleep 0.1
    done
    return 1
}


# Another program's window activated, then this program's again with Alt+Tab: the window given
# ($1) must have the keyboard back.
switch_away_and_back() {
    xdotool windowactivate --sync "$other" 2>/dev/null || xdotool windowfocus "$other"
    wait_for_keyboard "$other" || return 1
    xdotool key --clearmodifiers alt+Tab
    wait_for_keyboard "$1"
}

# A preset file of the user folder (or a folder in it) holding the sound of Renamed.xml with CUTOFF
# at $3 Hz under the name $2.
write_preset() {
    mkdir -p "$(dirname "$1")"
    python3 - "$users/Renamed.xml" "$1" "$2" "$3" <<'PYFILE'
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
root = tree.getroot()
root.set("displayName", sys.argv[3])
for p in root.iter("PARAM"):
    if p.get("id") == "filterCutoff":
        p.set("value", sys.argv[4])
tree.write(sys.argv[2], xml_declaration=True, encoding="UTF-8")
PYFILE
}
write_preset "$users/alpha.xml" "Alpha sound" 1111
write_preset "$users/sub/delta.xml" "Delta sound" 2345

xcalc -geometry +1500+60 > /dev/null 2>&1 &
other_pid=$!
other=$(wait_for_window '^Calculator$') || fail "xcalc did not show its window"
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_for_keyboard "$window" || fail "the editor's window did not get the keyboard back from xcalc"

# "Save preset as": it belongs to the main window; "ab", a switch to xcalc and back with Alt+Tab,
# "c" and Return save abc.xml.
click "$name_x" "$name_y" 3
menu_item 1
dialog=$(wait_for_window '^Save preset$') || fail "no \"Save preset\" dialog"
check "\"Save preset\" belongs to the main window" belongs_to_main_window "$dialog"
wait_for_keyboard "$dialog" || fail "the window manager did not give the dialog the keyboard"
xdotool type --delay 40 "ab"
check "Alt+Tab from another program brings the keys back to \"Save preset\"" switch_away_and_back "$dialog"
xdotool type --delay 40 "c"
shot_window "$dialog" "dialogs-1-save-as-after-switch"
key Return
check "\"ab\", a switch away and back, \"c\" and Return save abc.xml" file_appears "$users/abc.xml"
check "... and nothing else" [ ! -e "$users/c.xml" ]

# The load chooser: it belongs to the main window; "al", a switch away and back, "pha.xml" and
# Return load alpha.xml.
open_load_chooser
check "the load chooser belongs to the main window" belongs_to_main_window "$chooser"
xdotool type --delay 40 "al"
check "Alt+Tab from another program brings the keys back to the chooser" switch_away_and_back "$chooser"
xdotool type --delay 40 "pha.xml"
shot_window "$chooser" "dialogs-2-chooser-after-switch"
key Return
check "in the chooser, \"al\", a switch away and back, \"pha.xml\" and Return close it" chooser_closes
chooser_closes || { key Escape; chooser_closes; } || fail "the chooser does not close"
save_preset
check "... and load alpha.xml" cutoff_is "$users/Alpha sound.xml" 1111

# A typed path with a folder in it loads with one Return.
open_load_chooser
xdotool type --delay 40 "sub/delta.xml"
key Return
check "in the chooser, \"sub/delta.xml\" and one Return close it" chooser_closes
chooser_closes || { key Escape; chooser_closes; } || fail "the chooser does not close"
save_preset
check "... and load sub/delta.xml" cutoff_is "$users/Delta sound.xml" 2345

# Tab from the name field puts the keys on Cancel, which shows it; Return there cancels: the file
# typed before is not loaded.
open_load_chooser
xdotool type --delay 40 "alpha.xml"
key Tab
shot_window "$chooser" "dialogs-3-chooser-cancel-focused"
key Return
check "Return on the chooser's focused Cancel button closes it" chooser_closes
chooser_closes || { key Escape; chooser_closes; } || fail "the chooser does not close"
save_preset
check "... and loads nothing" cutoff_is "$users/Delta sound.xml" 2345

# Tab twice puts the keys into the folder box's text; one Escape there closes the chooser.
open_load_chooser
key Tab
key Tab
shot_window "$chooser" "dialogs-4-chooser-folder-box"
key Escape
check "one Escape in the chooser's folder box closes it" chooser_closes
chooser_closes || { key Escape; chooser_closes; } || fail "the chooser does not close"
check "the keys are back with the editor after the chooser closed" scale_probe

# The frame's Options menu, used with the keys: Down moves to the next item, Return picks it.
options_item() {
    title_click 38
    wait_for_window '^menu$' > /dev/null || fail "the Options button opened no menu"
    # Away from the menu, so that no item is highlighted under the pointer.
    xdotool mousemove --window "$window" 900 700
    sleep 0.3
    local n
    for n in $(seq 1 "$1"); do key Down; done
    key Return
}

# "Save current state...": its box belongs to the main window and has the keys; a typed full path
# and Return save the state there.
state_file="$home/e2e.state"
options_item 2
state_box=$(wait_for_window '^Save current state$') || fail "no \"Save current state\" box"
check "\"Save current state\" belongs to the main window" belongs_to_main_window "$state_box"
wait_for_keyboard "$state_box" || fail "the window manager did not give the state box the keyboard"
xdotool type --delay 20 "$state_file"
shot_window "$state_box" "dialogs-5-save-state-typed"
key Return
check "a typed path and Return in \"Save current state\" write the state" file_appears "$state_file"

# "Load a saved state...": a named pipe is refused at once with a message, which belongs to the
# main window; the saved file loads with Return.
mkfifo "$home/pipe.state"
options_item 3
state_box=$(wait_for_window '^Load a saved state$') || fail "no \"Load a saved state\" box"
check "\"Load a saved state\" belongs to the main window" belongs_to_main_window "$state_box"
wait_for_keyboard "$state_box" || fail "the window manager did not give the state box the keyboard"
xdotool type --delay 20 "$home/pipe.state"
key Return
refusal=$(message_box '^State not loaded$' 150)
check "loading a named pipe as a state says \"State not loaded\"" [ -n "$refusal" ]
if [ -n "$refusal" ]; then
    check "\"State not loaded\" belongs to the main window" belongs_to_main_window "$refusal"
    shot_framed "dialogs-6-state-pipe-refused"
    key Escape
fi
# Another sound first, so that the state loaded shows: the factory preset stepped to last, which
# previous and next load again.
click "$prev_x" "$next_y"
click "$next_x" "$next_y"
options_item 3
state_box=$(wait_for_window '^Load a saved state$') || fail "no \"Load a saved state\" box"
wait_for_keyboard "$state_box" || fail "the window manager did not give the state box the keyboard"
# It opens on the last file chosen (the pipe), its name proposed, all of it selected.
shot_window "$state_box" "dialogs-7-load-state-opened"
xdotool type --delay 20 "$state_file"
key Return
check "a typed path and Return in \"Load a saved state\" close its box" window_closes '^Load a saved state$'
check "... with no message" [ -z "$(message_box '^State not loaded$' 5)" ]
rm -f "$users/Delta sound.xml"
save_preset
check "... and bring back the sound saved in the state (sub/delta.xml's)" cutoff_is "$users/Delta sound.xml" 2345
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_for_keyboard "$window" || fail "the editor did not get the keyboard back"
check "the keys are back with the editor after the state boxes" scale_probe

stop "$other_pid" TERM
other_pid=""

# The sound loaded last is the wood grain again, as the checks after the quit expect.
click "$prev_x" "$next_y"
click "$next_x" "$next_y"
# ---- end of the dialogs steps

python3 - "$shots" <<'PY' || failed=1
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
saved_as, save_as_return = shot("06-after-save-as"), shot("07-save-as-return")
main, browser, typed, down = shot("01-main-100"), shot("08-browser"), shot("09-search-typed"), shot("10-search-down")
loaded, again, escaped = shot("11-loaded"), shot("12-search-again"), shot("13-search-escape")
settings, after_settings = shot("17-settings"), shot("18-main-after-escape")
matrix, after_matrix = shot("19-matrix"), shot("20-main-after-matrix")
row, row_down, after_browser = shot("21-browser-row"), shot("22-browser-down"), shot("23-main-after-browser")

checks = [
    ("after the save-as dialog Return left the preset strip as it was",
     region_difference(saved_as, save_as_return, 130, 30, 460, 110) < 0.5),
    ("the browser covers the canvas", region_difference(main, browser, 24, 132, 1308, 768) > 8),
    ("Down in the search box moved the selection", region_difference(typed, down, 228, 84, 864, 856) > 1),
    ("Return in the search box loaded and returned to the canvas", region_difference(main, loaded, 24, 160, 1308, 768) < 8),
    ("the preset strip changed", region_difference(main, loaded, 130, 30, 460, 110) > 1),
    ("the browser opened again", region_difference(loaded, again, 24, 132, 1308, 768) > 8),
    ("Escape in the search box closed the browser", region_difference(again, escaped, 24, 132, 1308, 768) > 8),
    ("the settings page opened", region_difference(main, settings, 888, 132, 1308, 768) > 8),
    ("Escape closed the settings page", region_difference(settings, after_settings, 888, 132, 1308, 768) > 8),
    ("the matrix page opened", region_difference(after_settings, matrix, 24, 308, 1308, 768) > 8),
    ("Escape closed the matrix page", region_difference(matrix, after_matrix, 24, 308, 1308, 768) > 8),
    ("Down after a click on a row moved the selection", region_difference(row, row_down, 228, 84, 864, 856) > 1),
    ("Escape after a click on a row closed the browser", region_difference(row, after_browser, 24, 132, 1308, 768) > 8),
]
for what, ok in checks:
    print(("ok   " if ok else "FAIL ") + what)
sys.exit(0 if all(ok for _, ok in checks) else 1)
PY

# Quit as a user would.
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

# The saved state names the preset loaded last.
saved_preset_source() {
    python3 - "$settings" <<'PY'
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
print(source.group(1) if source else "")
PY
}
source=$(saved_preset_source)
echo "saved preset: $source"
check "Down and Return in the search box loaded the second match (wood grain)" [ "$source" = "factory:wood_grain.xml" ]

[ "$failed" -eq 0 ] || fail "a step did not do what the user asked (see above and the screenshots in $shots)"
echo "the editor answered clicks and keys in the standalone program; screenshots in $shots"
