/*
 * Paints the fill and outline shared by button-like controls, and the frame of a panel. Both
 * painters hold no state: what they draw follows from their arguments and the palette. A control
 * is built up in layers, an opaque base first, then translucent tints for its states, and the
 * outline last so that no tint covers it. Both outlines go through the same half-pixel inset.
 */
#include "ui/Painters.h"

#include "ui/Palette.h"

namespace zelvane::ui
{
namespace
{
constexpr float controlCornerRadius = 2.0f;
constexpr float panelCornerRadius = 4.0f;
constexpr float toggledBandHeight = 2.0f;
constexpr float focusOutlineWidth = 2.0f;
constexpr float outlineWidth = 1.0f;

// Lifts every channel towards white by the given amount: c -> 255 - (255 - c) / (1 + amount),
// truncated, alpha kept. Spelled out so the result does not depend on float rounding inside
// the framework.
juce::Colour liftedTowardsWhite (juce::Colour colour, double amount)
{
    auto lift = [amount] (juce::uint8 channel)
    {
        // With amount 0.08 a channel of 26 becomes 255 - 229 / 1.08 = 42.96, truncated to 42. For
        // amounts of zero or more the result stays within 0 to 255, so the cast cannot overflow.
        return static_cast<juce::uint8> (255.0 - (255.0 - channel) / (1.0 + amount));
    };

    return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()),
                         colour.getAlpha());
}

// Outlines are stroked on the half-pixel inside the bounds so a 1 px line covers whole pixels.
juce::Rectangle<float> outlineRect (juce::Rectangle<float> bounds)
{
    // A width of 96 at x = 0 gives edges at 0.5 and 95.5. Bounds under one pixel get size zero,
    // not a negative one.
    return { bounds.getX() + 0.5f, bounds.getY() + 0.5f,
             juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f) };
}
} // namespace

void paintControlFill (juce::Graphics& g, juce::Rectangle<float> bounds,
                       bool hovered, bool pressed, bool on, bool focused, bool enabled)
{
    constexpr double toggledLift = 0.08;

    g.setColour (on ? liftedTowardsWhite (palette::surface, toggledLift) : palette::surface);
    g.fillRoundedRectangle (bounds, controlCornerRadius);

    if (on)
    {
        // The band comes before the hover, pressed and disabled layers, so these tint it along
        // with the rest.
        g.setColour (palette::accentTint);
        g.fillRoundedRectangle (bounds, controlCornerRadius);
        g.setColour (palette::accentInk);
        g.fillRect (bounds.withHeight (toggledBandHeight));
    }

    if (hovered)
    {
        g.setColour (palette::hoverTint);
        g.fillRoundedRectangle (bounds, controlCornerRadius);
    }

    if (pressed)
    {
        g.setColour (palette::pressedTint);
        g.fillRoundedRectangle (bounds, controlCornerRadius);
    }

    if (! enabled)
    {
        g.setColour (palette::disabledVeil);
        g.fillRoundedRectangle (bounds, controlCornerRadius);
    }

    const auto outline = outlineRect (bounds);

    if (focused)
    {
        g.setColour (palette::accentBright);
        g.drawRoundedRectangle (outline, controlCornerRadius, focusOutlineWidth);
        return;
    }

    constexpr juce::uint8 toggledOutlineAlpha = 0x8C;
    constexpr juce::uint8 disabledOutlineAlpha = 0x47;

    // The veil is already painted and does not dim the outline, so a disabled control fades its
    // line by alpha instead. Disabled is tested before on: a control that is both gets the grey
    // line, not the accent.
    if (! enabled)
        g.setColour (palette::line.withAlpha (disabledOutlineAlpha));
    else if (on)
        g.setColour (palette::accent.withAlpha (toggledOutlineAlpha));
    else
        g.setColour (palette::line);

    g.drawRoundedRectangle (outline, controlCornerRadius, outlineWidth);
}

void paintPanel (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const auto area = bounds.toFloat();

    g.setColour (palette::panel);
    g.fillRoundedRectangle (area, panelCornerRadius);
    g.setColour (palette::line);
    g.drawRoundedRectangle (outlineRect (area), panelCornerRadius, outlineWidth);
}

} // namespace zelvane::ui
