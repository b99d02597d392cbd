#pragma once

#include <juce_graphics/juce_graphics.h>
#include <optional>

namespace zelvane::ui::widgets
{
/** Diameters of a knob's parts in logical pixels, before scaling to the component. */
struct KnobGeometry
{
    float box;    ///< side of the square knob area
    float face;   ///< diameter of the value arc and its track
    float inner;  ///< diameter of the inner disc
    float ring;   ///< diameter of the modulation ring
};

/** Where a knob's parts lie in a component of a given size. */
struct KnobLayout
{
    float side = 0.0f;                ///< side of the knob square, at the top
    float squareLeft = 0.0f;          ///< left edge of the square
    juce::Point<float> centre;        ///< centre of the square
    float face = 0.0f, inner = 0.0f, ring = 0.0f; ///< scaled diameters
    juce::Rectangle<int> captionRow;  ///< under the square, full width
    juce::Rectangle<int> valueRow;    ///< under the caption row
};

/** Lays a knob of this geometry out in a width x height component: the square is
    min(width, height, box), centred at the top, and the diameters scale with it. */
KnobLayout layoutKnob (const KnobGeometry& geometry, int width, int height);

/** Height of the caption and value rows in pixels. */
constexpr int knobTextRowHeight = 22;

/** Angle of a rotary proportion 0..1, in radians clockwise from twelve o'clock: 270 degrees
    from 1.25 pi through the top to 2.75 pi. */
float knobAngleFor (float proportion) noexcept;

/** A point at a radius and angle (clockwise from twelve o'clock) around a centre. */
juce::Point<float> pointAtAngle (juce::Point<float> centre, float radius, float angle) noexcept;

/** Everything a knob shows, gathered by the knob before it paints. */
struct KnobAppearance
{
    KnobGeometry geometry {};
    bool bipolar = false;
    bool hasRouting = false;
    bool hovered = false;
    bool pressed = false;
    bool ringDragging = false;
    bool learnArmed = false;
    bool dropHovering = false;
    bool flashing = false;
    bool enabled = true;
    bool focused = false;
    float pulsePhase = 0.0f;                ///< learn pulse, 0..1
    double modulationPosition = 0.0;        ///< live position dot, 0..1 (0.5 = none)
    std::optional<float> modulationAmount;  ///< routed slot amount -1..1 for the amount arc
    float valueProportion = 0.0f;           ///< the value as a rotary proportion 0..1
    juce::String caption;                   ///< drawn upper-cased; empty for none
    juce::String valueText;
    bool valueAtReference = false;          ///< dims the value text
};

/** Paints a knob completely into a width x height area. Message thread. */
void paintKnob (juce::Graphics& g, int width, int height, const KnobAppearance& knob);
} // namespace zelvane::ui::widgets
