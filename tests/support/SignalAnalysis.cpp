/*
 * Measures level, frequency, steps and sample validity of rendered audio. The range functions read
 * one channel through a raw pointer and trust the caller's bounds, and an empty range gives 0 or
 * no crossings. zeroCrossingFrequency builds on risingZeroCrossings; the buffer functions walk
 * every channel instead.
 */
#include "tests/support/SignalAnalysis.h"
#include <cmath>

namespace zelvane::test
{
float peakLevel (const float* samples, int start, int end)
{
    // A NaN never replaces the running peak, because std::max keeps its first argument when the
    // comparison fails. Use allFinite to detect one.
    float peak = 0.0f;
    for (int i = start; i < end; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

float rmsLevel (const float* samples, int start, int end)
{
    if (end <= start)
        return 0.0f;

    // Summing in double keeps small squares from being lost over long ranges.
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += (double) samples[i] * samples[i];
    return (float) std::sqrt (sum / (end - start));
}

double meanLevel (const float* samples, int start, int end)
{
    if (end <= start)
        return 0.0;

    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += samples[i];
    return sum / (end - start);
}

std::vector<double> risingZeroCrossings (const float* samples, int start, int end)
{
    std::vector<double> positions;
    // Starts one late so that both samples of a pair lie in the range. Values -1 at index 4 and 3
    // at index 5 give 4 + (-1) / (-4) = 4.25. A sample of exactly zero ends a crossing and cannot
    // begin the next one.
    for (int i = start + 1; i < end; ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            positions.push_back (i - 1 + samples[i - 1] / (double) (samples[i - 1] - samples[i]));
    return positions;
}

double zeroCrossingFrequency (const float* samples, int start, int end, double sampleRate)
{
    const auto crossings = risingZeroCrossings (samples, start, end);

    if (crossings.size() < 2 || crossings.back() <= crossings.front())
        return 0.0;

    // n crossings span n - 1 cycles: 11 crossings over 1000 samples at 48000 Hz give 10 * 48000 /
    // 1000 = 480 Hz.
    return (double) (crossings.size() - 1) * sampleRate / (crossings.back() - crossings.front());
}

float largestStep (const float* samples, int start, int end)
{
    float step = 0.0f;
    // The floor of 1 keeps samples[i - 1] inside the buffer when start is 0.
    for (int i = std::max (start, 1); i < end; ++i)
        step = std::max (step, std::abs (samples[i] - samples[i - 1]));
    return step;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

int countSubnormals (const juce::AudioBuffer<float>& buffer)
{
    int count = 0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::fpclassify (buffer.getSample (ch, i)) == FP_SUBNORMAL)
                ++count;
    return count;
}

juce::AudioBuffer<float> concatenate (const juce::AudioBuffer<float>& head, const juce::AudioBuffer<float>& tail)
{
    juce::AudioBuffer<float> joined (head.getNumChannels(), head.getNumSamples() + tail.getNumSamples());

    // The channel count comes from head, so tail needs at least as many channels.
    for (int ch = 0; ch < head.getNumChannels(); ++ch)
    {
        joined.copyFrom (ch, 0, head, ch, 0, head.getNumSamples());
        joined.copyFrom (ch, head.getNumSamples(), tail, ch, 0, tail.getNumSamples());
    }
    return joined;
}
} // namespace zelvane::test
