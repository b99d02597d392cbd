#pragma once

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

/** Modulation destination (zelvane::dsp::ModDestination) of a parameter identifier, 0 when the
    parameter is no destination. */
int destinationForParameterId (const juce::String& parameterId);

/** Short source tags shown by the matrix page, index = source 0..7 ("OFF" ... "DCW2"). */
extern const juce::StringArray sourceTags;
} // namespace zelvane::ui::matrix
