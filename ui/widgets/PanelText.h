#pragma once

#include "ui/TextStyle.h"

#include <juce_graphics/juce_graphics.h>

namespace zelvane::ui::widgets
{
/** Draws a panel's fixed text on one line in a text style (upper-cased when the style asks),
    ending in an ellipsis when it does not fit. Message thread. */
inline void drawPanelText (juce::Graphics& g, const juce::String& text, TextStyle style, juce::Colour colour,
                           juce::Rectangle<int> area, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (fontForStyle (style));
    g.drawText (applyStyleCase (text, style), area, justification, true);
}
} // namespace zelvane::ui::widgets
