#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

namespace zelvane::dsp
{
/** The monophonic sound engine. Plain class, held by value by the processor, driven only from
    the audio thread (prepare: from prepareToPlay while processing is stopped). */
class SynthEngine
{
public:
    explicit SynthEngine (juce::AudioProcessorValueTreeState& parameterTree);

    /** Message/host thread, while processing is stopped. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Audio thread. velocity 0..1; legato keeps the envelopes running. */
    void noteOn (int midiNote, float noteVelocity, bool legato);

    /** Audio thread. Releases the voice; currentNote becomes -1. */
    void noteOff();

    /** Audio thread. Adds the voice into [startSample, startSample + numSamples); never clears. */
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** Latency in whole host samples. */
    int getLatencySamples() const noexcept { return latencySamples; }

    std::atomic<float> modWheel { 0.0f };   ///< 0..1, written by the processor by atomic exchange
    std::atomic<float> aftertouch { 0.0f }; ///< 0..1, written by the processor by atomic exchange
    float pitchBend = 0.0f;                 ///< semitones
    float tempoBpm = 120.0f;                ///< beats per minute; not positive counts as 120
    int currentNote = -1;                   ///< MIDI note of the sounding voice, -1 when released

    /** Per matrix slot: amount x shaped source value of the latest rendered sample. Read by the
        editor without a lock. */
    std::atomic<float> modSlotOutputs[4] { {0.0f}, {0.0f}, {0.0f}, {0.0f} };

private:
    juce::AudioProcessorValueTreeState* tree = nullptr;
    double sampleRate = 0.0;
    int latencySamples = 0;
};
} // namespace zelvane::dsp
