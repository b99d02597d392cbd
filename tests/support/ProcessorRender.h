#pragma once

#include "processor/ZelvaneAudioProcessor.h"
#include <vector>

namespace zelvane::test
{
/** A MIDI message at an absolute sample position of a render (may be negative or past the end). */
struct TimedMidi
{
    int samplePosition;
    juce::MidiMessage message;
};

/** Sets the output bus to mono (1) or stereo (2), the rate and block size, and calls prepareToPlay. */
void prepareProcessor (ZelvaneAudioProcessor& processor, double sampleRate, int blockSize,
                       int numOutputChannels = 2);

/** Runs processBlock over numSamples in blocks of blockSize (the last may be shorter). Each event
    goes into the block that holds its absolute position, at the offset relative to that block;
    events before the start go into the first block and events past the end into the last, with
    their out-of-range offsets kept. Returns the concatenated output. */
juce::AudioBuffer<float> renderProcessor (ZelvaneAudioProcessor& processor,
                                          const std::vector<TimedMidi>& events,
                                          int numSamples, int blockSize = 512, int numChannels = 2);

/** A line of notes as MIDI, with where each note starts. */
struct NoteLine
{
    std::vector<TimedMidi> events;
    std::vector<int> noteOns;
    int length = 0; ///< samples to render: half a second past the last note's end
};

/** count 16th notes of one key at 140 BPM from firstNoteOn on, the velocities (1..127) taken in
    turn from the pattern. Each note is held for three quarters of its length, so every note-on
    after the first comes while the last note still releases (unless its release is shorter). */
NoteLine sixteenthLine (int note, int count, const std::vector<int>& velocityPattern, int firstNoteOn,
                        double sampleRate);

/** Sets a parameter by its plain value (dB, Hz, seconds, choice index, 0/1) as a host would. */
void setParameter (ZelvaneAudioProcessor& processor, const juce::String& id, float plainValue);
} // namespace zelvane::test
