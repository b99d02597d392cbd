/*
 * Draws the browser's filled, outlined and star buttons. Construction sets the accessible title
 * and the pointing-hand cursor; from then on paintButton works out the look afresh from the
 * button's size and its enabled, focus, hover, press and toggle states, so a change of state needs
 * only a repaint. The outlined and star buttons take their background from paintControlFill, while
 * the accent button fills and outlines itself.
 */
#include "ui/views/BrowserButtons.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/TextFit.h"
#include "ui/TextStyle.h"
#include "ui/views/BrowserText.h"

namespace zelvane::ui::views
{
namespace
{
constexpr float cornerRadius = 2.0f;

// A hairline button's text keeps this much room from each side of the outline, and is narrowed
// no further than this before it is shortened.
constexpr int hairTextInset = 4;
constexpr float hairTextMinimumHorizontalScale = 0.8f;

// Star corners, radii in pixels: ten corners alternating between the points and the inner notches.
constexpr int starCorners = 10;
constexpr float starOuterRadius = 10.0f;
constexpr float starInnerRadius = 4.0f;

// Uses only the size of the bounds, not their position. The half-pixel inset puts a 1 px line on
// whole pixels: a 96 px wide button gives a line centred from 0.5 to 95.5. The clamp to 0 keeps a
// button that has no size yet from giving a negative width.
juce::Rectangle<float> hairlineRect (juce::Rectangle<int> bounds)
{
    return { 0.5f, 0.5f, (float) juce::jmax (bounds.getWidth() - 1, 0), (float) juce::jmax (bounds.getHeight() - 1, 0) };
}

void preparePointingButton (juce::Button& button)
{
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}
} // namespace

//==============================================================================
AccentButton::AccentButton (const juce::String& buttonText) : juce::Button (buttonText)
{
    setButtonText (buttonText);
    setTitle (buttonText);
    preparePointingButton (*this);
}

void AccentButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto fill = palette::accent;

    // The framework reports a pressed button as highlighted too, so the press has to be tested
    // first or its darker fill would never show.
    if (down)
        fill = fill.darker (0.15f);
    else if (highlighted)
        fill = fill.brighter (0.05f);

    g.setColour (fill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);

    const auto focused = hasKeyboardFocus (false);
    g.setColour (focused ? palette::accentBright : palette::accent);
    g.drawRoundedRectangle (hairlineRect (getLocalBounds()), cornerRadius, focused ? 2.0f : 1.5f);

    drawInStyle (g, getButtonText().toUpperCase(), getLocalBounds(), TextStyle::section,
                    isEnabled() ? palette::background : palette::textDisabled, juce::Justification::centred);
}

//==============================================================================
HairBorderButton::HairBorderButton (const juce::String& buttonText) : juce::Button (buttonText)
{
    // Goes through setText so that the accessible title is set from the start. The component name
    // keeps this first text when setText changes the other two later.
    setText (buttonText);
    preparePointingButton (*this);
}

void HairBorderButton::setText (const juce::String& newText)
{
    setButtonText (newText);
    setTitle (newText);
    repaint();
}

void HairBorderButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    paintControlFill (g, getLocalBounds().toFloat(), highlighted, down, false, hasKeyboardFocus (false), isEnabled());

    const auto colour = ! isEnabled() ? palette::textDisabled : (highlighted ? palette::textBright : palette::text);
    const auto shown = fittedText();
    g.setFont (shown.font);
    g.setColour (colour);
    // The ellipsis flag is off because fittedText has already narrowed or shortened the line to
    // textWidth.
    g.drawText (shown.text, getLocalBounds(), juce::Justification::centred, false);
}

FittedLine HairBorderButton::fittedText() const
{
    return fitLine (getButtonText().toUpperCase(), fontForStyle (TextStyle::label), (float) textWidth(),
                    hairTextMinimumHorizontalScale);
}

int HairBorderButton::textWidth() const noexcept
{
    // A 96 px button leaves 88 px for text; below 8 px the clamp gives 0 instead of a negative
    // width.
    return juce::jmax (0, getWidth() - 2 * hairTextInset);
}

//==============================================================================
StarButton::StarButton() : juce::Button ("favourite")
{
    setTitle ("Favourite preset");
    // The toggle state has already flipped when onClick runs, so a handler sees the new state.
    setClickingTogglesState (true);
    preparePointingButton (*this);
}

void StarButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = getToggleState();
    paintControlFill (g, getLocalBounds().toFloat(), highlighted, down, on, hasKeyboardFocus (false), isEnabled());

    const auto colour = ! isEnabled() ? palette::textDisabled
                      : on            ? palette::accent
                      : highlighted   ? palette::textBright
                                      : palette::text;

    const auto centre = getLocalBounds().toFloat().getCentre();
    juce::Path star;

    for (int corner = 0; corner < starCorners; ++corner)
    {
        // Corner 0 points straight up (y grows downwards); each next one is 36 degrees clockwise.
        const auto angle = (0.2f * (float) corner - 0.5f) * juce::MathConstants<float>::pi;
        // Even corners are points and odd ones notches. In a 44 px square button, centred on (22,
        // 22), corner 0 lands at (22, 12) and corner 5, at 90 degrees, is the notch straight below
        // the centre at (22, 26).
        const auto radius = corner % 2 == 0 ? starOuterRadius : starInnerRadius;
        const juce::Point<float> point { centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) };

        if (corner == 0)
            star.startNewSubPath (point);
        else
            star.lineTo (point);
    }

    star.closeSubPath();
    g.setColour (colour);

    // The fill tells a favourite from a plain preset by shape as well as by colour.
    if (on)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (1.0f));
}
} // namespace zelvane::ui::views
