#include "dsp/SynthEngine.h"

namespace zelvane::dsp
{
SynthEngine::SynthEngine (juce::AudioProcessorValueTreeState& parameterTree)
    : tree (&parameterTree)
{
}

void SynthEngine::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
}

void SynthEngine::noteOn (int midiNote, float, bool)
{
    currentNote = midiNote;
}

void SynthEngine::noteOff()
{
    currentNote = -1;
}

void SynthEngine::render (juce::AudioBuffer<float>&, int, int)
{
}
} // namespace zelvane::dsp
