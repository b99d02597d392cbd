#pragma once

#include "dsp/EngineParameters.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace zelvane
{
/** The raw values of the sound engine's parameters in a processor's tree (a null pointer for any
    the tree lacks), and the range of "lfo1Rate". Message thread, once the tree exists. */
dsp::EngineParameters bindEngineParameters (juce::AudioProcessorValueTreeState& tree);
} // namespace zelvane
