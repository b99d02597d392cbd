/*
 * Sets font and colour, then draws one line of text; both stay set on the graphics context
 * afterwards.
 */
#include "ui/views/BrowserText.h"

namespace zelvane::ui::views
{
void drawInStyle (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, TextStyle style,
                  juce::Colour colour, juce::Justification justification)
{
    g.setFont (fontForStyle (style));
    g.setColour (colour);
    g.drawText (applyStyleCase (text, style), area, justification, true);
}

void drawCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour)
{
    // Upper-cased here, so a caption does not depend on the label style's own case rule.
    drawInStyle (g, text.toUpperCase(), area, TextStyle::label, colour);
}
} // namespace zelvane::ui::views
