/*
 * Paints controls, panels, buttons and combo boxes into images and compares single pixels with the
 * palette. The ControlFill tests call the painter through paintControl, while the LookAndFeel
 * tests take snapshots of real components whose state has been set. Expected colours are stacked
 * with overlaidWith in the order the layers should be painted, so a painter that swaps two
 * translucent layers can fail as well as one that picks a wrong colour.
 */
#include "ui/LookAndFeel.h"
#include "ui/Painters.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

using namespace zelvane::ui;

namespace
{
// Both the painted area and the probe points derive from this size, which puts the middle probe at
// (30, 12).
constexpr int width = 60;
constexpr int height = 24;

// The defaults describe an idle, enabled control. Tests fill this by position, so the order of the
// flags matters: { false, false, true, false, true } means on and enabled.
struct ControlState
{
    bool hovered = false, pressed = false, on = false, focused = false, enabled = true;
};

juce::Image paintControl (const ControlState& s)
{
    // The image starts fully transparent, and the software type keeps JUCE's own renderer in use,
    // so results do not hang on the platform's native one.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    paintControlFill (g, { 0.0f, 0.0f, (float) width, (float) height }, s.hovered, s.pressed, s.on, s.focused, s.enabled);
    return image;
}

// Passes when each channel, alpha included, differs by no more than the tolerance, which absorbs
// rounding in the blending. On failure the result carries both colours as ARGB hex.
testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    auto diff = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };

    if (diff (actual.getRed(), expected.getRed()) <= tolerance && diff (actual.getGreen(), expected.getGreen()) <= tolerance
        && diff (actual.getBlue(), expected.getBlue()) <= tolerance && diff (actual.getAlpha(), expected.getAlpha()) <= tolerance)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", want " << expected.toDisplayString (true);
}

// The opaque base of a toggled control, over which the tests lay accentTint.
const juce::Colour toggledSurface { 0xFF2A3035u };

// Pixels away from the rounded corners: the middle, the left edge half-way down and the second
// row (inside the toggled band, below a 1 px outline).
juce::Colour middle (const juce::Image& image)   { return image.getPixelAt (width / 2, height / 2); }
juce::Colour leftEdge (const juce::Image& image) { return image.getPixelAt (0, height / 2); }
// Row 1 tells the toggled state apart: it shows the ink band when on and the plain surface when
// off.
juce::Colour bandRow (const juce::Image& image)  { return image.getPixelAt (width / 2, 1); }
} // namespace

TEST (ControlFill, OffEnabledIsTheSurfaceWithALineOutline)
{
    const auto image = paintControl ({});
    EXPECT_TRUE (near (middle (image), palette::surface));
    EXPECT_TRUE (near (leftEdge (image), palette::line));
    EXPECT_TRUE (near (bandRow (image), palette::surface));
}

TEST (ControlFill, OnBrightensTintsAndDrawsTheInkBand)
{
    const auto image = paintControl ({ false, false, true, false, true });
    const auto fill = toggledSurface.overlaidWith (palette::accentTint);

    EXPECT_TRUE (near (middle (image), fill));
    EXPECT_TRUE (near (bandRow (image), palette::accentInk));
    // The outline is translucent, with alpha 0x8C or 140 of 255, so the pixel is a blend with the
    // fill and cannot be compared with the accent colour itself.
    EXPECT_TRUE (near (leftEdge (image), fill.overlaidWith (palette::accent.withAlpha ((juce::uint8) 0x8C))));
}

TEST (ControlFill, HoverAndPressOverlayTheFill)
{
    EXPECT_TRUE (near (middle (paintControl ({ true, false, false, false, true })), palette::surface.overlaidWith (palette::hoverTint)));
    EXPECT_TRUE (near (middle (paintControl ({ false, true, false, false, true })), palette::surface.overlaidWith (palette::pressedTint)));
    EXPECT_TRUE (near (middle (paintControl ({ true, true, false, false, true })),
                       palette::surface.overlaidWith (palette::hoverTint).overlaidWith (palette::pressedTint)));
}

TEST (ControlFill, FocusDrawsATwoPixelBrightOutlineOverEveryState)
{
    // All four pairs of on and enabled are tried, so the outline must keep its full colour even on
    // a disabled control, where the veil covers the fill.
    for (bool on : { false, true })
        for (bool enabled : { true, false })
        {
            const auto image = paintControl ({ false, false, on, true, enabled });
            EXPECT_TRUE (near (leftEdge (image), palette::accentBright)) << on << enabled;
            // The second pixel column is half covered by the 2 px stroke.
            EXPECT_FALSE (near (image.getPixelAt (1, height / 2), middle (image), 8)) << on << enabled;
            // The stroke ends inside column 1, so column 2 must already match the middle.
            EXPECT_TRUE (near (image.getPixelAt (2, height / 2), middle (image))) << on << enabled;
        }

    // Focus changes the outline alone: the fill is the same as for an unfocused toggled control.
    const auto focusedOn = paintControl ({ false, false, true, true, true });
    EXPECT_TRUE (near (middle (focusedOn), toggledSurface.overlaidWith (palette::accentTint)));
}

