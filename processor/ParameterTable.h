#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>

/*  The one home of every fact about the 82 sound parameters: identifier, host name, kind, range,
    default, unit, choice list and the modulation destination each answers to. The parameter
    layout builds the tree from it; the value texts, the modulation tables and the engine's binding
    read it. The rows and lists are constant for the life of the process; every function here may
    be called from any thread except where said. */
namespace zelvane::params
{
enum class Kind : int
{
    floating,  ///< juce::AudioParameterFloat
    toggle,    ///< juce::AudioParameterBool
    choice     ///< juce::AudioParameterChoice
};

enum class Scale : int
{
    linear,      ///< skew 1
    logarithmic  ///< makeLogRange: the geometric mean at mid travel (skew 0.4 when an end is not positive)
};

/** What a float's plain value means, and therefore how it is written for the user. */
enum class Unit : int
{
    none,            ///< choices and switches: shown by their choice name or state
    decibels,        ///< a level or gain; "−∞ dB" at the silence floor
    decibelOffset,   ///< a signed amount in dB written with an explicit plus
    hertz,           ///< an audio frequency: "440 Hz", "1.20 kHz"
    rateHertz,       ///< a low-frequency rate, two decimals
    hertzOffset,     ///< a signed frequency offset, one decimal
    cents,
    degrees,
    seconds,
    fraction,        ///< 0..1, shown as a percentage
    signedFraction,  ///< -1..1, shown as a signed percentage
    plainFraction,   ///< 0..1 shown as a number with two decimals
    beatsPerMinute   ///< a plain number without unit text
};

/** The choice lists behind the choice parameters. */
enum class ChoiceList : int
{
    none,
    waves,
    oscillatorModes,
    phaseModes,
    subModes,
    detuneModes,
    stereoModes,
    octaves,
    driveModes,
    filterModels,
    noiseColours,
    drivePositions,
    subRoutings,
    lfoShapes,
    lfoSyncModes,
    lfoRetriggerModes,
    curves,
    modulationSources,
    modulationDestinations
};

struct ParameterInfo
{
    const char* id;            ///< host identifier, e.g. "filterCutoff"
    const char* name;          ///< host display name, UTF-8
    Kind kind;
    float start, end;          ///< plain range; a choice spans 0 .. choices - 1, a switch 0 .. 1
    Scale scale;
    float defaultValue;        ///< plain units; 0 or 1 for a switch; the index for a choice
    Unit unit;
    ChoiceList choices;        ///< ChoiceList::none unless kind is choice
    int destination;           ///< zelvane::dsp::ModDestination the parameter answers to; 0 for none
};

/** Every parameter in creation order (the host's parameter order). */
struct ParameterRows
{
    const ParameterInfo* first;
    std::size_t count;

    const ParameterInfo* begin() const noexcept { return first; }
    const ParameterInfo* end() const noexcept { return first + count; }
    std::size_t size() const noexcept { return count; }
    const ParameterInfo& operator[] (std::size_t index) const noexcept { return first[index]; }
};

ParameterRows allParameters() noexcept;

/** The row of an identifier (exact, case-sensitive match), or null. */
const ParameterInfo* findParameter (const juce::String& id) noexcept;

/** The texts of a choice list, index 0 first; empty for ChoiceList::none. Built on first use. */
const juce::StringArray& choiceNames (ChoiceList list);

/** The row's range in plain units, as the layout gives it to the host. */
juce::NormalisableRange<float> rangeOf (const ParameterInfo& row);

//==================================================================================================
/** One modulation source, by zelvane::dsp::ModSource index. */
struct ModSourceInfo
{
    const char* choiceName;    ///< text in the "modNSource" choice list
    const char* displayName;   ///< text in menus and descriptions; empty for "off"
    const char* identifier;    ///< drag description and lookup key; empty for "off"
    const char* tag;           ///< short tag of the matrix page
};

/** Row of a source index 0..7; the "off" row for any other index. */
const ModSourceInfo& modSourceInfo (int source) noexcept;

/** Source index 1..7 of a source identifier (exact, case-sensitive), 0 for anything else. */
int modSourceForIdentifier (const juce::String& identifier) noexcept;

//==================================================================================================
/** The parameters of one modulation slot. */
enum class SlotPart : int
{
    source,       ///< "modNSource"
    destination,  ///< "modNDest"
    amount,       ///< "modNAmount"
    curve         ///< "matrixNCurve"
};

/** Identifier of a slot parameter, slot 1 .. zelvane::dsp::numModSlots ("mod2Dest", "matrix3Curve"). */
juce::String slotParameterId (int slot, SlotPart part);
} // namespace zelvane::params
