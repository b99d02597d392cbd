#pragma once

#include "ui/TextStyle.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::ui
{

/** The editor's look: embedded text styles on buttons, menus, dialogs and combo boxes, and the
    shared control fill. Holds no data; everything not overridden is the framework's version-4
    look in its default colours. Message thread. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel() = default;

    /** The height of a popup menu's row, in logical pixels: every menu and combo-box list of the
        editor uses it, scaled with the display scale like the rest of the window. */
    static constexpr int popupMenuRowHeight = 22;

    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Alert windows: a message or question opened over a component in this look is drawn in it
    // too (the framework's would take its own), its icon whole and small beside the text.
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    // Popup menus
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // Combo boxes
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    // Labels
    juce::Font getLabelFont (juce::Label&) override;

    // Sliders
    juce::Font getSliderPopupFont (juce::Slider&) override;

    /** The style a text button of this height and text is drawn in (label or body). */
    static TextStyle buttonTextStyleFor (const juce::String& text, int buttonHeight);

    /** The button font rule without a button: the style above, with the height shrunk for
        buttons lower than 20 px. */
    static juce::Font buttonFontFor (const juce::String& text, int buttonHeight);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace zelvane::ui
