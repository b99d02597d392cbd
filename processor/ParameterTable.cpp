/*
 * Describes each parameter in one constant table and answers lookups on it. The row makers fill
 * the rows at compile time; createParameterLayout walks them through allParameters and builds the
 * parameters, with names from choiceNames and ranges from rangeOf. bindEngineParameters checks its
 * identifiers with findParameter and builds those of the modulation slots with slotParameterId.
 * Choice lists are tied to enums by position, so an entry added on one side needs the same index
 * on the other. The tables never change; only the string lists inside choiceNames are built at run
 * time.
 */
#include "processor/ParameterTable.h"

#include "processor/ParameterLayout.h"
#include "dsp/ModulationTypes.h"

#include <array>
#include <iterator>

namespace zelvane::params
{
namespace
{
// The choice lists. Their order is their meaning: the wave index is zelvane::dsp::WaveShape, the
// source index zelvane::dsp::ModSource and the destination index zelvane::dsp::ModDestination.
constexpr const char* waves[]             { "saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm" };
constexpr const char* oscillatorModes[]   { "mix", "ring" };
constexpr const char* phaseModes[]        { "free", "first", "per" };
constexpr const char* subModes[]          { "sine", "pd" };
constexpr const char* detuneModes[]       { "cents", "hz" };
constexpr const char* stereoModes[]       { "wide", "mono" };
// The parameter's value is the index, not the octave: index 2 is "0", the default of the "octave"
// row.
constexpr const char* octaves[]           { "-2", "-1", "0", "+1", "+2" };
constexpr const char* driveModes[]        { "soft", "diode", "fold" };
constexpr const char* filterModels[]      { "ladder", "diode", "state", "phase" };
constexpr const char* noiseColours[]      { "white", "pink", "brown" };
constexpr const char* drivePositions[]    { "pre filter", "post filter" };
constexpr const char* subRoutings[]       { "pre drive", "post filter" };
constexpr const char* lfoShapes[]         { "sine", "tri", "sqr", "s&h" };
constexpr const char* lfoSyncModes[]      { "free", "sync" };
constexpr const char* lfoRetriggerModes[] { "free", "retrig" };
constexpr const char* curves[]            { "lin", "exp" };
constexpr const char* destinations[]      { "off", "cutoff", "drive", "amp", "osc1 dcw", "osc2 dcw", "sub level", "pitch",
                                            "osc1 level", "osc2 level", "osc2 detune", "osc2 detune hz", "osc2 phase",
                                            "sub dcw", "resonance", "filter env", "drift", "lfo1 rate", "lfo1 depth",
                                            "output", "noise level", "osc1 pw", "osc2 pw" };
// These two compare counts only, 9 waves and 23 destinations. Two names that trade places still
// compile and then label each other's engine value, so check the order against the enums by hand.
static_assert (std::size (waves) == dsp::numWaveShapes);
static_assert (std::size (destinations) == dsp::numModDestinations);

// One row per modulation source, with the source number as index: velocity is row 1 and lfo 1 is
// row 5. Row 0, "off", is also what modSourceInfo gives for a number out of range.
constexpr ModSourceInfo sources[] {
    { "off",           "",              "",           "OFF" },
    { "velocity",      "Velocity",      "velocity",   "VEL" },
    { "key",           "Key",           "key",        "KEY" },
    { "mod wheel",     "Mod wheel",     "modwheel",   "MWHL" },
    { "aftertouch",    "Aftertouch",    "aftertouch", "AT" },
    { "lfo 1",         "LFO 1",         "lfo1",       "LFO1" },
    { "dcw env osc 1", "DCW env osc 1", "dcw1Env",    "DCW1" },
    { "dcw env osc 2", "DCW env osc 2", "dcw2Env",    "DCW2" },
};
static_assert (std::size (sources) == dsp::numModSources);

// The length of a list at compile time, so that choice can derive a row's upper end from the list
// itself. The switch has no default case, which lets a compiler warn about an enumerator without a
// case.
constexpr int choiceCount (ChoiceList list)
{
    switch (list)
    {
        case ChoiceList::waves:                  return (int) std::size (waves);
        case ChoiceList::oscillatorModes:        return (int) std::size (oscillatorModes);
        case ChoiceList::phaseModes:             return (int) std::size (phaseModes);
        case ChoiceList::subModes:               return (int) std::size (subModes);
        case ChoiceList::detuneModes:            return (int) std::size (detuneModes);
        case ChoiceList::stereoModes:            return (int) std::size (stereoModes);
        case ChoiceList::octaves:                return (int) std::size (octaves);
        case ChoiceList::driveModes:             return (int) std::size (driveModes);
        case ChoiceList::filterModels:           return (int) std::size (filterModels);
        case ChoiceList::noiseColours:           return (int) std::size (noiseColours);
        case ChoiceList::drivePositions:         return (int) std::size (drivePositions);
        case ChoiceList::subRoutings:            return (int) std::size (subRoutings);
        case ChoiceList::lfoShapes:              return (int) std::size (lfoShapes);
        case ChoiceList::lfoSyncModes:           return (int) std::size (lfoSyncModes);
        case ChoiceList::lfoRetriggerModes:      return (int) std::size (lfoRetriggerModes);
        case ChoiceList::curves:                 return (int) std::size (curves);
        case ChoiceList::modulationSources:      return (int) std::size (sources);
        case ChoiceList::modulationDestinations: return (int) std::size (destinations);
        case ChoiceList::none:                   break;
    }
    return 0;
}

//==================================================================================================
// Row makers, so each row below reads as one line of the parameter list.
constexpr ParameterInfo linear (const char* id, const char* name, float start, float end, float defaultValue,
                                Unit unit, int destination = dsp::destOff)
{
    // The values follow the field order of ParameterInfo: identifier, name, kind, start, end,
    // scale, default, unit, choice list, destination. Start, end and default are in the
    // parameter's own unit, not normalised.
    return { id, name, Kind::floating, start, end, Scale::linear, defaultValue, unit, ChoiceList::none, destination };
}

// Differs from linear only in the scale, which makes rangeOf choose makeLogRange. Both ends have
// to be above zero for the middle of travel to be the geometric mean: "lfo1Rate", from 0.05 to 20
// Hz, has 1 Hz there. "glideTime" starts at 0, so it takes the fixed skew of 0.4 and has about
// 0.35 s at half travel.
constexpr ParameterInfo logarithmic (const char* id, const char* name, float start, float end, float defaultValue,
                                     Unit unit, int destination = dsp::destOff)
{
    return { id, name, Kind::floating, start, end, Scale::logarithmic, defaultValue, unit, ChoiceList::none, destination };
}

// Every envelope time runs from 1 ms to 4 s on the logarithmic range.
constexpr ParameterInfo envelopeTime (const char* id, const char* name, float defaultSeconds)
{
    // makeEnvelopeTimeRange in ParameterLayout.cpp writes out the same limits separately, so
    // change both together. The middle of travel is sqrt(0.001 * 4), about 63 ms.
    return logarithmic (id, name, 0.001f, 4.0f, defaultSeconds, Unit::seconds);
}

// The default is kept as 1 or 0 because the field is a float; createParameter turns it back into a
// bool with a threshold of 0.5.
constexpr ParameterInfo toggle (const char* id, const char* name, bool defaultOn)
{
    return { id, name, Kind::toggle, 0.0f, 1.0f, Scale::linear, defaultOn ? 1.0f : 0.0f, Unit::none, ChoiceList::none, dsp::destOff };
}

constexpr ParameterInfo choice (const char* id, const char* name, ChoiceList list, int defaultIndex)
{
    // The upper end is the last index: 9 waves give 0..8 and 2 curves give 0..1. defaultIndex
    // counts from 0 and has to lie within that range.
    return { id, name, Kind::choice, 0.0f, (float) (choiceCount (list) - 1), Scale::linear, (float) defaultIndex,
             Unit::none, list, dsp::destOff };
}

using L = ChoiceList;
using U = Unit;

// The row order is the order in which createParameterLayout adds the parameters. Preset files and
// bindEngineParameters refer to a parameter by its identifier, and slotParameterId builds the slot
// ones, so renaming one reaches beyond this table. In the two velocity names the literal is split
// after the UTF-8 bytes, because the hex escape would otherwise swallow the "d" of drive or the
// "f" of filter as a further hex digit.
constexpr ParameterInfo rows[] {
    // Oscillator 1
    choice ("osc1Wave", "osc 1 wave", L::waves, 0),
    linear ("osc1DcwDepth", "osc 1 dcw", 0.0f, 1.0f, 0.0f, U::fraction, dsp::destOsc1Dcw),
    envelopeTime ("osc1DcwAttack", "osc 1 dcw attack", 0.005f),
    envelopeTime ("osc1DcwDecay", "osc 1 dcw decay", 0.5f),
    linear ("osc1DcwSustain", "osc 1 dcw sustain", 0.0f, 1.0f, 0.8f, U::fraction),
    envelopeTime ("osc1DcwRelease", "osc 1 dcw release", 0.3f),
    linear ("osc1Level", "osc 1 level", -60.0f, 6.0f, 0.0f, U::decibels, dsp::destOsc1Level),
    linear ("osc1PulseWidth", "osc 1 pw", 0.05f, 0.95f, 0.5f, U::fraction, dsp::destOsc1PulseWidth),
    toggle ("syncOsc1", "osc 1 sync", false),

    // Oscillator 2
    choice ("osc2Wave", "osc 2 wave", L::waves, 0),
    linear ("osc2DcwDepth", "osc 2 dcw", 0.0f, 1.0f, 0.0f, U::fraction, dsp::destOsc2Dcw),
    envelopeTime ("osc2DcwAttack", "osc 2 dcw attack", 0.005f),
    envelopeTime ("osc2DcwDecay", "osc 2 dcw decay", 0.5f),
    linear ("osc2DcwSustain", "osc 2 dcw sustain", 0.0f, 1.0f, 0.8f, U::fraction),
    envelopeTime ("osc2DcwRelease", "osc 2 dcw release", 0.3f),
    linear ("osc2Level", "osc 2 level", -60.0f, 6.0f, -60.0f, U::decibels, dsp::destOsc2Level),
    linear ("osc2Detune", "osc 2 detune", -100.0f, 100.0f, 0.0f, U::cents, dsp::destOsc2Detune),
    linear ("osc2DetuneHz", "osc 2 detune hz", -20.0f, 20.0f, 0.0f, U::hertzOffset, dsp::destOsc2DetuneHz),
    choice ("detuneMode", "detune mode", L::detuneModes, 0),
    linear ("osc2PhaseOffset", "osc 2 phase", -180.0f, 180.0f, 0.0f, U::degrees, dsp::destOsc2Phase),
    linear ("osc2PulseWidth", "osc 2 pw", 0.05f, 0.95f, 0.5f, U::fraction, dsp::destOsc2PulseWidth),
    toggle ("syncOsc2", "osc 2 sync", false),

    linear ("oscDrift", "drift", 0.0f, 1.0f, 0.0f, U::fraction, dsp::destDrift),

    // Sub oscillator
    choice ("subMode", "sub mode", L::subModes, 0),
    choice ("subWave", "sub wave", L::waves, 0),
    linear ("subDcwDepth", "sub dcw", 0.0f, 1.0f, 0.0f, U::fraction, dsp::destSubDcw),
    linear ("subLevel", "sub", -120.0f, 0.0f, -90.0f, U::decibels, dsp::destSubLevel),
    choice ("subRouting", "sub routing", L::subRoutings, 0),

    // Noise
    linear ("noiseLevel", "noise level", -90.0f, 0.0f, -90.0f, U::decibels, dsp::destNoiseLevel),
    choice ("noiseColour", "noise colour", L::noiseColours, 0),
    linear ("noiseRouting", "noise routing", 0.0f, 1.0f, 0.0f, U::fraction),

    choice ("mode", "mode", L::oscillatorModes, 0),

    // Drive
    toggle ("driveEnabled", "drive enabled", true),
    linear ("drive", "drive", 0.0f, 24.0f, 0.0f, U::decibels, dsp::destDrive),
    linear ("velToDrive", "vel\xe2\x86\x92" "drive", 0.0f, 1.0f, 0.0f, U::fraction),
    linear ("driveGain", "drive makeup", -12.0f, 24.0f, 0.0f, U::decibels),
    toggle ("driveAutoMakeup", "auto makeup", false),
    choice ("driveMode", "drive mode", L::driveModes, 0),
    choice ("drivePosition", "drive position", L::drivePositions, 0),

    // Filter
    toggle ("filterEnabled", "filter enabled", true),
    logarithmic ("filterCutoff", "cutoff", 20.0f, 20000.0f, 20000.0f, U::hertz, dsp::destCutoff),
    linear ("filterReso", "resonance", 0.0f, 1.0f, 0.0f, U::plainFraction, dsp::destResonance),
    linear ("filterEnvAmount", "env amount", -48.0f, 48.0f, 0.0f, U::decibelOffset, dsp::destFilterEnv),
    linear ("velToFilterEnv", "vel\xe2\x86\x92" "filter", 0.0f, 1.0f, 0.0f, U::fraction),
    choice ("filterModel", "filter model", L::filterModels, 0),
    envelopeTime ("filterAttack", "filter attack", 0.005f),
    envelopeTime ("filterDecay", "filter decay", 0.5f),
    linear ("filterSustain", "filter sustain", 0.0f, 1.0f, 0.6f, U::fraction),
    envelopeTime ("filterRelease", "filter release", 0.3f),

    // Amplitude envelope
    envelopeTime ("ampAttack", "amp attack", 0.005f),
    envelopeTime ("ampDecay", "amp decay", 0.1f),
    linear ("ampSustain", "amp sustain", 0.0f, 1.0f, 1.0f, U::fraction),
    envelopeTime ("ampRelease", "amp release", 0.2f),

    // Voice and output
    logarithmic ("glideTime", "glide", 0.0f, 2.0f, 0.0f, U::seconds),
    toggle ("legato", "legato", false),
    choice ("phaseMode", "phase", L::phaseModes, 2),
    choice ("stereoMode", "stereo", L::stereoModes, 1),
    choice ("octave", "octave", L::octaves, 2),
    linear ("outputGain", "output", -60.0f, 6.0f, -6.0f, U::decibels, dsp::destOutput),

    // LFO 1
    logarithmic ("lfo1Rate", "lfo 1 rate", 0.05f, 20.0f, 1.0f, U::rateHertz, dsp::destLfo1Rate),
    linear ("lfo1Depth", "lfo 1 depth", 0.0f, 1.0f, 0.0f, U::fraction, dsp::destLfo1Depth),
    choice ("lfo1Shape", "lfo 1 shape", L::lfoShapes, 0),
    choice ("lfo1Sync", "lfo 1 sync", L::lfoSyncModes, 0),
    linear ("lfoSyncBpm", "sync bpm", 40.0f, 240.0f, 120.0f, U::beatsPerMinute),
    linear ("lfo1Phase", "lfo 1 phase", -180.0f, 180.0f, 0.0f, U::degrees),
    choice ("lfo1Retrig", "lfo 1 retrig", L::lfoRetriggerModes, 0),

    // Modulation matrix, four rows per slot: slot 1 routes velocity to the amplitude at half
    // depth out of the box.
    choice ("mod1Source", "mod 1 src", L::modulationSources, dsp::sourceVelocity),
    choice ("mod1Dest", "mod 1 dst", L::modulationDestinations, dsp::destAmp),
    linear ("mod1Amount", "mod 1 amt", -1.0f, 1.0f, 0.5f, U::signedFraction),
    choice ("matrix1Curve", "mod 1 curve", L::curves, 0),
    choice ("mod2Source", "mod 2 src", L::modulationSources, dsp::sourceOff),
    choice ("mod2Dest", "mod 2 dst", L::modulationDestinations, dsp::destOff),
    linear ("mod2Amount", "mod 2 amt", -1.0f, 1.0f, 0.0f, U::signedFraction),
    choice ("matrix2Curve", "mod 2 curve", L::curves, 0),
    choice ("mod3Source", "mod 3 src", L::modulationSources, dsp::sourceOff),
    choice ("mod3Dest", "mod 3 dst", L::modulationDestinations, dsp::destOff),
    linear ("mod3Amount", "mod 3 amt", -1.0f, 1.0f, 0.0f, U::signedFraction),
    choice ("matrix3Curve", "mod 3 curve", L::curves, 0),
    choice ("mod4Source", "mod 4 src", L::modulationSources, dsp::sourceOff),
    choice ("mod4Dest", "mod 4 dst", L::modulationDestinations, dsp::destOff),
    linear ("mod4Amount", "mod 4 amt", -1.0f, 1.0f, 0.0f, U::signedFraction),
    choice ("matrix4Curve", "mod 4 curve", L::curves, 0),
};
// Update this number along with the rows. It counts rows and does not compare identifiers, which
// have to be unique: findParameter stops at the first match.
static_assert (std::size (rows) == 82);
// bindEngineParameters loops up to numModSlots and asks for four identifiers per slot, so a fifth
// slot without rows of its own would ask for identifiers that the table lacks.
static_assert (dsp::numModSlots == 4, "the table above holds one block of rows per slot");

// Taking the array by reference lets the compiler deduce its length for each list; a plain pointer
// would lose it.
template <std::size_t size>
juce::StringArray toStringArray (const char* const (&texts)[size])
{
    return juce::StringArray (texts, (int) size);
}

// The sources are structs, not plain strings, so toStringArray does not fit them. The names are
// added in table order, which keeps a name's index equal to its source number.
juce::StringArray sourceChoiceNames()
{
    juce::StringArray names;
    for (const auto& source : sources)
        names.add (source.choiceName);
    return names;
}
} // namespace

//==================================================================================================
ParameterRows allParameters() noexcept
{
    return { rows, std::size (rows) };
}

// Compares the identifier with one row after the other, case-sensitively; an unknown one costs 82
// comparisons and gives null. The pointer leads into the static table, so the caller may keep it
// and must not delete it.
const ParameterInfo* findParameter (const juce::String& id) noexcept
{
    for (const auto& row : rows)
        if (id == row.id)
            return &row;

    return nullptr;
}

// The enumerator's value is the index, so the entries have to stand in the numeric order of
// ChoiceList, with the empty list for none at 0. The array's length comes from
// modulationDestinations, which therefore has to stay the last enumerator. Leaving a list out
// still compiles: the lists after it move down by one and the last place stays empty. The first
// call allocates the strings; C++ runs that initialisation once even when several threads arrive
// together, and later calls return references to the same lists.
const juce::StringArray& choiceNames (ChoiceList list)
{
    // Built once, on first use, from the constant lists above.
    static const std::array<juce::StringArray, (size_t) ChoiceList::modulationDestinations + 1> lists {
        juce::StringArray(),
        toStringArray (waves),
        toStringArray (oscillatorModes),
        toStringArray (phaseModes),
        toStringArray (subModes),
        toStringArray (detuneModes),
        toStringArray (stereoModes),
        toStringArray (octaves),
        toStringArray (driveModes),
        toStringArray (filterModels),
        toStringArray (noiseColours),
        toStringArray (drivePositions),
        toStringArray (subRoutings),
        toStringArray (lfoShapes),
        toStringArray (lfoSyncModes),
        toStringArray (lfoRetriggerModes),
        toStringArray (curves),
        sourceChoiceNames(),
        toStringArray (destinations),
    };

    const auto index = (size_t) list;
    // A value beyond the last list gets the same empty list as none, not a read past the array.
    return index < lists.size() ? lists[index] : lists[0];
}

juce::NormalisableRange<float> rangeOf (const ParameterInfo& row)
{
    if (row.scale == Scale::logarithmic)
        return makeLogRange (row.start, row.end);

    // Interval 0 means no steps, and skew 1 puts the arithmetic middle at half travel: a level
    // from -60 to 6 dB has -27 dB there. createParameter asks for a range only for floating rows;
    // the bool and choice parameter classes bring their own.
    return { row.start, row.end, 0.0f, 1.0f, false };
}

//==================================================================================================
const ModSourceInfo& modSourceInfo (int source) noexcept
{
    // Accepts 0 to 7; another number, such as -1 or 8, gets the "off" row, so the caller has a
    // valid reference in either case.
    return juce::isPositiveAndBelow (source, (int) std::size (sources)) ? sources[source] : sources[0];
}

// The reverse of modSourceInfo: the index of the row with this identifier is the source number.
// The loop can start at 1 because whatever it does not find ends as sourceOff anyway. The
// comparison is case-sensitive.
int modSourceForIdentifier (const juce::String& identifier) noexcept
{
    for (int source = 1; source < (int) std::size (sources); ++source)
        if (identifier == sources[source].identifier)
            return source;

    return dsp::sourceOff;
}

// Slots count from 1 here and from 0 in the engine's array, hence the i + 1 in
// bindEngineParameters. Slot 2 gives "mod2Source", "mod2Dest", "mod2Amount" and "matrix2Curve".
// The curve has a prefix of its own, and the spellings have to match the rows above exactly.
juce::String slotParameterId (int slot, SlotPart part)
{
    // Tested in debug builds only. In a release build slot 5 would give "mod5Source", for which
    // findParameter returns null.
    jassert (slot >= 1 && slot <= dsp::numModSlots);
    const juce::String number (slot);

    switch (part)
    {
        case SlotPart::source:      return "mod" + number + "Source";
        case SlotPart::destination: return "mod" + number + "Dest";
        case SlotPart::amount:      return "mod" + number + "Amount";
        case SlotPart::curve:       return "matrix" + number + "Curve";
    }

    // Reached only when part is none of the four cases above.
    return {};
}
} // namespace zelvane::params
