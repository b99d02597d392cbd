#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::test
{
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
