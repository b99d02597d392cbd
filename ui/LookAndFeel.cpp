#include "ui/LookAndFeel.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/WindowOwnership.h"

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

// A message's icon sits in the 80 px column that the framework's layout keeps left of the text,
// its top at the title's.
constexpr int alertIconColumnPx = 80;
constexpr float alertIconSizePx = 40.0f;
constexpr float alertIconLeftPx = 22.0f;
constexpr float alertTextTopPx = 30.0f;
constexpr float alertCornerPx = 4.0f;

/** A message or question in the editor's look. It keeps a look of its own, the same as the one
    that made it: the framework may delete the window a moment after the component it was opened
    over (and that component's look) has gone. Its window belongs to that component's window from
    before it is mapped, so that the window manager places it as that window's dialog. */
class MessageWindow : public juce::AlertWindow
{
public:
    MessageWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType iconType,
                   juce::Component* openedOver)
        : juce::AlertWindow (title, message, iconType, openedOver), owner (openedOver)
    {
        setLookAndFeel (&look);
    }

    ~MessageWindow() override
    {
        setLookAndFeel (nullptr);
    }

private:
    void visibilityChanged() override
    {
        juce::AlertWindow::visibilityChanged();

        // Called before the window is mapped.
        if (isVisible() && isOnDesktop() && ! hasOwnerWindow (*this))
            setOwnerWindow (*this, owner.getComponent());
    }

    LookAndFeel look;
    juce::Component::SafePointer<juce::Component> owner;
};

/** The icon's shape with its sign cut out of it: a triangle with "!" for a warning, a disc with
    "?" or "i" for a question or a notice. */
juce::Path alertIcon (juce::MessageBoxIconType type, juce::Rectangle<float> area)
{
    juce::Path icon;
    juce::String sign;

    if (type == juce::MessageBoxIconType::WarningIcon)
    {
        icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
        icon = icon.createPathWithRoundedCorners (4.0f);
        sign = "!";
        area = area.withTrimmedTop (area.getHeight() * 0.25f);
    }
    else
    {
        icon.addEllipse (area);
        sign = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
    }

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (fontForStyle (TextStyle::heading).withHeight (area.getHeight() * 0.7f), sign,
                          area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred, 1);
    glyphs.createPath (icon);
    icon.setUsingNonZeroWinding (false);
    return icon;
}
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
juce::AlertWindow* LookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                   const juce::String& button1, const juce::String& button2,
                                                   const juce::String& button3, juce::MessageBoxIconType iconType,
                                                   int numButtons, juce::Component* associatedComponent)
{
    auto* window = new MessageWindow (title, message, iconType, associatedComponent);

    // The framework's keys: one button takes Return and Escape; of two, the first Return and the
    // last Escape; each also its first letter where the two differ.
    if (numButtons == 1)
    {
        window->addButton (button1, 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
        return window;
    }

    const juce::KeyPress firstLetter ((int) juce::CharacterFunctions::toLowerCase (button1[0]), 0, 0);
    juce::KeyPress secondLetter ((int) juce::CharacterFunctions::toLowerCase (button2[0]), 0, 0);

    if (firstLetter == secondLetter)
        secondLetter = juce::KeyPress();

    if (numButtons == 2)
    {
        window->addButton (button1, 1, juce::KeyPress (juce::KeyPress::returnKey), firstLetter);
        window->addButton (button2, 0, juce::KeyPress (juce::KeyPress::escapeKey), secondLetter);
    }
    else if (numButtons == 3)
    {
        window->addButton (button1, 1, firstLetter);
        window->addButton (button2, 2, secondLetter);
        window->addButton (button3, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }

    return window;
}

void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                juce::TextLayout& textLayout)
{
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), alertCornerPx, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), alertCornerPx);

    auto textLeft = bounds.getX();

    if (const auto type = alert.getAlertType(); type != juce::MessageBoxIconType::NoIcon)
    {
        const juce::Rectangle<float> area (alertIconLeftPx, alertTextTopPx, alertIconSizePx, alertIconSizePx);
        g.setColour (type == juce::MessageBoxIconType::WarningIcon ? palette::amber : palette::blue);
        g.fillPath (alertIcon (type, area));
        textLeft += alertIconColumnPx;
    }

    // Where the framework's layout measured the text for: right of the icon's column.
    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<int> (textLeft, static_cast<int> (alertTextTopPx), bounds.getWidth(),
                                              bounds.getHeight() - getAlertWindowButtonHeight() - 20).toFloat());
}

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
