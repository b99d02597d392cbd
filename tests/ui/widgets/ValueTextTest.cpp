/*
 * Checks how parameter values become text and how typed text becomes a value again. One table
 * sends a parameter ID and a plain value through formatParameterValue, another sends typed text
 * and a range through parseTypedValue, and both tables write special characters in ASCII and pass
 * them through expected. Smaller tests call the unit formatters and syncDivisionLabel directly.
 * The last test walks the parameters of a real ZelvaneAudioProcessor, so a float parameter added
 * to the layout without a text rule fails here even when no table row names it.
 */
#include "ui/widgets/ValueText.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace zelvane::ui::widgets;

namespace
{
// Texts are written with ASCII stand-ins: '~' for the minus sign U+2212, "CENT" for the cent
// sign, "DEG" for the degree sign, "INF" for infinity.
juce::String expected (const char* text)
{
    // The replacements are case-sensitive, so the lower-case "-inf" and "12 cents" of the parse
    // table stay plain ASCII, while "~INF dB" becomes U+2212, U+221E and " dB".
    return juce::String (text)
        .replace ("~", juce::String::charToString (0x2212))
        .replace ("INF", juce::String::charToString (0x221E))
        .replace ("CENT", juce::String::charToString (0x00A2))
        .replace ("DEG", juce::String::charToString (0x00B0));
}

// One row of the format table: a parameter ID, a value in the parameter's own unit (not 0..1) and
// the text in the ASCII spelling above. An empty text means that the ID has no rule.
struct FormatCase
{
    const char* id;
    double value;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase; without it a failing row is printed as raw bytes.
void PrintTo (const FormatCase& c, std::ostream* os) { *os << c.id << " @ " << c.value; }
} // namespace

class FormatParameterValueTest : public testing::TestWithParam<FormatCase> {};

TEST_P (FormatParameterValueTest, GivesTheTextOfItsRule)
{
    const auto& c = GetParam();
    EXPECT_EQ (formatParameterValue (c.id, c.value), expected (c.text)) << c.id << " at " << c.value;
}

// The unit is chosen before rounding: 999.6 is below 1000 and gives "1000 Hz", and 0.9996 s gives
// "1000 ms". Decibels turn into minus infinity from -90 downwards, while -89.9 is still a number.
// A decibel value that rounds to zero keeps its minus (-0.04 gives "~0.0 dB"), but a signed
// percentage drops it (-0.004 gives "0%"). Only filterEnvAmount writes a plus here. IDs match by
// case, so "FilterCutoff" finds no rule.
INSTANTIATE_TEST_SUITE_P (Rules, FormatParameterValueTest, testing::Values (
    // decibels
    FormatCase { "subLevel", -90.0, "~INF dB" },
    FormatCase { "noiseLevel", -90.0, "~INF dB" },
    FormatCase { "subLevel", -120.0, "~INF dB" },
    FormatCase { "osc1Level", -0.04, "~0.0 dB" },
    FormatCase { "osc2Level", -12.5, "~12.5 dB" },
    FormatCase { "outputGain", 0.0, "0.0 dB" },
    FormatCase { "drive", 6.0, "6.0 dB" },
    FormatCase { "driveGain", -89.9, "~89.9 dB" },
    // frequency
    FormatCase { "filterCutoff", 440.0, "440 Hz" },
    FormatCase { "filterCutoff", 999.4, "999 Hz" },
    FormatCase { "filterCutoff", 999.6, "1000 Hz" },
    FormatCase { "filterCutoff", 1000.0, "1.00 kHz" },
    FormatCase { "filterCutoff", 20000.0, "20.00 kHz" },
    FormatCase { "lfo1Rate", 1.0, "1.00 Hz" },
    FormatCase { "lfo1Rate", 0.05, "0.05 Hz" },
    FormatCase { "lfoSyncBpm", 120.0, "120" },
    FormatCase { "lfoSyncBpm", 97.5, "97.5" },
    // signed texts
    FormatCase { "filterEnvAmount", 0.0, "+0.0 dB" },
    FormatCase { "filterEnvAmount", -12.0, "~12.0 dB" },
    FormatCase { "filterEnvAmount", 24.26, "+24.3 dB" },
    FormatCase { "osc2Detune", 12.5, "12.5 CENT" },
    FormatCase { "osc2Detune", -3.0, "~3.0 CENT" },
    FormatCase { "osc2DetuneHz", -1.5, "~1.5 Hz" },
    FormatCase { "osc2DetuneHz", 2.0, "2.0 Hz" },
    FormatCase { "osc2PhaseOffset", -90.0, "~90DEG" },
    FormatCase { "osc2PhaseOffset", 90.0, "90DEG" },
    FormatCase { "lfo1Phase", -45.5, "~45.5DEG" },
    // times
    FormatCase { "filterAttack", 0.005, "5 ms" },
    FormatCase { "ampDecay", 0.3, "300 ms" },
    FormatCase { "osc1DcwRelease", 0.9996, "1000 ms" },
    FormatCase { "osc2DcwAttack", 4.0, "4.00 s" },
    FormatCase { "glideTime", 1.5, "1.50 s" },
    FormatCase { "glideTime", 0.0, "0 ms" },
    // percentages
    FormatCase { "ampSustain", 1.0, "100%" },
    FormatCase { "filterSustain", 0.6, "60%" },
    FormatCase { "lfo1Depth", 0.35, "35%" },
    FormatCase { "subDcwDepth", 0.0, "0%" },
    FormatCase { "oscDrift", 0.125, "12%" },            // half goes to the even neighbour
    FormatCase { "osc1PulseWidth", 0.5, "50%" },
    FormatCase { "velToFilterEnv", 0.35, "35%" },
    FormatCase { "noiseRouting", 0.35, "35%" },
    FormatCase { "filterReso", 0.5, "0.50" },
    FormatCase { "mod2Amount", 0.35, "35%" },
    FormatCase { "mod2Amount", -0.35, "~35%" },
    FormatCase { "mod4Amount", 0.004, "0%" },
    FormatCase { "mod1Amount", -0.004, "0%" },
    // no rule
    FormatCase { "osc1Wave", 3.0, "" },
    FormatCase { "matrix1Curve", 1.0, "" },
    FormatCase { "mod1Source", 2.0, "" },
    FormatCase { "legato", 1.0, "" },
    FormatCase { "FilterCutoff", 440.0, "" }));

TEST (UnitFormatters, WriteTheirExamples)
{
    EXPECT_EQ (formatDecibels (-90.0), expected ("~INF dB"));
    EXPECT_EQ (formatDecibels (-12.5), expected ("~12.5 dB"));
    // Times go in as seconds; below one second the text is in whole milliseconds.
    EXPECT_EQ (formatTime (0.3), "300 ms");
    EXPECT_EQ (formatPercent (0.35), "35%");
    EXPECT_EQ (formatSignedPercent (0.0), "0%");
    EXPECT_EQ (formatSignedPercent (-0.35), expected ("~35%"));
    EXPECT_EQ (formatFrequency (440.0), "440 Hz");
    EXPECT_EQ (formatFrequency (-440.0), "-440 Hz");  // never given negative frequencies; plain text
    EXPECT_EQ (formatCents (12.5), expected ("12.5 CENT"));
    EXPECT_EQ (formatDegrees (-45.5), expected ("~45.5DEG"));
}

TEST (UnitFormatters, NeverWriteAHyphenForTheirOwnSign)
{
    for (double v : { -0.04, -1.0, -12.5, -89.0 })
    {
        EXPECT_FALSE (formatDecibels (v).containsChar ('-')) << v;
        EXPECT_FALSE (formatCents (v).containsChar ('-')) << v;
        EXPECT_FALSE (formatDegrees (v).containsChar ('-')) << v;
        // Percent formatters take fractions, so -12.5 goes in as -0.125.
        EXPECT_FALSE (formatSignedPercent (v / 100.0).containsChar ('-')) << v;
    }
}

// Ten labels leave nine steps between 0 and 1, so the index is the value times 9, rounded: 2/9
// gives index 2, "1/3", and 0.5 gives 4.5, which becomes index 5, "1/8".
TEST (SyncDivisionLabel, PicksTheNearestOfTenDivisions)
{
    EXPECT_STREQ (syncDivisionLabel (0.0f), "1/1");
    EXPECT_STREQ (syncDivisionLabel (1.0f), "1/32");
    EXPECT_STREQ (syncDivisionLabel (0.5f), "1/8");       // 4.5 rounds away from zero
    // Values outside 0..1 end at the first or last label instead of indexing past the list.
    EXPECT_STREQ (syncDivisionLabel (-3.0f), "1/1");
    EXPECT_STREQ (syncDivisionLabel (7.0f), "1/32");
    EXPECT_STREQ (syncDivisionLabel (1.0f / 9.0f), "1/2");
    EXPECT_STREQ (syncDivisionLabel (2.0f / 9.0f), "1/3");
    EXPECT_STREQ (syncDivisionLabel (3.0f / 9.0f), "1/4");
    EXPECT_STREQ (syncDivisionLabel (4.0f / 9.0f), "1/6");
    EXPECT_STREQ (syncDivisionLabel (6.0f / 9.0f), "1/12");
    EXPECT_STREQ (syncDivisionLabel (7.0f / 9.0f), "1/16");
    EXPECT_STREQ (syncDivisionLabel (8.0f / 9.0f), "1/24");
    // NaN passes through ordinary comparisons as false and has no defined conversion to an
    // integer, so it needs an answer of its own: the first label.
    EXPECT_STREQ (syncDivisionLabel (std::numeric_limits<float>::quiet_NaN()), "1/1");
}

//==============================================================================
namespace
{
// One row of the parse table: the typed text, the range in the parameter's own unit, and the value
// after scaling and clamping. A result of std::nullopt means that the text must be rejected, not
// clamped.
struct ParseCase
{
    const char* text;
    double minimum, maximum;
    std::optional<double> result;
};

// The quotes make the empty and blank texts visible in a failure message.
void PrintTo (const ParseCase& c, std::ostream* os) { *os << "\"" << c.text << "\" in " << c.minimum << ".." << c.maximum; }
} // namespace

class ParseTypedValueTest : public testing::TestWithParam<ParseCase> {};

TEST_P (ParseTypedValueTest, ReadsScalesAndClamps)
{
    const auto& c = GetParam();
    // Going through expected lets a row type the true minus sign as '~', so texts the formatters
    // write can be read back.
    const auto parsed = parseTypedValue (expected (c.text), c.minimum, c.maximum);

    // This has to be an ASSERT: it ends the test before an empty optional could be dereferenced
    // below.
    ASSERT_EQ (parsed.has_value(), c.result.has_value()) << c.text;

    if (c.result)
    {
        // Scaling by 100 or 1000 can leave a binary rounding error, hence a tolerance instead of
        // equality.
        EXPECT_NEAR (*parsed, *c.result, 1e-9) << c.text;
    }
}

// Scaling comes before clamping: "0.1 ms" is 0.0001 s and is raised to the minimum 0.001, and a
// bare "35" in 0..1 is cut to 1. A percent sign divides by 100 only where the range calls for it:
// "50 %" is 0.5 in -1..1, but in 0..24 it stays 50 and is cut to 24. Blanks inside a number are
// dropped, so "- 1 2" reads as -12. "1e308k" is finite until the factor 1000 makes it overflow, so
// finiteness matters after scaling too.
INSTANTIATE_TEST_SUITE_P (Texts, ParseTypedValueTest, testing::Values (
    ParseCase { "2.5 kHz", 20, 20000, 2500.0 },
    ParseCase { "2.5k", 20, 20000, 2500.0 },
    ParseCase { "2500", 20, 20000, 2500.0 },
    ParseCase { "2.5KHZ", 20, 20000, 2500.0 },
    ParseCase { "440 Hz", 20, 20000, 440.0 },
    ParseCase { "10", 20, 20000, 20.0 },
    ParseCase { "1e3", 20, 20000, 1000.0 },
    ParseCase { "99999", 20, 20000, 20000.0 },
    ParseCase { "35%", 0, 1, 0.35 },
    ParseCase { "35", 0, 1, 1.0 },
    ParseCase { "250 ms", 0.001, 4, 0.25 },
    ParseCase { "2 s", 0.001, 4, 2.0 },
    ParseCase { "1.5sec", 0.001, 4, 1.5 },
    ParseCase { "3 secs", 0.001, 4, 3.0 },
    ParseCase { "0.1 ms", 0.001, 4, 0.001 },
    ParseCase { "~12 dB", -60, 6, -12.0 },
    ParseCase { "-12", -60, 6, -12.0 },
    ParseCase { "  \t-12dB\n", -60, 6, -12.0 },
    ParseCase { "- 1 2", -60, 6, -12.0 },
    ParseCase { "50 %", 0, 24, 24.0 },
    ParseCase { "50 %", -1, 1, 0.5 },
    ParseCase { "~35%", -1, 1, -0.35 },
    ParseCase { "12 cents", -100, 100, 12.0 },
    ParseCase { "12 CENT", -100, 100, 12.0 },
    ParseCase { "~3.5CENT", -100, 100, -3.5 },
    ParseCase { "0", -60, 6, 0.0 },
    ParseCase { "0.0", -60, 6, 0.0 },
    ParseCase { "-0", -60, 6, 0.0 },
    ParseCase { "+3", -60, 6, 3.0 },
        ParseCase { "6louder", -60, 6, 6.0 },                // the reader ignores what follows a number
    // rejected
    ParseCase { "", 0, 1, std::nullopt },
    ParseCase { "   ", 0, 1, std::nullopt },
    ParseCase { "%", 0, 1, std::nullopt },
    ParseCase { "-", 0, 1, std::nullopt },
    ParseCase { "~", 0, 1, std::nullopt },
    ParseCase { "+", 0, 1, std::nullopt },
    ParseCase { "abc", 0, 1, std::nullopt },
    ParseCase { "kHz", 20, 20000, std::nullopt },
    ParseCase { "dB", -60, 6, std::nullopt },
    ParseCase { "k", 20, 20000, std::nullopt },
    ParseCase { ".", 0, 1, std::nullopt },
    ParseCase { "e", 0, 1, std::nullopt },
    // never non-finite
    ParseCase { "nan", 0, 1, std::nullopt },
    ParseCase { "NaN", -60, 6, std::nullopt },
    ParseCase { "inf", 0, 1, std::nullopt },
    ParseCase { "-inf", -60, 6, std::nullopt },
    ParseCase { "1e999", 0, 1, std::nullopt },
    ParseCase { "1e308k", 0, 1, std::nullopt }));

// Clamping alone cannot ensure a finite result: an infinite range lets infinity through, and NaN
// bounds compare false with everything. Returning no value also passes; only a non-finite one
// fails.
TEST (ParseTypedValue, NeverGivesANonFiniteValueForAnyRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    for (const char* text : { "1", "nan", "inf", "-inf", "1e999", "-1e999", "0" })
        for (auto range : { std::pair { 0.0, 1.0 }, std::pair { -inf, inf }, std::pair { nan, nan }, std::pair { nan, 1.0 } })
            if (auto value = parseTypedValue (text, range.first, range.second))
            {
                EXPECT_TRUE (std::isfinite (*value)) << text;
            }
}

//==============================================================================
#include "processor/ZelvaneAudioProcessor.h"

TEST (FormatParameterValue, EveryFloatOfTheLayoutHasARuleAndNoChoiceOrSwitchHasOne)
{
    ZelvaneAudioProcessor processor;
    int floats = 0;

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        // Ends the test before the null pointer would be used below.
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->getParameterID();
        const bool isFloat = dynamic_cast<juce::AudioParameterFloat*> (ranged) != nullptr;

        // The two ends, the default and the middle, as normalised values; convertFrom0to1 turns
        // them into the plain values that the rules expect.
        for (float normalised : { 0.0f, ranged->getDefaultValue(), 0.5f, 1.0f })
        {
            const auto text = formatParameterValue (id, ranged->convertFrom0to1 (normalised));
            // Works in both directions: a float without a rule fails, and so does a choice or
            // switch that gets a text.
            EXPECT_EQ (text.isNotEmpty(), isFloat) << id << " at " << normalised << ": " << text;
            EXPECT_FALSE (text.containsChar ('-')) << id << " writes its own sign: " << text;
        }

        floats += isFloat ? 1 : 0;
    }

    // Keeps the loop from passing on a layout with few or no floats; at least 41 are needed.
    EXPECT_GT (floats, 40);
}
