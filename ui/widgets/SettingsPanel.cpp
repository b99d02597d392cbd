/*
 * Builds the settings page's child controls once, stacks them in sections from the top down, and
 * passes clicks out through callbacks. Data runs in a loop through the owner: a click reaches the
 * owner by callback, and the owner answers with setDisplayScale or setTooltipsShown, which alter
 * toggle states silently so that no callback fires again. The scale buttons change only by that
 * answer, while the tooltips pair also switches through its radio group on the click itself.
 * Layout depends only on the current bounds, and paint draws just the background and edges,
 * leaving the rest to the children.
 */
#include "ui/widgets/SettingsPanel.h"

#include "ui/Palette.h"
#include "ui/TextSetup.h"
#include "ui/TextStyle.h"

namespace zelvane::ui::widgets
{
namespace
{
// Layout in pixels, each band taken from the top of what remains.
constexpr int contentInset = 16;
// With these values a full layout needs 398 px of height: two 16 px insets, 44 + 16 for the
// header, 142 for DISPLAY, 90 for PRESETS and 74 for ABOUT. In a shorter panel the lowest bands
// shrink first, down to zero height.
constexpr int headerRowHeight = 44;
constexpr int closeButtonSize = 44;
constexpr int titleHeight = 22;
constexpr int sectionGap = 16;
constexpr int headingHeight = 22;
constexpr int headingGap = 8;
constexpr int rowHeight = 44;
constexpr int rowGap = 8;
constexpr int buttonGap = 4;
constexpr int aboutLineHeight = 22;
constexpr int accentStripWidth = 2;

// Calling an empty std::function throws std::bad_function_call, so a callback the owner never set
// is skipped here.
void call (const std::function<void()>& callback)
{
    if (callback)
        callback();
}

/** Carves a row into buttons of equal width (integer division, the last taking what remains)
    with a gap between them; never a negative width. */
template <typename Buttons>
void layOutRow (juce::Rectangle<int> row, Buttons& buttons)
{
    // The count is a divisor below, so the container must hold at least one button.
    const auto count = (int) buttons.size();
    // Four buttons in a 301 px row get (301 - 12) / 4 = 72 px each, and the last takes the
    // remaining 73. A row narrower than its gaps would give a negative width, hence the floor of
    // 0.
    const auto width = juce::jmax (0, (row.getWidth() - buttonGap * (count - 1)) / count);

    for (int i = 0; i < count; ++i)
    {
        const bool last = i == count - 1;
        // The row was passed by value, so cutting pieces off it leaves the caller's rectangle
        // alone.
        buttons[(size_t) i]->setBounds (last ? row : row.removeFromLeft (width));
        row.removeFromLeft (buttonGap);
    }
}
} // namespace

SettingsPanel::SettingsPanel()
{
    const auto headingFont = fontForStyle (TextStyle::label);
    const auto setUpHeading = [this, &headingFont] (juce::Label& label, const char* text)
    {
        setupCaptionLabel (label, text, headingFont, palette::text);
        addAndMakeVisible (label);
    };

    setUpHeading (titleLabel, "SETTINGS");

    // The three bytes are UTF-8, which juce::String's plain char constructor does not accept,
    // hence fromUTF8.
    closeButton.setButtonText (juce::String::fromUTF8 ("\xe2\x9c\x95"));   // U+2715
    closeButton.setWantsKeyboardFocus (true);
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.setTitle ("Close settings");
    closeButton.setTooltip ("Close settings");
    closeButton.setHelpText ("Close the settings panel.");
    closeButton.onClick = [this] { call (onClose); };
    addAndMakeVisible (closeButton);

    setUpHeading (displayHeading, "DISPLAY");

    for (size_t i = 0; i < scaleButtons.size(); ++i)
    {
        auto& button = scaleButtons[i];
        // Copied into the click handler by value, since the loop variable is gone by the time a
        // click arrives.
        const auto scale = scaleTable[i];
        // Rounded to a whole number, so 0.75 reads "75% editor scale" without float noise.
        const auto text = juce::String (juce::roundToInt (scale * 100.0f)) + "% editor scale";

        button.setRadioGroupId (scaleRadioGroup);
        button.setClickingTogglesState (false);   // follows setDisplayScale
        button.setTitle (text);
        button.setTooltip (text);
        button.onClick = [this, scale]
        {
            if (onScaleChosen)
                onScaleChosen (scale);
        };
        addAndMakeVisible (button);
    }

    tooltipsOnButton.setRadioGroupId (tooltipsRadioGroup);
    tooltipsOffButton.setRadioGroupId (tooltipsRadioGroup);
    tooltipsOnButton.setTitle ("Show tooltips");
    tooltipsOffButton.setTitle ("Hide tooltips");
    // Clicking one of the pair turns the other off through the radio group, which sends the
    // other's click too; only the button that ends up on reports.
    const auto reportTooltips = [this] (TabButton& button, bool on)
    {
        // The captured reference is bound to a member button, not to this lambda's parameter, so
        // it stays valid as long as the panel does.
        button.onClick = [this, &button, on]
        {
            // With OFF lit, a click on ON also makes OFF send a click. OFF is no longer lit by
            // then and stays quiet, so the owner hears true once and never a stray false.
            if (button.getToggleState() && onTooltipsChosen)
                onTooltipsChosen (on);
        };
    };
    reportTooltips (tooltipsOnButton, true);
    reportTooltips (tooltipsOffButton, false);
    addAndMakeVisible (tooltipsOnButton);
    addAndMakeVisible (tooltipsOffButton);

    setUpHeading (presetsHeading, "PRESETS");

    revealButton.setButtonText ("Reveal user folder");
    revealButton.setTitle ("Reveal user preset folder");
    revealButton.setWantsKeyboardFocus (true);
    revealButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    revealButton.setTooltip ("Reveal user preset folder");
    revealButton.setHelpText ("Open the folder used for user presets.");
    revealButton.onClick = [this] { call (onRevealUserFolder); };
    addAndMakeVisible (revealButton);

    setUpHeading (aboutHeading, "ABOUT");

    const auto smallFont = fontForStyle (TextStyle::small);
    // The raw pointer belongs to a temporary string that dies at the end of this statement. The
    // same holds for the framework version below.
    setupTextLabel (versionLabel, versionText().toRawUTF8(), smallFont, palette::textDim);
    addAndMakeVisible (versionLabel);
    setupTextLabel (frameworkLabel, juce::SystemStats::getJUCEVersion().toRawUTF8(), smallFont, palette::textDim);
    addAndMakeVisible (frameworkLabel);

    // An opaque component promises to cover all its pixels, because JUCE then skips painting what
    // lies behind it. The fillAll in paint keeps that promise.
    setOpaque (true);
}

SettingsPanel::~SettingsPanel() = default;

juce::String SettingsPanel::versionText()
{
    // The left operand has to be a juce::String, as two character literals cannot be joined with a
    // plus.
    return juce::String ("Zelvane ") + JucePlugin_VersionString;
}

void SettingsPanel::setDisplayScale (float scale)
{
    // Each button is set explicitly because the radio group only clears the others when one turns
    // on. A scale such as 1.1 matches no entry, and all four end up off.
    for (size_t i = 0; i < scaleButtons.size(); ++i)
        scaleButtons[i].setToggleState (juce::approximatelyEqual (scale, scaleTable[i]), juce::dontSendNotification);
}

void SettingsPanel::setTooltipsShown (bool on)
{
    // Whichever button turns on also clears the other through the radio group, so the two calls
    // agree in either order.
    tooltipsOnButton.setToggleState (on, juce::dontSendNotification);
    tooltipsOffButton.setToggleState (! on, juce::dontSendNotification);
}

void SettingsPanel::resized()
{
    // Every removeFromTop below shortens this rectangle, so the order of the statements is the
    // order of the sections on screen.
    auto content = getLocalBounds().reduced (contentInset);

    auto headerRow = content.removeFromTop (headerRowHeight);
    closeButton.setBounds (headerRow.removeFromRight (closeButtonSize));
    // A 22 px title in the 44 px row leaves 11 px above and below, in line with the middle of the
    // close button.
    titleLabel.setBounds (headerRow.withSizeKeepingCentre (headerRow.getWidth(), juce::jmin (titleHeight, headerRow.getHeight())));
    content.removeFromTop (sectionGap);

    // Heading, gap, the section's band of the given height; then the gap to the next section.
    const auto section = [&content] (juce::Label& heading, int bandHeight)
    {
        heading.setBounds (content.removeFromTop (headingHeight));
        content.removeFromTop (headingGap);
        const auto band = content.removeFromTop (bandHeight);
        content.removeFromTop (sectionGap);
        return band;
    };

    // Two rows of 44 and the gap of 8 make a 96 px band.
    auto display = section (displayHeading, 2 * rowHeight + rowGap);
    // layOutRow reaches its buttons through pointers, while scaleButtons holds the objects
    // themselves, so this array only lends their addresses.
    std::array<juce::Component*, 4> scaleRow { &scaleButtons[0], &scaleButtons[1], &scaleButtons[2], &scaleButtons[3] };
    layOutRow (display.removeFromTop (rowHeight), scaleRow);
    display.removeFromTop (rowGap);
    std::array<juce::Component*, 2> tooltipsRow { &tooltipsOnButton, &tooltipsOffButton };
    layOutRow (display.removeFromTop (rowHeight), tooltipsRow);

    revealButton.setBounds (section (presetsHeading, rowHeight));

    // The last section is placed by hand: it has two text lines instead of one band and needs no
    // gap after it.
    aboutHeading.setBounds (content.removeFromTop (headingHeight));
    content.removeFromTop (headingGap);
    versionLabel.setBounds (content.removeFromTop (aboutLineHeight));
    frameworkLabel.setBounds (content.removeFromTop (aboutLineHeight));
}

void SettingsPanel::paint (juce::Graphics& g)
{
    // The fill comes first, since the strip on the left edge and the line on the right are drawn
    // over it.
    g.fillAll (palette::well);
    g.setColour (palette::blue);
    g.fillRect (0, 0, accentStripWidth, getHeight());
    g.setColour (palette::line);
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
}
} // namespace zelvane::ui::widgets
