/*
 * Checks which fonts LookAndFeel hands out and where it places a combo box's text. The button test
 * runs a table of heights and texts through both the static style rule and the font getter, so the
 * two have to agree. The remaining tests compare the other font getters with fontForStyle and lay
 * out a label for a box of fixed size.
 */
#include "ui/LookAndFeel.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

using namespace zelvane::ui;

namespace
{
struct ButtonFontCase
{
    int height;
    const char* text;
    TextStyle style;
    // Listed apart from the style because below 20 px it no longer follows from the style: 19
    // gives 19 - 8 = 11, and 12 would give 4 but is held at 8.
    float fontHeight;
};
} // namespace

TEST (ButtonFont, FollowsTheHeightAndTextRule)
{
    // Rows come in near pairs that pin one boundary each: 24 and 25 px with the same text, then
    // "Save" against "SAVE" at 44 px.
    const ButtonFontCase cases[] {
        { 22, "Reveal user folder", TextStyle::label, 10.0f },  // compact: label style at its own height
        { 24, "Reveal user folder", TextStyle::label, 10.0f },
        { 25, "Reveal user folder", TextStyle::body, 14.0f },
        { 44, "ON", TextStyle::label, 10.0f },
        { 44, "Save", TextStyle::body, 14.0f },
        { 44, "SAVE", TextStyle::label, 10.0f },
        { 44, "100", TextStyle::label, 10.0f },
        { 44, "", TextStyle::label, 10.0f },
        { 44, "ab", TextStyle::label, 10.0f },                // two characters or fewer
        { 44, "ABCDEF", TextStyle::body, 14.0f },             // upper case but six characters
        { 44, "1/16", TextStyle::label, 10.0f },
        { 19, "Save", TextStyle::label, 11.0f },              // below 20 px: height - 8
        { 16, "OK", TextStyle::label, 8.0f },
        { 12, "x", TextStyle::label, 8.0f },                  // never below 8
    };

    LookAndFeel lookAndFeel;
    juce::TextButton button;

    for (const auto& c : cases)
    {
        EXPECT_EQ (LookAndFeel::buttonTextStyleFor (c.text, c.height), c.style) << c.height << " " << c.text;

        button.setButtonText (c.text);
        const auto font = lookAndFeel.getTextButtonFont (button, c.height);
        const auto& record = getTextStyle (c.style);

        EXPECT_EQ (font.getTypefacePtr(), getEmbeddedTypeface (record.face)) << c.height << " " << c.text;
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight) << c.height << " " << c.text;
        // JUCE takes extra kerning as a proportion of the font height, so the expected value
        // divides by the style's own height, even in rows whose font is resized.
        EXPECT_NEAR (font.getExtraKerningFactor(), record.tracking / record.height, 1e-6f) << c.height << " " << c.text;
    }
}

TEST (LookAndFeelFonts, MenusDialogsAndBoxesUseTheirStyles)
{
    LookAndFeel lookAndFeel;
    juce::ComboBox box;
    juce::Slider slider;
    juce::Label label;
    label.setFont (fontForStyle (TextStyle::caption));

    auto sameFont = [] (const juce::Font& font, TextStyle style)
    {
        const auto expected = fontForStyle (style);
        return font.getTypefacePtr() == expected.getTypefacePtr()
            && juce::approximatelyEqual (font.getHeight(), expected.getHeight());
    };

    EXPECT_TRUE (sameFont (lookAndFeel.getAlertWindowTitleFont(), TextStyle::heading));
    EXPECT_TRUE (sameFont (lookAndFeel.getAlertWindowMessageFont(), TextStyle::body));
    EXPECT_TRUE (sameFont (lookAndFeel.getAlertWindowFont(), TextStyle::body));
    EXPECT_TRUE (sameFont (lookAndFeel.getPopupMenuFont(), TextStyle::body));
    EXPECT_TRUE (sameFont (lookAndFeel.getComboBoxFont (box), TextStyle::value));
    EXPECT_TRUE (sameFont (lookAndFeel.getSliderPopupFont (slider), TextStyle::value));
    EXPECT_TRUE (sameFont (lookAndFeel.getLabelFont (label), TextStyle::caption));
}

TEST (LookAndFeelComboBox, PlacesItsLabelClearOfTheChevron)
{
    LookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setBounds (0, 0, 160, 26);
    box.setJustificationType (juce::Justification::centred);

    juce::Label label;
    lookAndFeel.positionComboBoxText (box, label);

    // The label spans x 8 to 138 of 160, which leaves 22 px on the right, and 26 - 2 = 24 px of
    // height.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 1, 130, 24));
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 11.0f);
    box.setLookAndFeel (nullptr);
}