TEST (ControlFill, DisabledIsVeiledWithAFaintOutline)
{
    const auto image = paintControl ({ false, false, false, false, false });
    const auto fill = palette::surface.overlaidWith (palette::disabledVeil);

    EXPECT_TRUE (near (middle (image), fill));
    // Here the line colour has alpha 0x47, 71 of 255, and lies over the veiled fill, not under the
    // veil.
    EXPECT_TRUE (near (leftEdge (image), fill.overlaidWith (palette::line.withAlpha ((juce::uint8) 0x47))));
}

TEST (Panel, FillsThePanelColourInsideALineOutline)
{
    juce::Image image (juce::Image::ARGB, 100, 50, true, juce::SoftwareImageType());
    {
        // The inner scope ends the Graphics before any pixel is read.
        juce::Graphics g (image);
        paintPanel (g, { 0, 0, 100, 50 });
    }

    EXPECT_TRUE (near (image.getPixelAt (50, 25), palette::panel));
    EXPECT_TRUE (near (image.getPixelAt (0, 25), palette::line));
    EXPECT_TRUE (near (image.getPixelAt (50, 49), palette::line));
    // The image was cleared when created, so alpha 0 shows that the panel never painted its
    // corner.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner stays clear";
}

TEST (LookAndFeelButtons, PaintTheControlFillForTheButtonsState)
{
    LookAndFeel lookAndFeel;
    // The empty text keeps glyphs away from the middle pixel, which is the one probed.
    juce::TextButton button ("");
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, width, height);

    auto snapshot = [&button] { return button.createComponentSnapshot (button.getLocalBounds(), false); };

    EXPECT_TRUE (near (middle (snapshot()), palette::surface));

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (near (middle (snapshot()), toggledSurface.overlaidWith (palette::accentTint)));

    button.setEnabled (false);
    // The button is still toggled here, so three layers are expected, with the veil on top.
    EXPECT_TRUE (near (middle (snapshot()), toggledSurface.overlaidWith (palette::accentTint).overlaidWith (palette::disabledVeil)));

    button.setLookAndFeel (nullptr);
}

TEST (LookAndFeelButtons, TextTakesTheStateColour)
{
    LookAndFeel lookAndFeel;
    juce::TextButton button ("MMMMM");
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 120, 40);

    // Text is lighter than every fill, so the brightest pixel is one fully inside a glyph.
    auto textColour = [&button]
    {
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), false);
        // Starts from a fill pixel left of the text. The search below stays at least 4 px from the
        // top and bottom and 10 px from the sides, so neither the outline nor the toggled band can
        // be taken for text.
        juce::Colour brightest = image.getPixelAt (4, 20);

        for (int y = 4; y < 36; ++y)
            for (int x = 10; x < 110; ++x)
                if (auto c = image.getPixelAt (x, y); c.getPerceivedBrightness() > brightest.getPerceivedBrightness())
                    brightest = c;

        return brightest;
    };

    // The tolerance is wider than the default 2 because even the brightest glyph pixel may be
    // slightly blended with the fill.
    EXPECT_TRUE (near (textColour(), palette::text, 6));

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (near (textColour(), palette::textBright, 6));

    button.setEnabled (false);
    EXPECT_TRUE (near (textColour(), palette::textDisabled, 6)) << "disabled wins over toggled";

    button.setLookAndFeel (nullptr);
}

TEST (LookAndFeelComboBoxes, PaintTheFillAndAChevronThatDimsWhenDisabled)
{
    LookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setBounds (0, 0, 120, height);

    auto brightestChevronPixel = [&box]
    {
        const auto image = box.createComponentSnapshot (box.getLocalBounds(), false);
        // The search covers a 12 by 12 px square, x 100 to 111 and y 6 to 17, near the right end
        // of the 120 px box.
        juce::Colour brightest = image.getPixelAt (100, 2);

        for (int y = 6; y < 18; ++y)
            for (int x = 100; x < 112; ++x)
                if (auto c = image.getPixelAt (x, y); c.getPerceivedBrightness() > brightest.getPerceivedBrightness())
                    brightest = c;

        return brightest;
    };

    EXPECT_TRUE (near (box.createComponentSnapshot (box.getLocalBounds(), false).getPixelAt (60, 3), palette::surface));

    const auto enabledChevron = brightestChevronPixel();
    // The two limits leave a gap: enabled must lie more than 0.05 above textDisabled, and disabled
    // less than 0.02 above it. A chevron that did not change could not pass both.
    EXPECT_GT (enabledChevron.getPerceivedBrightness(), palette::textDisabled.getPerceivedBrightness() + 0.05f);

    box.setEnabled (false);
    const auto disabledChevron = brightestChevronPixel();
    EXPECT_LT (disabledChevron.getPerceivedBrightness(), palette::textDisabled.getPerceivedBrightness() + 0.02f);
    // Dimmed must not mean gone, so something brighter than the surface has to remain.
    EXPECT_GT (disabledChevron.getPerceivedBrightness(), palette::surface.getPerceivedBrightness());

    box.setLookAndFeel (nullptr);
}
