#pragma once

// Measurements on rendered sample blocks for the sound tests: tone amplitude by a windowed
// single-bin DFT, averaged noise power at chosen frequencies, a least-squares slope in dB per
// octave, and simple level helpers.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace zelvane::test
{
inline constexpr double measurePi = 3.141592653589793;

inline double gainToDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

/** Hann-windowed DFT bin at `frequencyHz` over samples [start, start + length). Returns the
    complex value scaled so that a sine of amplitude A reads as magnitude A. */
inline std::complex<double> windowedBin (const std::vector<float>& x, double frequencyHz, double sampleRate,
                                         std::size_t start, std::size_t length)
{
    // Both the bin's phasor and the window's cosine advance by rotation (no trig per sample).
    const std::complex<double> binStep = std::polar (1.0, -2.0 * measurePi * frequencyHz / sampleRate);
    const std::complex<double> windowStep = std::polar (1.0, 2.0 * measurePi / (double) (length - 1));
    std::complex<double> binPhasor { 1.0, 0.0 };
    std::complex<double> windowPhasor { 1.0, 0.0 };
    std::complex<double> sum {};
    double windowSum = 0.0;
    for (std::size_t n = 0; n < length; ++n)
    {
        const double window = 0.5 - 0.5 * windowPhasor.real();
        sum += window * (double) x[start + n] * binPhasor;
        windowSum += window;
        binPhasor *= binStep;
        windowPhasor *= windowStep;
    }
    return 2.0 * sum / windowSum;
}

/** Amplitude of the component at `frequencyHz` in the last `length` samples of x (skip the
    start so filters have settled). */
inline double toneAmplitude (const std::vector<float>& x, double frequencyHz, double sampleRate, std::size_t length)
{
    length = std::min (length, x.size());
    return std::abs (windowedBin (x, frequencyHz, sampleRate, x.size() - length, length));
}

/** Mean power at `frequencyHz`, averaged over consecutive blocks of `blockLength` samples. */
inline double averagedPower (const std::vector<float>& x, double frequencyHz, double sampleRate, std::size_t blockLength)
{
    double total = 0.0;
    std::size_t blocks = 0;
    for (std::size_t start = 0; start + blockLength <= x.size(); start += blockLength, ++blocks)
        total += std::norm (windowedBin (x, frequencyHz, sampleRate, start, blockLength));
    return blocks > 0 ? total / (double) blocks : 0.0;
}

/** Least-squares slope of level (dB) against log2 of frequency: dB per octave. */
inline double slopeDbPerOctave (const std::vector<double>& frequencies, const std::vector<double>& levelsDb)
{
    const auto count = (double) frequencies.size();
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (std::size_t i = 0; i < frequencies.size(); ++i)
    {
        const double octave = std::log2 (frequencies[i]);
        sx += octave;
        sy += levelsDb[i];
        sxx += octave * octave;
        sxy += octave * levelsDb[i];
    }
    return (count * sxy - sx * sy) / (count * sxx - sx * sx);
}

inline std::vector<float> sineWave (double frequencyHz, double sampleRate, std::size_t length, float amplitude = 1.0f)
{
    std::vector<float> out (length);
    for (std::size_t n = 0; n < length; ++n)
        out[n] = amplitude * (float) std::sin (2.0 * measurePi * frequencyHz * (double) n / sampleRate);
    return out;
}

inline float peakAbs (const std::vector<float>& x, std::size_t start = 0)
{
    float peak = 0.0f;
    for (std::size_t n = start; n < x.size(); ++n)
        peak = std::max (peak, std::abs (x[n]));
    return peak;
}

inline double mean (const std::vector<float>& x, std::size_t start = 0)
{
    double sum = 0.0;
    for (std::size_t n = start; n < x.size(); ++n)
        sum += x[n];
    return x.size() > start ? sum / (double) (x.size() - start) : 0.0;
}

inline bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

/** True for a subnormal float (the slow path on most FPUs). */
inline bool isSubnormal (float v) { return std::fpclassify (v) == FP_SUBNORMAL; }
} // namespace zelvane::test
