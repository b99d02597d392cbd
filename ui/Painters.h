#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zelvane::ui
{

/** Background and outline of every button-like control (2 px corners). Focus wins over every
    other outline state. Message thread. */
void paintControlFill (juce::Graphics& g, juce::Rectangle<float> bounds,
                       bool hovered, bool pressed, bool on, bool focused, bool enabled);

/** Fill and 1 px outline of a section panel (4 px corners). Message thread. */
void paintPanel (juce::Graphics& g, juce::Rectangle<int> bounds);

} // namespace zelvane::ui
