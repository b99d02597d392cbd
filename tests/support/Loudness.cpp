/*
 * Turns two channels of samples into one gated loudness figure and, separately, finds the largest
 * sample magnitude. Each channel runs through a shelf and then a low cut, the squares of both go
 * into one running total, and block powers read from that total pass two gates. Powers are
 * averaged as linear values; decibels serve only for the gate comparisons and the result.
 */
#include "tests/support/Loudness.h"
#include "tests/support/Biquad.h"

#include <algorithm>
#include <cmath>

namespace zelvane::test
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double blockSeconds = 0.4;
constexpr double stepSeconds = 0.1;
constexpr double absoluteGateLufs = -70.0;
constexpr double relativeGateLu = -10.0;
constexpr double silentLufs = -200.0;

/** The K-weighting pre-filter: a high shelf modelling the head (its analogue prototype, so it
    fits any sample rate; at 48 kHz it gives the published coefficients). */
Biquad headShelf (double sampleRate)
{
    constexpr double cornerHz = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // Prewarping with tan puts the corner at cornerHz at any rate. k stays positive and finite
    // only while the sample rate is above twice the corner, about 3364 Hz.
    const double k = std::tan (pi * cornerHz / sampleRate);
    const double high = std::pow (10.0, gainDb / 20.0);
    const double band = std::pow (high, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    Biquad s;
    s.b0 = (high + band * k / q + k * k) / a0;
    s.b1 = 2.0 * (k * k - high) / a0;
    s.b2 = (high - band * k / q + k * k) / a0;
    s.a1 = 2.0 * (k * k - 1.0) / a0;
    s.a2 = (1.0 - k / q + k * k) / a0;
    return s;
}

/** The K-weighting's low cut (its numerator stays 1, -2, 1 as published). */
Biquad lowCut (double sampleRate)
{
    constexpr double cornerHz = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan (pi * cornerHz / sampleRate);
    const double a0 = 1.0 + k / q + k * k;
    Biquad s;
    // Leaving these undivided by a0 makes the gain at the top of the band equal to a0, about 1.005
    // at 48 kHz.
    s.b0 = 1.0;
    s.b1 = -2.0;
    s.b2 = 1.0;
    s.a1 = 2.0 * (k * k - 1.0) / a0;
    s.a2 = (1.0 - k / q + k * k) / a0;
    return s;
}

std::vector<double> kWeighted (const std::vector<float>& x, double sampleRate)
{
    auto shelf = headShelf (sampleRate);
    auto cut = lowCut (sampleRate);
    std::vector<double> y (x.size());
    for (std::size_t n = 0; n < x.size(); ++n)
        y[n] = cut.process (shelf.process ((double) x[n]));
    return y;
}

// The check keeps log10 away from zero. A power of 1 reads -0.691.
double lufsOfPower (double power) { return power > 0.0 ? -0.691 + 10.0 * std::log10 (power) : silentLufs; }
} // namespace

double integratedLoudness (const std::vector<float>& left, const std::vector<float>& right, double sampleRate)
{
    const auto l = kWeighted (left, sampleRate);
    const auto r = kWeighted (right, sampleRate);
    const auto length = std::min (l.size(), r.size());
    const auto block = (std::size_t) std::lround (blockSeconds * sampleRate);
    const auto step = (std::size_t) std::lround (stepSeconds * sampleRate);

    // Running sum of both channels' squares, so each block's power is one difference.
    std::vector<double> cumulative (length + 1, 0.0);
    for (std::size_t n = 0; n < length; ++n)
        cumulative[n + 1] = cumulative[n] + l[n] * l[n] + r[n] * r[n];

    std::vector<double> powers;
    // Only whole blocks count. One second at 48 kHz has blocks of 19200 samples starting at 0,
    // 4800 and so on up to 28800, which makes seven.
    for (std::size_t start = 0; start + block <= length; start += step)
    {
        const double power = (cumulative[start + block] - cumulative[start]) / (double) block;
        if (lufsOfPower (power) > absoluteGateLufs)
            powers.push_back (power);
    }

    if (powers.empty())
        return silentLufs;

    double sum = 0.0;
    for (const double p : powers)
        sum += p;
    // If the blocks that passed the first gate average -20 LUFS, the second gate sits at -30.
    const double relativeGate = lufsOfPower (sum / (double) powers.size()) + relativeGateLu;

    double gatedSum = 0.0;
    int gatedCount = 0;
    for (const double p : powers)
        if (lufsOfPower (p) > relativeGate)
        {
            gatedSum += p;
            ++gatedCount;
        }

    return gatedCount > 0 ? lufsOfPower (gatedSum / gatedCount) : silentLufs;
}

double peakDbfs (const std::vector<float>& left, const std::vector<float>& right)
{
    float peak = 0.0f;
    for (const auto* channel : { &left, &right })
        for (const float v : *channel)
            peak = std::max (peak, std::abs (v));
    // Taken from the unweighted samples: a peak of 0.5 reads about -6.02.
    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -240.0;
}
} // namespace zelvane::test
