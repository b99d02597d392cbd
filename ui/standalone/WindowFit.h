#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace zelvane::ui
{
/** Where the standalone program's window opens, and at which display scale. */
struct WindowFit
{
    /** One of displayScales. */
    float scale = 1.0f;

    /** The whole window, frame included, in the desktop's logical pixels. */
    juce::Rectangle<int> bounds;
};

/** The scale and place of a window that holds the editor inside a frame, on a screen whose usable
    area (without panels and docks) is given, all in the desktop's logical pixels.

    The scale is the saved one when the window fits the area at it; otherwise the largest smaller
    scale at which it fits; 0.75 when it fits at none. The window lies wholly on the area: at the
    saved position (its top left corner) moved onto the area as little as needed, or centred in the
    area when no position is saved. A window larger than the area at 0.75 opens at the area's top
    left corner, so that its title bar and the frame's buttons are on the screen.

    frame: the frame's width around the editor (title bar, border and anything else above the
    editor). Pure. */
WindowFit fitWindowToScreen (juce::Rectangle<int> usableArea, juce::BorderSize<int> frame, float savedScale,
                             std::optional<juce::Point<int>> savedPosition);
} // namespace zelvane::ui
