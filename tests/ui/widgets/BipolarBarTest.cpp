#include "ui/widgets/BipolarBar.h"

#include "ui/Palette.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
using zelvane::ui::widgets::BipolarBar;
namespace palette = zelvane::ui::palette;

bool sameColour (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    auto diff = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };
    return diff (actual.getRed(), expected.getRed()) <= tolerance
        && diff (actual.getGreen(), expected.getGreen()) <= tolerance
        && diff (actual.getBlue(), expected.getBlue()) <= tolerance;
}

/** The bar at its default size over the panel colour, as the matrix page shows it. */
juce::Image paintBar (float value)
{
    BipolarBar bar;
    bar.setValue (value);
    juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (palette::panel);
    bar.paintEntireComponent (g, false);
    return image;
}

/** Columns of the track's middle row painted in the accent colour, as [first, last]. */
std::pair<int, int> accentSpan (const juce::Image& image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        if (sameColour (image.getPixelAt (x, image.getHeight() / 2 - 2), palette::accent, 40))
        {
            if (first < 0)
                first = x;
            last = x;
        }
    return { first, last };
}
} // namespace

TEST (BipolarBar, AmountTextIsARoundedSignedPercentage)
{
    const struct { float amount; const char* text; } cases[] = {
        { 0.5f, "+50 %" },
        { -0.2f, "-20 %" },     // the ASCII hyphen, as the framework's number text writes it
        { 0.004f, "0 %" },
        { -0.004f, "0 %" },     // no "-0 %"
        { 0.125f, "+12 %" },    // halves to even
        { 0.375f, "+38 %" },
        { -0.125f, "-12 %" },
        { 1.0f, "+100 %" },
        { -3.0f, "-100 %" },    // clamped
        { std::numeric_limits<float>::quiet_NaN(), "0 %" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BipolarBar::formatAmount (c.amount), juce::String (c.text)) << c.amount;
}

TEST (BipolarBar, FillRunsFromTheCentreOfTheTrack)
{
    // Track 176 px from x 0, centre at 88: +0.5 fills 88..132, -0.2 fills 70.4..88.
    const struct { float value; int first, last; } cases[] = {
        { 0.5f, 88, 131 },
        { -0.2f, 70, 87 },
        { 1.0f, 88, 175 },
        { -1.0f, 0, 87 },
    };

    for (const auto& c : cases)
    {
        const auto [first, last] = accentSpan (paintBar (c.value));
        EXPECT_NEAR (first, c.first, 1) << c.value;
        EXPECT_NEAR (last, c.last, 1) << c.value;
    }

    // No fill at zero: the track, the centre mark, and text right of the track only.
    const auto image = paintBar (0.0f);
    EXPECT_EQ (accentSpan (image).first, -1);
    EXPECT_TRUE (sameColour (image.getPixelAt (40, 20), palette::line));
    // The 1 px centre mark sits on the pixel boundary at x 88, half over each neighbour.
    const auto halfMark = palette::panel.interpolatedWith (palette::textDim, 0.5f);
    EXPECT_TRUE (sameColour (image.getPixelAt (87, 12), halfMark, 12));
    EXPECT_TRUE (sameColour (image.getPixelAt (88, 12), halfMark, 12));
    EXPECT_TRUE (sameColour (image.getPixelAt (180, 22), palette::panel));
}

TEST (BipolarBar, ValuesAreClampedAndOddSizesPaint)
{
    BipolarBar bar;
    EXPECT_EQ (bar.getWidth(), 272);
    EXPECT_EQ (bar.getHeight(), 44);

    bar.setValue (1.5f);
    EXPECT_FLOAT_EQ (bar.getValue(), 1.0f);
    bar.setValue (std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ (bar.getValue(), 0.0f);
    bar.setTrackWidth (-5);
    EXPECT_EQ (bar.getTrackWidth(), 0);

    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (100, 44) })
    {
        bar.setTrackWidth (176);
        bar.setValue (-0.7f);
        bar.setSize (size.x, size.y);
        juce::Image image (juce::Image::ARGB, 300, 50, true);
        juce::Graphics g (image);
        bar.paintEntireComponent (g, false);
    }
}
