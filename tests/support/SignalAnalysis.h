#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

namespace zelvane::test
{
/** Measurements on rendered audio. Ranges are [start, end) in samples of one channel. */
float peakLevel (const float* samples, int start, int end);
float rmsLevel (const float* samples, int start, int end);
double meanLevel (const float* samples, int start, int end);

/** Frequency in Hz from the rising zero crossings (linearly interpolated) of a signal with one
    crossing per cycle; 0 when fewer than two crossings are found. */
double zeroCrossingFrequency (const float* samples, int start, int end, double sampleRate);

/** Positions in samples (linearly interpolated between the two samples around each) of the
    rising zero crossings in [start, end). */
std::vector<double> risingZeroCrossings (const float* samples, int start, int end);

/** Largest absolute difference between neighbouring samples in [start, end). */
float largestStep (const float* samples, int start, int end);

/** True when every sample of every channel is finite. */
bool allFinite (const juce::AudioBuffer<float>& buffer);

/** Number of subnormal samples over all channels. */
int countSubnormals (const juce::AudioBuffer<float>& buffer);

/** Appends `tail` after `head` (same channel count). */
juce::AudioBuffer<float> concatenate (const juce::AudioBuffer<float>& head, const juce::AudioBuffer<float>& tail);
} // namespace zelvane::test
