#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::test
{
/** Moves the window system's own pointer to the screen's last pixel, which the tests' windows (at
    the origin, smaller than the screen) do not cover. Events a test sends through a window's peer
    come in under the window system, which still knows only its own pointer: were that pointer over
    a window when it appears, the crossing event for it would carry that position and no button,
    and a busy display server delivers it late, in the middle of the test's own gesture. Call it
    before the window is shown; the display server handles the two requests in order. */
inline void parkSystemPointerOffTestWindows()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        juce::Desktop::setMousePosition (display->totalArea.getBottomRight() - juce::Point<int> (1, 1));
}

/** Builds mouse events for a component, positions in its own coordinates, and delivers
    press, drag and release to it as the framework's dispatcher would. */
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& target) : component (target) {}

    static juce::ModifierKeys left (int extraModifiers = 0)
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extraModifiers);
    }

    static juce::ModifierKeys right()
    {
        return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    }

    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods, int clicks = 1) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY,
                                 &component, &component, now, downPosition, downTime, clicks,
                                 position != downPosition);
    }

    void press (juce::Point<float> position, juce::ModifierKeys mods = left())
    {
        downPosition = position;
        downTime = juce::Time::getCurrentTime();
        component.mouseDown (event (position, mods));
    }

    void drag (juce::Point<float> position, juce::ModifierKeys mods = left())
    {
        component.mouseDrag (event (position, mods));
    }

    void release (juce::Point<float> position, juce::ModifierKeys mods = left())
    {
        component.mouseUp (event (position, mods));
    }

    void doubleClick (juce::Point<float> position)
    {
        press (position);
        release (position);
        component.mouseDoubleClick (event (position, left(), 2));
    }

private:
    juce::Component& component;
    juce::Point<float> downPosition;
    juce::Time downTime;
};
} // namespace zelvane::test
