/*
 * Pins the parameter list of the processor to a second copy written out by hand. Small builders
 * make the expected rows, expectedLayout puts them in order, and the main test walks that list and
 * the live parameters side by side by index. Further tests cover the skew of the log ranges, the
 * control positions and texts of some defaults, and the agreement of two processors. The last two
 * check the parameter table itself: which modulation destination each row answers to, and that the
 * identifiers built for modulation slots exist.
 */
#include "processor/ParameterLayout.h"
#include "processor/ParameterTable.h"
#include "dsp/ModulationTypes.h"
#include "processor/ZelvaneAudioProcessor.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
// Selects which JUCE parameter class a row must have, and with it the extra checks made at the end
// of the main loop.
enum class Kind { floating, toggle, choice };

// One row of the expected list. Rows are built by position in braces, so reordering the fields
// would silently change the meaning of the neighbouring floats.
struct ExpectedParameter
{
    std::string id;
    std::string name;   // UTF-8
    Kind kind;
    // In plain units too. A toggle runs from 0 to 1 and a choice from 0 to its item count minus 1,
    // both with skew 1.
    float start, end, skew;
    float defaultValue; // plain units: dB, Hz, s, 0/1, choice index
    // Stays empty for floats and toggles.
    std::vector<const char*> choices;
};

// A choice parameter's value is an index into its list, so the order counts as much as the
// wording: inserting an item in the middle would make existing values select a different wave. The
// same holds for the lists below.
const std::vector<const char*> waves { "saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm" };
const std::vector<const char*> sources { "off", "velocity", "key", "mod wheel", "aftertouch", "lfo 1", "dcw env osc 1", "dcw env osc 2" };
const std::vector<const char*> destinations { "off", "cutoff", "drive", "amp", "osc1 dcw", "osc2 dcw", "sub level", "pitch", "osc1 level",
                                              "osc2 level", "osc2 detune", "osc2 detune hz", "osc2 phase", "sub dcw", "resonance",
                                              "filter env", "drift", "lfo1 rate", "lfo1 depth", "output", "noise level", "osc1 pw", "osc2 pw" };
const std::vector<const char*> curves { "lin", "exp" };

// A skew that puts a middle value m at half travel is ln 0.5 / ln((m - start) / (end - start)).
// Here that is ln 0.5 / ln(612.46 / 19980), about 0.1989. The next two constants follow from the
// same formula with their own ranges.
constexpr float hzSkew = 0.198894f;     // 20 .. 20000, 632.46 Hz at mid travel
constexpr float lfoSkew = 0.227670f;    // 0.05 .. 20, 1 Hz at mid travel
constexpr float timeSkew = 0.166513f;   // 0.001 .. 4 s, 0.0632 s at mid travel

// Skew 1 makes the travel linear.
ExpectedParameter lin (std::string id, std::string name, float start, float end, float def) { return { id, name, Kind::floating, start, end, 1.0f, def, {} }; }
// Every time row shares the range 0.001 to 4 s and its skew; just the default differs.
ExpectedParameter time (std::string id, std::string name, float def) { return { id, name, Kind::floating, 0.001f, 4.0f, timeSkew, def, {} }; }
ExpectedParameter toggle (std::string id, std::string name, bool def) { return { id, name, Kind::toggle, 0.0f, 1.0f, 1.0f, def ? 1.0f : 0.0f, {} }; }
ExpectedParameter choice (std::string id, std::string name, std::vector<const char*> list, int def)
{
    // The size is read before std::move empties the list, because the items of a braced
    // initialiser are evaluated from left to right. The nine waves give a range of 0 to 8.
    return { id, name, Kind::choice, 0.0f, (float) list.size() - 1.0f, 1.0f, (float) def, std::move (list) };
}

// Appends four rows in the fixed order attack, decay, sustain, release. The identifiers are the
// prefix plus a capitalised suffix, so "osc1Dcw" yields "osc1DcwAttack". Sustain is a linear level
// from 0 to 1, while the other three are times.
void envelope (std::vector<ExpectedParameter>& rows, const std::string& id, const std::string& name,
               float attack, float decay, float sustain, float release)
{
    rows.push_back (time (id + "Attack", name + " attack", attack));
    rows.push_back (time (id + "Decay", name + " decay", decay));
    rows.push_back (lin (id + "Sustain", name + " sustain", 0.0f, 1.0f, sustain));
    rows.push_back (time (id + "Release", name + " release", release));
}

