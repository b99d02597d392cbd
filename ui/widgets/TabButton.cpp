/*
 * Draws a toggle button in the shared tab look and picks the text colour that other buttons can
 * share through toggleTextColour.
 */
#include "ui/widgets/TabButton.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/TextStyle.h"

namespace zelvane::ui::widgets
{
juce::Colour toggleTextColour (const juce::Button& button, bool highlighted)
{
    // Disabled is tested first, so a tab that is on but disabled still gets the dim colour.
    if (! button.isEnabled())
        return palette::textDisabled;

    return highlighted || button.getToggleState() ? palette::textBright : palette::text;
}

TabButton::TabButton (const juce::String& caption)
    : juce::Button (caption)
{
    setButtonText (caption);
    setClickingTogglesState (true);
    setSize (defaultWidth, defaultHeight);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (caption);
}

void TabButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds();
    paintControlFill (g, bounds.toFloat(), highlighted, down, getToggleState(), hasKeyboardFocus (false), isEnabled());

    g.setColour (toggleTextColour (*this, highlighted));
    g.setFont (fontForStyle (TextStyle::section));
    // The last argument lets a caption too long for the tab end in an ellipsis.
    g.drawText (applyStyleCase (getButtonText(), TextStyle::section), bounds, juce::Justification::centred, true);
}
} // namespace zelvane::ui::widgets
