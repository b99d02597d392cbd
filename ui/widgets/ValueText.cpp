/*
 * Converts values both ways between plain numbers and the text shown to the user.
 * formatParameterValue looks up the unit of a parameter id and hands the value to the writer for
 * that unit; an empty result tells the caller to use another text. parseTypedValue reads typed
 * text back, including the typographic minus and several of the unit endings that the formatters
 * write, and returns a number within the given limits or nothing. syncDivisionLabel names the
 * tempo division of a normalised rate.
 */
#include "ui/widgets/ValueText.h"

#include "dsp/Lfo.h"
#include "processor/ParameterTable.h"

#include <cmath>

namespace zelvane::ui::widgets
{
namespace
{
// Every sign a formatter writes itself is the typographic minus, never a hyphen.
const juce::String minusSign = juce::String::charToString (static_cast<juce::juce_wchar> (0x2212));
const juce::String centSign = juce::String::charToString (static_cast<juce::juce_wchar> (0x00A2));
const juce::String degreeSign = juce::String::charToString (static_cast<juce::juce_wchar> (0x00B0));

constexpr double silenceFloorDb = -90.0;

juce::String fixed (double value, int decimals) { return juce::String (value, decimals); }
juce::String plain (double value)               { return juce::String (value); }
juce::String whole (double value)               { return juce::String (juce::roundToInt (value)); }

// Sign written by hand, magnitude by the given writer.
template <typename Writer>
juce::String signedText (double value, Writer&& write, const char* suffix, const juce::String& positivePrefix = {})
{
    // The writer gets the magnitude of a negative value, so it writes no hyphen of its own. The
    // positive prefix also goes before zero: 0 with "+" gives "+0.0 dB".
    if (value < 0.0)
        return minusSign + write (-value) + suffix;

    return positivePrefix + write (value) + suffix;
}

juce::String oneDecimal (double value) { return fixed (value, 1); }

} // namespace

//==============================================================================
juce::String formatDecibels (double decibels)
{
    // Values at or below the floor read as minus infinity: -90 gives the infinity sign, -89.9 is
    // still written as a number.
    if (decibels <= silenceFloorDb)
        return minusSign + juce::String::charToString (static_cast<juce::juce_wchar> (0x221E)) + " dB";

    return signedText (decibels, oneDecimal, " dB");
}

juce::String formatTime (double seconds)
{
    if (seconds < 1.0)
        return whole (seconds * 1000.0) + " ms";

    return fixed (seconds, 2) + " s";
}

juce::String formatPercent (double unit)
{
    return whole (unit * 100.0) + "%";
}

juce::String formatSignedPercent (double unit)
{
    // Rounding comes before the sign test, so -0.004 becomes a plain "0%" and not a zero with a
    // minus.
    const int percent = juce::roundToInt (unit * 100.0);

    if (percent < 0)
        return minusSign + juce::String (-percent) + "%";

    return juce::String (percent) + "%";
}

juce::String formatFrequency (double hertz)
{
    if (std::abs (hertz) < 1000.0)
        return whole (hertz) + " Hz";

    return fixed (hertz / 1000.0, 2) + " kHz";
}

juce::String formatCents (double cents)
{
    return signedText (cents, oneDecimal, "") + " " + centSign;
}

juce::String formatDegrees (double degrees)
{
    return signedText (degrees, plain, "") + degreeSign;
}

//==============================================================================
juce::String formatParameterValue (const juce::String& id, double value)
{
    const auto* row = params::findParameter (id);
    if (row == nullptr)
        return {};

    // A unit without a text of its own ends at the empty return, the same answer as an unknown id.
    switch (row->unit)
    {
        case params::Unit::decibels:       return formatDecibels (value);
        case params::Unit::decibelOffset:  return signedText (value, oneDecimal, " dB", "+");
        case params::Unit::hertz:          return formatFrequency (value);
        case params::Unit::rateHertz:      return fixed (value, 2) + " Hz";
        case params::Unit::hertzOffset:    return signedText (value, oneDecimal, " Hz");
        case params::Unit::cents:          return formatCents (value);
        case params::Unit::degrees:        return formatDegrees (value);
        case params::Unit::seconds:        return formatTime (value);
        case params::Unit::fraction:       return formatPercent (value);
        case params::Unit::signedFraction: return formatSignedPercent (value);
        case params::Unit::plainFraction:  return fixed (value, 2);
        case params::Unit::beatsPerMinute: return plain (value);
        case params::Unit::none:           break;
    }

    // Choices and switches have no text of their own here: their controls show the choice name.
    return {};
}

const char* syncDivisionLabel (float normalisedRate)
{
    // A non-finite rate counts as the slowest division. The engine picks its division length
    // from the same index, so the label always names what is heard.
    const float rate = std::isfinite (normalisedRate) ? normalisedRate : 0.0f;
    const auto index = juce::jlimit (0, static_cast<int> (dsp::lfoSyncDivisions.size()) - 1, dsp::syncDivisionIndex (rate));
    return dsp::lfoSyncDivisions[static_cast<size_t> (index)].label;
}

//==============================================================================
std::optional<double> parseTypedValue (const juce::String& text, double minimum, double maximum)
{
    // Text copied from a formatter can be typed back: the typographic minus becomes a hyphen,
    // which the number reader understands, and inner spaces go, so "−12.5 dB" becomes "-12.5db".
    auto rest = text.trim()
                    .toLowerCase()
                    .replace (minusSign, "-")
                    .removeCharacters (" \t\r\n");

    if (rest.isEmpty())
        return std::nullopt;

    struct Unit { const char* suffix; double scale; };
    // Order matters, as the first match ends the search: "khz" comes before "hz" and "ms" before
    // "s". With "s" first, "250ms" would read as 250 seconds instead of 0.25.
    static const Unit units[] { { "khz", 1000.0 }, { "hz", 1.0 }, { "ms", 0.001 }, { "secs", 1.0 },
                                { "sec", 1.0 }, { "s", 1.0 }, { "db", 1.0 }, { "cents", 1.0 } };

    double scale = 1.0;
    bool unitFound = false;

    for (const auto& unit : units)
    {
        if (rest.endsWith (unit.suffix))
        {
            rest = rest.dropLastCharacters (juce::String (unit.suffix).length());
            scale = unit.scale;
            unitFound = true;
            break;
        }
    }

    if (! unitFound && rest.endsWith (centSign))
        rest = rest.dropLastCharacters (1);

    bool percent = false;

    if (rest.endsWithChar ('%'))
    {
        rest = rest.dropLastCharacters (1);
        percent = true;
    }

    // A bare k multiplies the number: "2.5k" gives 2500. The k of "khz" is already gone at this
    // point.
    if (rest.endsWithChar ('k'))
    {
        rest = rest.dropLastCharacters (1);
        scale *= 1000.0;
    }

    // A unit or sign alone, such as "hz" or "-", leaves no number to read.
    if (rest.isEmpty() || rest == "+" || rest == "-")
        return std::nullopt;

    auto number = rest.getDoubleValue();

    // The reader gives 0 for text without a number; only a typed zero may read as zero.
    if (juce::exactlyEqual (number, 0.0) && ! rest.containsChar ('0'))
        return std::nullopt;

    number *= scale;

    // Percent is a fraction only where the range fits in -1..1: there "50%" gives 0.5, while for a
    // range of 0..100 it stays 50.
    if (percent && minimum >= -1.0 && maximum <= 1.0)
        number *= 0.01;

    // "inf", "nan" and overflowing exponents read as non-finite numbers: refuse them rather
    // than let one reach a parameter.
    if (! std::isfinite (number))
        return std::nullopt;

    // Limits apply after scaling: "30 kHz" with a maximum of 20000 gives 20000.
    if (number < minimum)
        number = minimum;
    if (number > maximum)
        number = maximum;

    // A limit that is not finite could have replaced the number just above, so the result is
    // tested again.
    if (! std::isfinite (number))
        return std::nullopt;

    return number;
}

} // namespace zelvane::ui::widgets
