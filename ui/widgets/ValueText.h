#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <optional>

namespace zelvane::ui::widgets
{

/** Turns a parameter's real value (plain units: dB, Hz, seconds, 0..1, choice index) into its
    display text. An empty function means the control's own default text. */
using ValueFormatter = std::function<juce::String (double)>;

/** Display text of a parameter value by its identifier, or an empty text for identifiers
    without a rule (choices, switches, slot sources, destinations and curves). Message thread. */
juce::String formatParameterValue (const juce::String& parameterId, double value);

// The unit formatters. Negative values are written with the minus sign U+2212.
juce::String formatDecibels (double decibels);        // "−∞ dB" at or below −90, else 1 decimal
juce::String formatTime (double seconds);             // "300 ms" below 1 s, else "1.50 s"
juce::String formatPercent (double unit);             // 0..1 as "35%"
juce::String formatSignedPercent (double unit);       // −1..1 as "−35%", no plus sign
juce::String formatFrequency (double hertz);          // "440 Hz", "1.00 kHz"
juce::String formatCents (double cents);              // "12.5 ¢"
juce::String formatDegrees (double degrees);          // "90°", "−45.5°"

/** Label of the LFO tempo-sync division picked by a normalised rate (clamped to 0..1). */
const char* syncDivisionLabel (float normalisedRate);

/** Reads a typed value ("2.5 kHz", "250 ms", "−12 dB", "35%", "2.5k") and clamps it to the
    range. Nothing for empty text, a bare sign or unit, text without a number, or anything that
    would not be a finite number. */
std::optional<double> parseTypedValue (const juce::String& text, double minimum, double maximum);

} // namespace zelvane::ui::widgets
