/*
 * Paints a signed amount as a bar growing left or right from the middle of a track, with an
 * optional percentage beside it. The setters bring their input into range and request a repaint,
 * so painting can use the stored values without checking them again.
 */
#include "ui/widgets/BipolarBar.h"

#include "ui/Palette.h"
#include "ui/TextStyle.h"

#include <cmath>

namespace zelvane::ui::widgets
{
namespace
{
constexpr float trackHeight = 8.0f;
constexpr float trackCorner = 1.0f;
constexpr float centreMarkHeight = 22.0f;
constexpr int textGap = 8;
constexpr int maxTextWidth = 88;

int roundHalfToEven (double x)
{
    const auto nearest = std::round (x);  // halves away from zero
    // Exact halves go to the even neighbour by rounding half the value and doubling it: 12.5 gives
    // 2 * round (6.25) = 12, and 13.5 gives 2 * round (6.75) = 14.
    if (juce::exactlyEqual (std::abs (x - std::trunc (x)), 0.5))
        return (int) (2.0 * std::round (x * 0.5));

    return (int) nearest;
}
} // namespace

BipolarBar::BipolarBar()
{
    setSize (defaultWidth, defaultHeight);
}

void BipolarBar::setValue (float newValue)
{
    // Finiteness is tested first because a NaN would pass through jlimit unchanged. Infinities
    // also become 0, not the nearest end.
    value = std::isfinite (newValue) ? juce::jlimit (-1.0f, 1.0f, newValue) : 0.0f;
    repaint();
}

void BipolarBar::setTrackWidth (int newTrackWidth)
{
    trackWidth = juce::jmax (0, newTrackWidth);
    repaint();
}

void BipolarBar::setShowValueText (bool shouldShow)
{
    showValueText = shouldShow;
    repaint();
}

juce::String BipolarBar::formatAmount (float amount)
{
    if (! std::isfinite (amount))
        return "0 %";

    const auto percent = roundHalfToEven ((double) juce::jlimit (-1.0f, 1.0f, amount) * 100.0);

    // Covers small amounts that round to zero, such as 0.004, which the signed format would print
    // as "+0 %".
    if (percent == 0)
        return "0 %";

    return juce::String::formatted ("%+d %%", percent);
}

void BipolarBar::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto t = juce::jmin (w, trackWidth);
    const auto trackY = ((float) h - trackHeight) * 0.5f;
    const auto centreX = (float) t * 0.5f;

    g.setColour (palette::line);
    g.fillRoundedRectangle ({ 0.0f, trackY, (float) t, trackHeight }, trackCorner);

    // Half the track stands for a full amount: on a 176 px track, -0.5 fills 44 px, from x = 44 to
    // the centre at 88.
    const auto fillWidth = std::abs (value) * (float) t * 0.5f;
    if (fillWidth > 0.0f)
    {
        const auto fillX = value >= 0.0f ? centreX : centreX - fillWidth;
        g.setColour (palette::accent);
        g.fillRoundedRectangle ({ fillX, trackY, fillWidth, trackHeight }, trackCorner);
    }

    g.setColour (palette::textDim);
    g.fillRect (juce::Rectangle<float> (centreX - 0.5f, (float) h * 0.5f - centreMarkHeight * 0.5f,
                                        1.0f, centreMarkHeight));

    if (! showValueText)
        return;

    // The gap shrinks when little room is left, so the text never starts beyond the right edge.
    // The default size gives 176 + 8 = 184 and a text width of 88.
    const auto textX = t + juce::jmin (w - t, textGap);
    const auto textWidth = juce::jlimit (0, maxTextWidth, w - textX);
    g.setColour (palette::textBright);
    g.setFont (fontForStyle (TextStyle::value));
    g.drawText (formatAmount (value), juce::Rectangle<int> (textX, 0, textWidth, h),
                juce::Justification::centredLeft, true);
}
} // namespace zelvane::ui::widgets
