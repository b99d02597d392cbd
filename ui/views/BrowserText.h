#pragma once

#include "ui/TextStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::ui::views
{
/** One line of text in a style (upper-cased when the style asks for it), cut with an ellipsis
    when it does not fit. Message thread. */
void drawInStyle (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, TextStyle style,
                  juce::Colour colour, juce::Justification justification = juce::Justification::centredLeft);

/** Upper-cased text in the label style, centred-left, in the given colour. Message thread. */
void drawCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour);
} // namespace zelvane::ui::views
