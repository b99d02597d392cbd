/*
 * Derives the DC blocker's coefficient from cutoff and rate, outside the per-sample path.
 */
#include "dsp/DcBlocker.h"

#include <algorithm>
#include <cmath>

namespace zelvane::dsp
{
namespace
{
constexpr float maxCutoffFractionOfRate = 0.45f;
constexpr float cutoffLimitWithoutRateHz = 20000.0f;

float clampDcCutoff (float cutoffHz, double sampleRate) noexcept
{
    // At 48000 Hz the limit is 21600 Hz.
    const float upper = sampleRate > 0.0 ? maxCutoffFractionOfRate * static_cast<float> (sampleRate)
                                         : cutoffLimitWithoutRateHz;
    return std::clamp (cutoffHz, 0.0f, upper);
}
} // namespace

float dcBlockerCoefficient (float cutoffHz, double sampleRate) noexcept
{
    // The negated comparison also catches a NaN rate.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate) || ! std::isfinite (cutoffHz))
        return 0.0f;

    // A cutoff of 10 Hz at 48000 Hz gives about 0.9987.
    return static_cast<float> (std::exp (-twoPi * static_cast<double> (clampDcCutoff (cutoffHz, sampleRate)) / sampleRate));
}

void DcBlocker::prepare (double newSampleRate, float cutoffHz) noexcept
{
    // The rate goes first because setCutoff clamps and derives the coefficient with it.
    sampleRate = newSampleRate;
    setCutoff (cutoffHz);
    reset();
}

void DcBlocker::setCutoff (float cutoffHz) noexcept
{
    // The cutoff already held is clamped again below, as the rate may have changed.
    if (! std::isfinite (cutoffHz))
        cutoffHz = cutoff;

    cutoff = clampDcCutoff (cutoffHz, sampleRate);
    coefficient = dcBlockerCoefficient (cutoff, sampleRate);
}
} // namespace zelvane::dsp
