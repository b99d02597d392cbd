/*
 * Turns a KnobAppearance into pixels. layoutKnob fits the knob square and its two text rows into
 * the component, knobAngleFor turns a proportion into an angle and pointAtAngle turns an angle
 * into a position; paintKnob draws from their results. Nothing is kept between calls. The drawing
 * blocks run from back to front, so their order decides what covers what: highlight, modulation
 * ring, value arc, inner disc with its pointer, focus frame, text, and last the veil of a disabled
 * knob.
 */
#include "ui/widgets/KnobPainter.h"

#include "ui/Palette.h"
#include "ui/TextStyle.h"

#include <cmath>

namespace zelvane::ui::widgets
{
namespace
{
constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.75f;
// Twelve o'clock, written as a full turn because the sweep passes through it there: 1.25 pi plus
// half of 1.5 pi is 2 pi, so a proportion of 0.5 points straight up.
constexpr float topAngle = juce::MathConstants<float>::twoPi;
constexpr float sweep = juce::MathConstants<float>::pi * 1.5f;
constexpr float captionMinimumHorizontalScale = 0.9f;

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    // Butt ends stop the stroke at the two angles; round ones would reach past them and make a
    // short arc look longer than its value.
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace

KnobLayout layoutKnob (const KnobGeometry& geometry, int width, int height)
{
    KnobLayout l;
    const auto w = (float) width;
    const auto h = (float) height;
    l.side = juce::jmax (0.0f, juce::jmin (w, h, geometry.box));
    // A box of zero or less gives a scale of 0 instead of a division by zero. A 64 px box squeezed
    // to a side of 48 px gives 0.75, so a 52 px face becomes 39 px.
    const auto scale = geometry.box > 0.0f ? l.side / geometry.box : 0.0f;
    l.ring = geometry.ring * scale;
    l.face = geometry.face * scale;
    l.inner = geometry.inner * scale;
    l.squareLeft = (w - l.side) * 0.5f;
    l.centre = { l.squareLeft + l.side * 0.5f, l.side * 0.5f };

    const auto captionTop = (int) l.side;
    // The caption is served first and the value row gets the rest. With a 56 px square in a height
    // of 80 px the caption takes 22 px and the value row 2 px; lower still, the heights stop at 0.
    const auto captionHeight = juce::jmax (0, juce::jmin (knobTextRowHeight, height - captionTop));
    l.captionRow = { 0, captionTop, width, captionHeight };
    const auto valueTop = captionTop + captionHeight;
    l.valueRow = { 0, valueTop, width, juce::jmax (0, juce::jmin (knobTextRowHeight, height - valueTop)) };
    return l;
}

float knobAngleFor (float proportion) noexcept
{
    return startAngle + sweep * juce::jlimit (0.0f, 1.0f, proportion);
}

juce::Point<float> pointAtAngle (juce::Point<float> centre, float radius, float angle) noexcept
{
    // Screen y grows downwards, hence the minus: 2 pi lands straight above the centre, 2.5 pi
    // straight to its right.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

void paintKnob (juce::Graphics& g, int width, int height, const KnobAppearance& k)
{
    const auto l = layoutKnob (k.geometry, width, height);
    const auto centre = l.centre;
    const auto theta = knobAngleFor (k.valueProportion);

    // Highlight.
    if (k.hovered || k.pressed || k.dropHovering || k.flashing)
    {
        const auto d = juce::jmax (l.side - 4.0f, 0.0f);
        const juce::Rectangle<float> disc (l.squareLeft + 2.0f, 2.0f, d, d);
        const auto accented = k.dropHovering || k.flashing;
        g.setColour (accented ? palette::accentTint : palette::hoverTint);
        g.fillEllipse (disc);
        g.setColour (accented ? palette::blue : palette::line.withAlpha ((juce::uint8) 0xa6));
        g.drawEllipse (disc, accented ? 1.5f : 1.0f);
    }

    // Modulation ring.
    if (k.hasRouting || k.dropHovering)
    {
        g.setColour (k.dropHovering ? palette::blue : palette::blue.withAlpha ((juce::uint8) 0x73));
        g.drawEllipse (juce::Rectangle<float> (l.ring, l.ring).withCentre (centre), k.dropHovering ? 1.5f : 1.0f);
    }

    if (k.hasRouting && k.modulationAmount.has_value())
    {
        // An amount of 0 sits at the top and the arc grows from there to either side: 0.5 gives
        // 2.375 pi, a quarter of the sweep clockwise, and -0.5 the same anticlockwise.
        const auto amount = juce::jlimit (-1.0f, 1.0f, *k.modulationAmount);
        const auto phi = startAngle + sweep * (amount + 1.0f) * 0.5f;
        g.setColour (k.ringDragging ? palette::blue : palette::blue.withAlpha ((juce::uint8) 0xb8));
        strokeArc (g, centre, l.ring * 0.5f, juce::jmin (phi, topAngle), juce::jmax (phi, topAngle),
                   k.ringDragging ? 2.25f : 1.75f);
    }

    if (k.hasRouting)
    {
        const auto psi = startAngle + sweep * (float) k.modulationPosition;
        g.setColour (palette::blue);
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (pointAtAngle (centre, l.ring * 0.5f, psi)));
    }

    // Track and value arc.
    g.setColour (palette::line);
    strokeArc (g, centre, l.face * 0.5f, startAngle, endAngle, 1.5f);

    // The first match wins, so a disabled knob keeps its faded arc even while hovered or pressed.
    auto arcColour = palette::accent;
    if (! k.enabled)
        arcColour = palette::accent.withAlpha ((juce::uint8) 0x80);
    else if (k.pressed)
        arcColour = palette::pink;
    else if (k.hovered)
        arcColour = palette::accent.brighter (0.1f);

    if (k.learnArmed)
    {
        // The pulse scales the colour's own alpha between half and full: phase 0.25 gives full,
        // 0.75 half. A faded, disabled arc therefore pulses below its faded level.
        const auto wave = 0.5f + 0.5f * std::sin (juce::MathConstants<float>::twoPi * k.pulsePhase);
        const auto alpha = (float) arcColour.getAlpha() * (0.5f + 0.5f * wave);
        arcColour = arcColour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (alpha)));
    }

