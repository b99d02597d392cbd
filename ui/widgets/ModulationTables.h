#pragma once

#include "dsp/ModulationTypes.h"

#include <juce_graphics/juce_graphics.h>

namespace zelvane::ui::matrix
{
/** Display names of modulation sources 1..7 ("Velocity" ... "DCW env osc 2"); entry i is
    source i + 1. */
juce::StringArray sourceDisplayNames();

/** Source index 1..7 of a source identifier ("velocity", "key", "modwheel", "aftertouch",
    "lfo1", "dcw1Env", "dcw2Env"; exact, case-sensitive), 0 for anything else. */
int sourceIndexForId (const juce::String& sourceId);

/** Colour of a source identifier; the accent colour for an unknown one. */
juce::Colour sourceColourForId (const juce::String& sourceId);

/** Colour of a source by its index 1..7; palette::accent for any other index. */
juce::Colour sourceColourForIndex (int source);

/** Modulation destination (zelvane::dsp::ModDestination) of a parameter identifier, 0 when the
    parameter is no destination. */
int destinationForParameterId (const juce::String& parameterId);

/** Short source tags shown by the matrix page, index = source 0..7 ("OFF" ... "DCW2"). */
extern const juce::StringArray sourceTags;

/** One destination offered by a source chip's assign menu. */
struct AssignMenuRow
{
    int itemId;         ///< menu item id, 101 upwards in menu order
    int destination;    ///< zelvane::dsp::ModDestination
    const char* text;   ///< item text
};

/** The assign menu's destinations in menu order. It offers some destinations no knob shows a
    ring for (OSC 2 detune, sub and noise level, output) and leaves out amp, pitch, detune in Hz,
    phase, sub DCW, drift and the pulse widths. */
inline constexpr AssignMenuRow assignMenuDestinations[] {
    { 101, dsp::destOsc1Dcw, "OSC 1 DCW" },
    { 102, dsp::destOsc2Dcw, "OSC 2 DCW" },
    { 103, dsp::destOsc2Detune, "OSC 2 detune" },
    { 104, dsp::destOsc1Level, "OSC 1 level" },
    { 105, dsp::destOsc2Level, "OSC 2 level" },
    { 106, dsp::destCutoff, "Filter cutoff" },
    { 107, dsp::destResonance, "Filter resonance" },
    { 108, dsp::destFilterEnv, "Filter envelope" },
    { 109, dsp::destDrive, "Drive" },
    { 110, dsp::destSubLevel, "Sub level" },
    { 111, dsp::destNoiseLevel, "Noise level" },
    { 112, dsp::destLfo1Rate, "LFO 1 rate" },
    { 113, dsp::destLfo1Depth, "LFO 1 depth" },
    { 114, dsp::destOutput, "Output" },
};
} // namespace zelvane::ui::matrix
