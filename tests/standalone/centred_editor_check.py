#!/usr/bin/env python3
"""Checks a dump of the standalone program's window that the window manager holds at its own size
(maximised, full screen): the editor shows at the given scale, centred, and everything between it
and the window's frame is the editor's own background, with no band of the frame's grey.

    usage: xwd -id WINDOW -silent > dump; centred_editor_check.py DUMP BORDER TITLE SCALE

BORDER is the frame's width at the sides and bottom, TITLE the height above the content (title
bar and border). Prints what it measured; exits 1 when a check fails.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_to_png import xwd_pixel_reader  # noqa: E402

LOGICAL_WIDTH, LOGICAL_HEIGHT = 1332, 900
PAGE_INSET = 24        # the pages' distance from the content's left edge, logical pixels
BACKGROUND_MAX = 24    # the editor's background, grain included, stays below this in every channel


def main():
    width, height, pixel = xwd_pixel_reader(open(sys.argv[1], "rb").read())
    border, title, scale = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])

    area = (border, title, width - border, height - border)   # the content, inside the frame
    shown_w, shown_h = round(LOGICAL_WIDTH * scale), round(LOGICAL_HEIGHT * scale)
    margin_x = (area[2] - area[0] - shown_w) // 2
    margin_y = (area[3] - area[1] - shown_h) // 2

    is_background = lambda p: max(p) <= BACKGROUND_MAX

    # The four margins, two pixels short of the editor, sampled every 4 pixels.
    left, top, right, bottom = area
    bands = {
        "left": (left, top, left + margin_x - 2, bottom),
        "right": (right - margin_x + 2, top, right, bottom),
        "top": (left, top, right, top + margin_y - 2),
        "bottom": (left, bottom - margin_y + 2, right, bottom),
    }
    failures = []
    for name, (x0, y0, x1, y1) in bands.items():
        off = [(x, y) for y in range(y0, y1, 4) for x in range(x0, x1, 4) if not is_background(pixel(x, y))]
        print(f"{name} margin {x1 - x0} x {y1 - y0}: {len(off)} samples not the editor's background"
              + (f", e.g. {pixel(*off[0])} at {off[0]}" if off else ""))
        if off:
            failures.append(name)

    # Through the middle of the canvas, the first and last pixels that are not background are the
    # pages' edges, PAGE_INSET logical pixels inside the editor on both sides.
    middle = title + (area[3] - area[1]) // 2
    drawn = [x for x in range(left, right) if not is_background(pixel(x, middle))]
    expected_left = left + margin_x + round(PAGE_INSET * scale)
    expected_right = right - margin_x - round(PAGE_INSET * scale) - 1
    if drawn:
        print(f"pages from x {drawn[0]} to {drawn[-1]}, expected {expected_left} to {expected_right}")
    if not drawn or abs(drawn[0] - expected_left) > 3 or abs(drawn[-1] - expected_right) > 3:
        failures.append("the pages' edges")

    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