// The order of the push_back calls is part of what is tested, since the rows are matched to the
// processor's parameters by index. A new parameter needs its row at the same position, and the
// count of 82 in the test has to follow.
std::vector<ExpectedParameter> expectedLayout()
{
    std::vector<ExpectedParameter> rows;
    rows.push_back (choice ("osc1Wave", "osc 1 wave", waves, 0));
    rows.push_back (lin ("osc1DcwDepth", "osc 1 dcw", 0, 1, 0));
    envelope (rows, "osc1Dcw", "osc 1 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    rows.push_back (lin ("osc1Level", "osc 1 level", -60, 6, 0));
    rows.push_back (lin ("osc1PulseWidth", "osc 1 pw", 0.05f, 0.95f, 0.5f));
    rows.push_back (toggle ("syncOsc1", "osc 1 sync", false));
    rows.push_back (choice ("osc2Wave", "osc 2 wave", waves, 0));
    rows.push_back (lin ("osc2DcwDepth", "osc 2 dcw", 0, 1, 0));
    envelope (rows, "osc2Dcw", "osc 2 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    // The second oscillator starts at the bottom of its range, unlike the first, which starts at 0
    // dB.
    rows.push_back (lin ("osc2Level", "osc 2 level", -60, 6, -60));
    rows.push_back (lin ("osc2Detune", "osc 2 detune", -100, 100, 0));
    rows.push_back (lin ("osc2DetuneHz", "osc 2 detune hz", -20, 20, 0));
    rows.push_back (choice ("detuneMode", "detune mode", { "cents", "hz" }, 0));
    rows.push_back (lin ("osc2PhaseOffset", "osc 2 phase", -180, 180, 0));
    rows.push_back (lin ("osc2PulseWidth", "osc 2 pw", 0.05f, 0.95f, 0.5f));
    rows.push_back (toggle ("syncOsc2", "osc 2 sync", false));
    rows.push_back (lin ("oscDrift", "drift", 0, 1, 0));
    rows.push_back (choice ("subMode", "sub mode", { "sine", "pd" }, 0));
    rows.push_back (choice ("subWave", "sub wave", waves, 0));
    rows.push_back (lin ("subDcwDepth", "sub dcw", 0, 1, 0));
    rows.push_back (lin ("subLevel", "sub", -120, 0, -90));
    rows.push_back (choice ("subRouting", "sub routing", { "pre drive", "post filter" }, 0));
    rows.push_back (lin ("noiseLevel", "noise level", -90, 0, -90));
    rows.push_back (choice ("noiseColour", "noise colour", { "white", "pink", "brown" }, 0));
    rows.push_back (lin ("noiseRouting", "noise routing", 0, 1, 0));
    rows.push_back (choice ("mode", "mode", { "mix", "ring" }, 0));
    rows.push_back (toggle ("driveEnabled", "drive enabled", true));
    rows.push_back (lin ("drive", "drive", 0, 24, 0));
    // The bytes E2 86 92 are an arrow in UTF-8. The literal is split because the d of "drive" is a
    // hex digit and would be taken into the last escape; the f of "filter" further down needs the
    // same split.
    rows.push_back (lin ("velToDrive", "vel\xe2\x86\x92" "drive", 0, 1, 0));
    rows.push_back (lin ("driveGain", "drive makeup", -12, 24, 0));
    rows.push_back (toggle ("driveAutoMakeup", "auto makeup", false));
    rows.push_back (choice ("driveMode", "drive mode", { "soft", "diode", "fold" }, 0));
    rows.push_back (choice ("drivePosition", "drive position", { "pre filter", "post filter" }, 0));
    rows.push_back (toggle ("filterEnabled", "filter enabled", true));
    // Written out in full, because lin fixes the skew at 1 and time fixes the range.
    rows.push_back ({ "filterCutoff", "cutoff", Kind::floating, 20, 20000, hzSkew, 20000, {} });
    rows.push_back (lin ("filterReso", "resonance", 0, 1, 0));
    rows.push_back (lin ("filterEnvAmount", "env amount", -48, 48, 0));
    rows.push_back (lin ("velToFilterEnv", "vel\xe2\x86\x92" "filter", 0, 1, 0));
    rows.push_back (choice ("filterModel", "filter model", { "ladder", "diode", "state", "phase" }, 0));
    envelope (rows, "filter", "filter", 0.005f, 0.5f, 0.6f, 0.3f);
    envelope (rows, "amp", "amp", 0.005f, 0.1f, 1.0f, 0.2f);
    // This range starts at zero, where no geometric mean exists, hence the plain 0.4.
    rows.push_back ({ "glideTime", "glide", Kind::floating, 0, 2, 0.4f, 0, {} });
    rows.push_back (toggle ("legato", "legato", false));
    rows.push_back (choice ("phaseMode", "phase", { "free", "first", "per" }, 2));
    rows.push_back (choice ("stereoMode", "stereo", { "wide", "mono" }, 1));
    // Index 2 is the text "0", so the default is no octave shift, not two octaves up.
    rows.push_back (choice ("octave", "octave", { "-2", "-1", "0", "+1", "+2" }, 2));
    rows.push_back (lin ("outputGain", "output", -60, 6, -6));
    rows.push_back ({ "lfo1Rate", "lfo 1 rate", Kind::floating, 0.05f, 20, lfoSkew, 1, {} });
    rows.push_back (lin ("lfo1Depth", "lfo 1 depth", 0, 1, 0));
    rows.push_back (choice ("lfo1Shape", "lfo 1 shape", { "sine", "tri", "sqr", "s&h" }, 0));
    rows.push_back (choice ("lfo1Sync", "lfo 1 sync", { "free", "sync" }, 0));
    rows.push_back (lin ("lfoSyncBpm", "sync bpm", 40, 240, 120));
    rows.push_back (lin ("lfo1Phase", "lfo 1 phase", -180, 180, 0));
    rows.push_back (choice ("lfo1Retrig", "lfo 1 retrig", { "free", "retrig" }, 0));
    // The first slot is the one with a routing by default: source 1 is velocity, destination 3 is
    // amp, and the amount is 0.5. Slots 2 to 4 start with both ends off and amount 0.
    rows.push_back (choice ("mod1Source", "mod 1 src", sources, 1));
    rows.push_back (choice ("mod1Dest", "mod 1 dst", destinations, 3));
    rows.push_back (lin ("mod1Amount", "mod 1 amt", -1, 1, 0.5f));
    // The curve identifiers begin with "matrix", while the rest of the slot begins with "mod".
    rows.push_back (choice ("matrix1Curve", "mod 1 curve", curves, 0));
    rows.push_back (choice ("mod2Source", "mod 2 src", sources, 0));
    rows.push_back (choice ("mod2Dest", "mod 2 dst", destinations, 0));
    rows.push_back (lin ("mod2Amount", "mod 2 amt", -1, 1, 0));
    rows.push_back (choice ("matrix2Curve", "mod 2 curve", curves, 0));
    rows.push_back (choice ("mod3Source", "mod 3 src", sources, 0));
    rows.push_back (choice ("mod3Dest", "mod 3 dst", destinations, 0));
    rows.push_back (lin ("mod3Amount", "mod 3 amt", -1, 1, 0));
    rows.push_back (choice ("matrix3Curve", "mod 3 curve", curves, 0));
    rows.push_back (choice ("mod4Source", "mod 4 src", sources, 0));
    rows.push_back (choice ("mod4Dest", "mod 4 dst", destinations, 0));
    rows.push_back (lin ("mod4Amount", "mod 4 amt", -1, 1, 0));
    rows.push_back (choice ("matrix4Curve", "mod 4 curve", curves, 0));
    return rows;
}
} // namespace

TEST (ParameterLayout, EveryParameterMatchesTheTableInOrder)
{
    ZelvaneAudioProcessor processor;
    const auto expected = expectedLayout();
    const auto& parameters = processor.getParameters();

    // Both counts are asserted before the loop, which uses an index from one list to reach into
    // the other.
    ASSERT_EQ (expected.size(), 82u);
    ASSERT_EQ (parameters.size(), 82);

    for (size_t index = 0; index < expected.size(); ++index)
    {
        const auto& row = expected[index];
        SCOPED_TRACE (row.id);

        // The cast gives access to the range and the identifier. It is asserted because everything
        // below dereferences it.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) index]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->paramID, juce::String (row.id.c_str()));
        EXPECT_EQ (parameter->getVersionHint(), 1);
        // The limit of 100 characters is far above the longest name, so no name is shortened
        // before the comparison.
        EXPECT_EQ (parameter->getName (100), juce::String (juce::CharPointer_UTF8 (row.name.c_str())));
        EXPECT_EQ (parameter->getLabel(), juce::String());
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // The processor's own lookup by identifier must agree with the position in the list.
        EXPECT_EQ (processor.indexOfParameter (row.id.c_str()), (int) index);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        // The tolerance leaves room for the expected skews, which are rounded to six decimals.
        EXPECT_NEAR (range.skew, row.skew, 2.0e-6f);
        EXPECT_FALSE (range.symmetricSkew);

        // The parameter stores its default as 0 to 1, so it is converted back to plain units
        // first. The tolerance grows with the value: 2 Hz at a cutoff of 20000, but 0.0001 for
        // defaults between -1 and 1.
        const float plainDefault = range.convertFrom0to1 (parameter->getDefaultValue());
        EXPECT_NEAR (plainDefault, row.defaultValue, 1.0e-4f * juce::jmax (1.0f, std::abs (row.defaultValue)));
        // The live value starts at the default too.
        EXPECT_NEAR (processor.apvts.getRawParameterValue (row.id.c_str())->load(), row.defaultValue,
                     1.0e-4f * juce::jmax (1.0f, std::abs (row.defaultValue)));

        switch (row.kind)
        {
            case Kind::floating:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
                // An interval of 0 means the value is not snapped to steps.
                EXPECT_EQ (range.interval, 0.0f);
                break;
            case Kind::toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                break;
            case Kind::choice:
            {
                auto* choiceParameter = dynamic_cast<juce::AudioParameterChoice*> (parameter);
                ASSERT_NE (choiceParameter, nullptr);
                // Must stop the test on a mismatch, because the loop below indexes the live list
                // by the expected size.
                ASSERT_EQ (choiceParameter->choices.size(), (int) row.choices.size());

                for (size_t item = 0; item < row.choices.size(); ++item)
                    EXPECT_EQ (choiceParameter->choices[(int) item], juce::String (row.choices[item]));
                break;
            }
        }
    }
}

TEST (ParameterLayout, LogRangesPutTheGeometricMeanAtMidTravel)
{
    // The geometric mean is sqrt(20 * 20000) = 632.46, so equal travel on either side covers equal
    // frequency ratios.
    EXPECT_NEAR (makeLogRange (20.0f, 20000.0f).convertFrom0to1 (0.5f), 632.46f, 0.01f);
    EXPECT_NEAR (makeLogRange (0.05f, 20.0f).convertFrom0to1 (0.5f), 1.0f, 1.0e-4f);
    EXPECT_NEAR (makeEnvelopeTimeRange().convertFrom0to1 (0.5f), 0.0632f, 1.0e-4f);
    EXPECT_FLOAT_EQ (makeEnvelopeTimeRange().start, 0.001f);
    EXPECT_FLOAT_EQ (makeEnvelopeTimeRange().end, 4.0f);

    // Without a geometric mean (an end at zero or below) the skew falls back to 0.4.
    const auto glide = makeLogRange (0.0f, 2.0f);
    EXPECT_FLOAT_EQ (glide.skew, 0.4f);
    // With skew 0.4, half travel gives 2 * 0.5^(1 / 0.4) = 2 * 0.1768, about 0.354.
    EXPECT_NEAR (glide.convertFrom0to1 (0.5f), 0.354f, 0.001f);
    EXPECT_FLOAT_EQ (makeLogRange (-1.0f, 1.0f).skew, 0.4f);
}

TEST (ParameterLayout, DefaultsSitWhereTheControlsExpectThem)
{
    ZelvaneAudioProcessor processor;
    // getValue answers in the 0 to 1 scale that hosts and controls use, not in plain units.
    auto normalised = [&] (const char* id) { return processor.apvts.getParameter (id)->getValue(); };

    // The cutoff default of 20000 Hz is the end of its range, hence exactly 1.
    EXPECT_FLOAT_EQ (normalised ("filterCutoff"), 1.0f);
    EXPECT_FLOAT_EQ (normalised ("glideTime"), 0.0f);
    // The rate default of 1 Hz is the geometric mean of 0.05 and 20, which the skew places at half
    // travel.
    EXPECT_NEAR (normalised ("lfo1Rate"), 0.5f, 1.0e-5f);
    EXPECT_EQ (processor.apvts.getParameter ("octave")->getCurrentValueAsText(), "0");
    EXPECT_EQ (processor.apvts.getParameter ("phaseMode")->getCurrentValueAsText(), "per");
    EXPECT_EQ (processor.apvts.getParameter ("stereoMode")->getCurrentValueAsText(), "mono");
}

TEST (ParameterLayout, TwoLayoutsAreIdentical)
{
    // The choice lists are built once and shared; a second processor sees the same texts.
    ZelvaneAudioProcessor first, second;
    for (int index = 0; index < first.getParameters().size(); ++index)
        EXPECT_EQ (first.getParameters()[index]->getCurrentValueAsText(),
                   second.getParameters()[index]->getCurrentValueAsText());
}

TEST (ParameterTable, DestinationsAnswerExactlyTheirParameters)
{
    namespace dsp = zelvane::dsp;
    // Lists just the parameters that a modulation destination acts on; any row of the table not
    // named here is expected to carry 0.
    const std::map<std::string, int> expected {
        { "filterCutoff", dsp::destCutoff },         { "drive", dsp::destDrive },
        { "osc1DcwDepth", dsp::destOsc1Dcw },        { "osc2DcwDepth", dsp::destOsc2Dcw },
        { "subLevel", dsp::destSubLevel },           { "osc1Level", dsp::destOsc1Level },
        { "osc2Level", dsp::destOsc2Level },         { "osc2Detune", dsp::destOsc2Detune },
        { "osc2DetuneHz", dsp::destOsc2DetuneHz },   { "osc2PhaseOffset", dsp::destOsc2Phase },
        { "subDcwDepth", dsp::destSubDcw },          { "filterReso", dsp::destResonance },
        { "filterEnvAmount", dsp::destFilterEnv },   { "oscDrift", dsp::destDrift },
        { "lfo1Rate", dsp::destLfo1Rate },           { "lfo1Depth", dsp::destLfo1Depth },
        { "outputGain", dsp::destOutput },           { "noiseLevel", dsp::destNoiseLevel },
        { "osc1PulseWidth", dsp::destOsc1PulseWidth }, { "osc2PulseWidth", dsp::destOsc2PulseWidth },
    };

    for (const auto& row : zelvane::params::allParameters())
    {
        const auto found = expected.find (row.id);
        // Works in both directions: a listed parameter with a wrong or missing destination fails,
        // and so does an unlisted one that has gained a destination.
        EXPECT_EQ (row.destination, found != expected.end() ? found->second : 0) << row.id;
    }
}

TEST (ParameterTable, SlotIdentifiersAndLookupsNameRealRows)
{
    using zelvane::params::SlotPart;
    ZelvaneAudioProcessor processor;

    // Slots are counted from 1, so the last one is numModSlots itself.
    for (int slot = 1; slot <= zelvane::dsp::numModSlots; ++slot)
        for (auto part : { SlotPart::source, SlotPart::destination, SlotPart::amount, SlotPart::curve })
        {
            const auto id = zelvane::params::slotParameterId (slot, part);
            // The identifier has to be found in the static table and in the live parameter state,
            // as a name known to one alone would fail only when used with the other.
            EXPECT_NE (zelvane::params::findParameter (id), nullptr) << id;
            EXPECT_NE (processor.apvts.getParameter (id), nullptr) << id;
        }

    EXPECT_EQ (zelvane::params::slotParameterId (3, SlotPart::curve), "matrix3Curve");
    // The lookup is case-sensitive, and an unknown name gives null.
    EXPECT_EQ (zelvane::params::findParameter ("FilterCutoff"), nullptr);
    EXPECT_EQ (zelvane::params::modSourceForIdentifier ("lfo1"), zelvane::dsp::sourceLfo1);
    EXPECT_EQ (zelvane::params::modSourceForIdentifier (""), 0);
}
