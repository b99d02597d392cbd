/*
 * Measures where a signal's energy lies, either as the level left after a low-pass or as the mean
 * frequency of its spectrum. Both functions limit the requested range to the samples that exist
 * and return a fixed value when nothing can be measured, so callers need not check the range
 * first. They share no state: filters, transform and buffers are built afresh in each call.
 */
#include "tests/support/BandMeasure.h"
#include "tests/support/Biquad.h"
#include "tests/support/SignalMeasure.h"

#include <juce_dsp/juce_dsp.h>
#include <algorithm>
#include <cmath>

namespace zelvane::test
{
double lowBandLevelDb (const std::vector<float>& x, double sampleRate, double cornerHz, int start, int end)
{
    // Two sections with the Butterworth qualities of a fourth-order low-pass.
    auto first = Biquad::lowPass (cornerHz, 0.5411961, sampleRate);
    // At the corner each section's gain equals its quality, so the pair gives 0.5412 * 1.3066 =
    // 0.7071, the expected -3 dB.
    auto second = Biquad::lowPass (cornerHz, 1.3065630, sampleRate);
    start = std::clamp (start, 0, (int) x.size());
    // Clamping end against the clamped start turns a reversed range into an empty one: with 100
    // samples, 120 to 80 becomes 100 to 100 and yields -240.
    end = std::clamp (end, start, (int) x.size());

    double sum = 0.0;
    for (int n = 0; n < end; ++n)
    {
        const double y = second.process (first.process ((double) x[(std::size_t) n]));
        if (n >= start)
            sum += y * y;
    }
    return end > start ? gainToDb (std::sqrt (sum / (end - start))) : -240.0;
}

double spectralCentroidHz (const std::vector<float>& x, double sampleRate, int start, int end)
{
    constexpr int order = 12, size = 1 << order, hop = size / 2;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window ((std::size_t) size, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<double> magnitudes ((std::size_t) size / 2, 0.0);
    // JUCE's frequency-only transform works in place and needs twice the frame size; it overwrites
    // the buffer, hence the refill on each pass.
    std::vector<float> frame ((std::size_t) size * 2);
    start = std::max (start, 0);
    end = std::min (end, (int) x.size());

    // Only whole frames are used: a range of 8192 samples gives frames at 0, 2048 and 4096, and a
    // shorter tail is dropped.
    for (int at = start; at + size <= end; at += hop)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        std::copy (x.begin() + at, x.begin() + at + size, frame.begin());
        window.multiplyWithWindowingTable (frame.data(), (std::size_t) size);
        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (std::size_t bin = 0; bin < magnitudes.size(); ++bin)
            magnitudes[bin] += frame[bin];
    }

    double weighted = 0.0, total = 0.0;
    // Bin 0 is left out because a constant offset would add to the total at 0 Hz and pull the mean
    // down. At 48 kHz, bin 1 stands for 48000 / 4096 = 11.7 Hz.
    for (std::size_t bin = 1; bin < magnitudes.size(); ++bin)
    {
        weighted += (double) bin * sampleRate / size * magnitudes[bin];
        total += magnitudes[bin];
    }
    return total > 0.0 ? weighted / total : 0.0;
}
} // namespace zelvane::test
