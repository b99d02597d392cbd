/*
 * Draws a waveform button and supplies its texts, all chosen by the wave index given at
 * construction. The index picks the tooltip and title once, and on each paint it picks an outline
 * from a table of paths shared by all cells. That outline is copied, fitted to the cell's current
 * size and stroked over the control fill. The lit look comes from the button's toggle state, which
 * is set from outside.
 */
#include "ui/widgets/WaveCell.h"

#include "ui/Painters.h"
#include "ui/Palette.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace zelvane::ui::widgets
{
namespace
{
constexpr int numIcons = 9;
// The lines lie on half pixels so that, unscaled, a 1 px stroke along them stays inside the 9 px
// high box.
constexpr float top = 0.5f;      // the icon box's top line
constexpr float bottom = 8.5f;   // and its bottom line
constexpr float middle = 4.5f;
constexpr float cellMarginPx = 2.0f;
constexpr float iconStrokePx = 1.0f;

// Each call starts a new sub-path, so strokes added to one path are not joined. The list must hold
// at least one point, as the first is read before the loop.
void addPolyline (juce::Path& path, std::initializer_list<juce::Point<float>> points)
{
    auto point = points.begin();
    path.startNewSubPath (*point);

    for (++point; point != points.end(); ++point)
        path.lineTo (*point);
}

/** Height of the resonant saw's ramp at x, the line its ripples ride on. */
float sawRamp (float x) { return x / WaveCell::iconWidth * 8.0f + top; }

std::array<juce::Path, numIcons> buildIcons()
{
    using P = juce::Point<float>;
    std::array<juce::Path, numIcons> icons;

    addPolyline (icons[0], { P (0, top), P (28, bottom), P (28, top) });
    addPolyline (icons[1], { P (0, top), P (14, top), P (14, bottom), P (28, bottom) });
    addPolyline (icons[2], { P (0, bottom), P (7, bottom), P (7, top), P (14, top), P (14, bottom), P (28, bottom) });
    addPolyline (icons[3], { P (0, bottom), P (4, bottom), P (4, top), P (10, top), P (10, bottom),
                             P (18, bottom), P (18, top), P (24, top), P (24, bottom), P (28, bottom) });

    auto& halfSine = icons[4];
    halfSine.startNewSubPath (0, bottom);
    halfSine.lineTo (4, bottom);
    halfSine.cubicTo (8, bottom, 8, top, 14, top);
    halfSine.cubicTo (20, top, 20, bottom, 24, bottom);
    halfSine.lineTo (28, bottom);

    // The resonant shapes: their outline, then small ripples as separate strokes.
    addPolyline (icons[5], { P (0, top), P (28, bottom) });
    // Each ripple leaves the ramp at x, dips to the ramp's height at x + 4 and returns to its
    // starting height. For k = 0 that is y 0.5, about 1.64, then 0.5; the last ripple ends at x
    // 28.
    for (int k = 0; k < 7; ++k)
    {
        const auto x = 4.0f * (float) k;
        addPolyline (icons[5], { P (x, sawRamp (x)), P (x + 2, sawRamp (x + 4)), P (x + 4, sawRamp (x)) });
    }

    addPolyline (icons[6], { P (0, bottom), P (14, top), P (28, bottom) });
    // The ripples start and end on the middle line, and their tips touch the triangle's outline: k
    // = 0 reaches y 7.36 at x 2, and k = 3 reaches the peak, y 0.5 at x 14.
    for (int k = 0; k < 7; ++k)
    {
        const auto x = 4.0f * (float) k;
        addPolyline (icons[6], { P (x, middle), P (x + 2, std::abs (x + 2 - 14) / 14.0f * 8.0f + top), P (x + 4, middle) });
    }

    addPolyline (icons[7], { P (0, bottom), P (8, top), P (20, top), P (28, bottom) });
    // Six ripples shifted by 2 cover x 2 to 26, leaving equal gaps at both ends; their tips stop 1
    // below the top line.
    for (int k = 0; k < 6; ++k)
    {
        const auto x = 4.0f * (float) k + 2.0f;
        addPolyline (icons[7], { P (x, middle), P (x + 2, 1.5f), P (x + 4, middle) });
    }

    addPolyline (icons[8], { P (0, top), P (10, top), P (10, bottom), P (28, bottom) });
    return icons;
}
} // namespace

WaveCell::WaveCell (int waveIndex)
    : juce::Button ({}),
      wave (waveIndex)
{
    // Toggleable for its look and for accessibility, but a click does not light it: the card
    // lights the cell of the parameter's value.
    setToggleable (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSize (size, size);
    setTooltip (describeWave (wave));
    // Screen readers get the wave's name: the description up to its dash.
    setTitle (describeWave (wave).upToFirstOccurrenceOf (juce::String::fromUTF8 (" \xe2\x80\x94"), false, false));
}

// Keep the space and dash in each text, since the constructor cuts the title there; without them
// the title would be the whole text. The space after the escape also stops a following letter such
// as "b" from being read as another hex digit.
juce::String WaveCell::describeWave (int waveIndex)
{
    // The dash is U+2014.
    switch (waveIndex)
    {
        case 0: return juce::String::fromUTF8 ("Sawtooth \xe2\x80\x94 bright, classic");
        case 1: return juce::String::fromUTF8 ("Square \xe2\x80\x94 hollow, woody");
        case 2: return juce::String::fromUTF8 ("Pulse \xe2\x80\x94 narrow, nasal");
        case 3: return juce::String::fromUTF8 ("Short pulse \xe2\x80\x94 thin, buzzy");
        case 4: return juce::String::fromUTF8 ("Half sine \xe2\x80\x94 soft, dark");
        case 5: return juce::String::fromUTF8 ("Resonant saw \xe2\x80\x94 vocal, formant-y");
        case 6: return juce::String::fromUTF8 ("Resonant triangle \xe2\x80\x94 chimey, glassy");
        case 7: return juce::String::fromUTF8 ("Resonant trapezoid \xe2\x80\x94 hollow formant");
        case 8: return juce::String::fromUTF8 ("Pulse-width modulation \xe2\x80\x94 band-limited rect, duty via PW knob");
        default: return {};
    }
}

const juce::Path& WaveCell::iconPath (int waveIndex)
{
    static const auto icons = buildIcons();
    return icons[(size_t) (juce::isPositiveAndBelow (waveIndex, numIcons) ? waveIndex : 0)];
}

// For a 44 x 44 cell 40 x 40 remains inside the margins, the width limits the scale to 40 / 28 =
// 1.43, and the offsets are 2 and about 15.6.
juce::AffineTransform WaveCell::iconTransform (int width, int height) noexcept
{
    // Clamped at 0 so that a cell narrower than its two margins shrinks the icon to nothing
    // instead of mirroring it with a negative scale.
    const auto w = juce::jmax ((float) width - 2.0f * cellMarginPx, 0.0f);
    const auto h = juce::jmax ((float) height - 2.0f * cellMarginPx, 0.0f);
    const auto scale = juce::jmin (h / iconHeight, w / iconWidth);
    const auto offsetX = w * 0.5f + cellMarginPx - iconWidth * 0.5f * scale;
    const auto offsetY = h * 0.5f + cellMarginPx - iconHeight * 0.5f * scale;
    return juce::AffineTransform::scale (scale).translated (offsetX, offsetY);
}

void WaveCell::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = getToggleState();
    const auto enabled = isEnabled();
    paintControlFill (g, getLocalBounds().toFloat(), highlighted, down, on, hasKeyboardFocus (false), enabled);

    auto colour = (on || highlighted) ? palette::textBright : palette::text;
    if (! enabled)
        colour = palette::textDisabled;

    // A copy, because the transform below would otherwise alter the path that all cells share.
    auto icon = iconPath (wave);
    icon.applyTransform (iconTransform (getWidth(), getHeight()));

    g.setColour (colour);
    g.strokePath (icon, juce::PathStrokeType (iconStrokePx, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace zelvane::ui::widgets
