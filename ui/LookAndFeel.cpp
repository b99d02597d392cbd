#include "ui/LookAndFeel.h"

#include "ui/Painters.h"
#include "ui/Palette.h"

namespace zelvane::ui
{
namespace
{
constexpr int compactButtonHeight = 24;   // at or below: label style whatever the text
constexpr int shortUpperCaseLength = 5;   // "SAVE", "100", "ON" read as labels
constexpr int tinyTextLength = 2;
constexpr int shrinkBelowHeight = 20;     // lower buttons get a font fitted to them
constexpr int fontInsetPx = 8;
constexpr int minimumShrunkFontPx = 8;
constexpr int buttonTextSideInsetPx = 8;
} // namespace

TextStyle LookAndFeel::buttonTextStyleFor (const juce::String& text, int buttonHeight)
{
    const auto length = text.length();
    const bool shortUpperCase = length <= shortUpperCaseLength && text == text.toUpperCase();

    if (buttonHeight <= compactButtonHeight || shortUpperCase || length <= tinyTextLength)
        return TextStyle::label;

    return TextStyle::body;
}

juce::Font LookAndFeel::buttonFontFor (const juce::String& text, int buttonHeight)
{
    auto font = fontForStyle (buttonTextStyleFor (text, buttonHeight));

    if (buttonHeight < shrinkBelowHeight)
        font.setHeight (static_cast<float> (juce::jmax (buttonHeight - fontInsetPx, minimumShrunkFontPx)));

    return font;
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    paintControlFill (g, button.getLocalBounds().toFloat(),
                      shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, button.getToggleState(),
                      button.hasKeyboardFocus (false), button.isEnabled());
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    return buttonFontFor (button.getButtonText(), buttonHeight);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                  bool shouldDrawButtonAsHighlighted, bool)
{
    auto colour = palette::text;

    if (button.getToggleState() || shouldDrawButtonAsHighlighted)
        colour = palette::textBright;

    if (! button.isEnabled())
        colour = palette::textDisabled;

    const auto text = button.getButtonText();
    const auto style = buttonTextStyleFor (text, button.getHeight());

    g.setColour (colour);
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.drawFittedText (applyStyleCase (text, style),
                      juce::Rectangle<int> (buttonTextSideInsetPx, 0,
                                            juce::jmax (0, button.getWidth() - 2 * buttonTextSideInsetPx),
                                            juce::jmax (0, button.getHeight())),
                      juce::Justification::centred, 1);
}

//==============================================================================
juce::Font LookAndFeel::getAlertWindowTitleFont()   { return fontForStyle (TextStyle::heading); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return fontForStyle (TextStyle::body); }
juce::Font LookAndFeel::getAlertWindowFont()        { return fontForStyle (TextStyle::body); }

juce::Font LookAndFeel::getPopupMenuFont()          { return fontForStyle (TextStyle::body); }

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                             int& idealWidth, int& idealHeight)
{
    // A menu that asks for no row height of its own gets the look's; a separator keeps the
    // framework's thin line.
    const auto rowHeight = (isSeparator || standardMenuItemHeight > 0) ? standardMenuItemHeight : popupMenuRowHeight;
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, rowHeight, idealWidth, idealHeight);
}

//==============================================================================
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                int, int, int, int, juce::ComboBox& box)
{
    paintControlFill (g, { 0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height) },
                      box.isMouseOver (true), isButtonDown, false, box.hasKeyboardFocus (false), box.isEnabled());

    const auto w = static_cast<float> (width);
    const auto midY = static_cast<float> (height) * 0.5f;

    juce::Path chevron;
    chevron.startNewSubPath (w - 18.0f, midY - 2.0f);
    chevron.lineTo (w - 14.0f, midY + 2.0f);
    chevron.lineTo (w - 10.0f, midY - 2.0f);

    g.setColour (box.isEnabled() ? palette::text : palette::textDisabled);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return fontForStyle (TextStyle::value);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The right 22 px are the chevron's.
    label.setBounds (8, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));

    if (label.getJustificationType() != box.getJustificationType())
        label.setJustificationType (box.getJustificationType());
}

juce::PopupMenu::Options LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The framework would take the height of the box's text as the row height: the matrix
    // page's 64 px destination box would open a list of 62 px rows, taller than the screen.
    return LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label).withStandardItemHeight (popupMenuRowHeight);
}

//==============================================================================
juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

juce::Font LookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return fontForStyle (TextStyle::value);
}

} // namespace zelvane::ui