    // A bipolar arc starts at the top instead of the left end. Ordering the two angles keeps its
    // start below its end when the value lies left of the top.
    g.setColour (arcColour);
    if (k.bipolar)
        strokeArc (g, centre, l.face * 0.5f, juce::jmin (theta, topAngle), juce::jmax (theta, topAngle), 1.5f);
    else
        strokeArc (g, centre, l.face * 0.5f, startAngle, theta, 1.5f);

    // Inner disc.
    const auto innerDisc = juce::Rectangle<float> (l.inner, l.inner).withCentre (centre);
    g.setColour (k.hovered || k.pressed ? palette::surface.brighter (0.08f) : palette::surface);
    g.fillEllipse (innerDisc);
    g.setColour (palette::line);
    g.drawEllipse (innerDisc, 0.5f);

    if (k.bipolar)
    {
        g.setColour (palette::textDim);
        g.fillRoundedRectangle (centre.x - 1.0f, centre.y - l.face * 0.5f, 2.0f, 5.0f, 1.0f);
    }

    // Pointer.
    const auto pointerWidth = k.bipolar ? 3.0f : 5.0f;
    const auto pointerHeight = k.bipolar ? 6.0f : 5.0f;
    // Pulled in by half the pointer's height from the disc's edge. Only the centre follows the
    // angle; the rectangle itself is not rotated.
    const auto pointerCentre = pointAtAngle (centre, l.inner * 0.5f - pointerHeight * 0.5f, theta);
    g.setColour (palette::textBright);
    g.fillRoundedRectangle (juce::Rectangle<float> (pointerWidth, pointerHeight).withCentre (pointerCentre), 1.0f);

    if (k.focused)
    {
        g.setColour (palette::accentBright);
        g.drawRoundedRectangle (l.squareLeft - 2.0f, -2.0f, l.side + 4.0f, l.side + 4.0f, 4.0f, 2.0f);
    }

    if (k.caption.isNotEmpty())
    {
        g.setFont (fontForStyle (TextStyle::label));
        g.setColour (palette::text);
        // A caption a few pixels too wide for a small knob ("VOLUME" on 52 px) is narrowed
        // slightly rather than cut; a much longer one still ends in an ellipsis.
        g.drawFittedText (k.caption.toUpperCase(), l.captionRow, juce::Justification::centred, 1,
                          captionMinimumHorizontalScale);
    }

    g.setFont (fontForStyle (TextStyle::value));
    g.setColour (k.valueAtReference ? palette::textDim : palette::textBright);
    g.drawText (k.valueText, l.valueRow, juce::Justification::centred, true);

    if (! k.enabled)
    {
        g.setColour (palette::disabledVeil);
        g.fillRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), 2.0f);
    }
}
} // namespace zelvane::ui::widgets
