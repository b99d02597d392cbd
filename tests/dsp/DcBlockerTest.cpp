/*
 * Checks a DC blocker's coefficient limits, its frequency response and its behaviour at numeric
 * edges. Signals run sample by sample through a blocker prepared beforehand, and the output is
 * judged by amplitude, mean or peak. Steady-state measurements skip the opening stretch so that
 * the filter's settling does not count.
 */
#include "dsp/DcBlocker.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zelvane::dsp;
using namespace zelvane::test;

namespace
{
std::vector<float> filtered (DcBlocker& blocker, const std::vector<float>& in)
{
    std::vector<float> out (in.size());
    for (std::size_t n = 0; n < in.size(); ++n)
        out[n] = blocker.process (in[n]);
    return out;
}

double measuredGainDb (float cutoffHz, double frequencyHz, double rate)
{
    DcBlocker blocker;
    blocker.prepare (rate, cutoffHz);
    const auto length = (std::size_t) (rate * 2.0);
    // Measures from one second in, past the settling; the output amplitude equals the gain only
    // for a unit-amplitude input.
    return gainToDb (toneAmplitude (filtered (blocker, sineWave (frequencyHz, rate, length)), frequencyHz, rate, length / 2));
}
} // namespace

TEST (DcBlocker, CoefficientFollowsTheCutoffAndRate)
{
    EXPECT_NEAR (dcBlockerCoefficient (10.0f, 44100.0), 0.998576, 1.0e-6);
    EXPECT_NEAR (dcBlockerCoefficient (15.0f, 96000.0), 0.999019, 1.0e-6);
    // The cutoff is capped at 0.45 of the rate: 0.45 x 48000 = 21600 Hz.
    EXPECT_FLOAT_EQ (dcBlockerCoefficient (1.0e6f, 48000.0), dcBlockerCoefficient (21600.0f, 48000.0));
    EXPECT_FLOAT_EQ (dcBlockerCoefficient (-5.0f, 48000.0), 1.0f);
    EXPECT_EQ (dcBlockerCoefficient (10.0f, 0.0), 0.0f);
    EXPECT_EQ (dcBlockerCoefficient (10.0f, -48000.0), 0.0f);

    DcBlocker blocker;
    blocker.prepare (48000.0, 10.0f);
    blocker.setCutoff (std::numeric_limits<float>::quiet_NaN()); // ignored
    EXPECT_FLOAT_EQ (blocker.cutoff, 10.0f);
    EXPECT_FLOAT_EQ (blocker.coefficient, dcBlockerCoefficient (10.0f, 48000.0));
}

TEST (DcBlocker, RemovesDcAndKeepsTheBand)
{
    constexpr double rate = 48000.0;
    DcBlocker blocker;
    blocker.prepare (rate, 10.0f);

    auto in = sineWave (1000.0, rate, (std::size_t) (rate * 3.0), 0.5f);
    for (auto& v : in)
        v += 0.5f;
    const auto out = filtered (blocker, in);

    // The last second holds 1000 whole periods, so the sine averages out and only leftover DC
    // remains.
    EXPECT_LT (std::abs (mean (out, (std::size_t) (rate * 2.0))), 1.0e-3);
    EXPECT_NEAR (toneAmplitude (out, 1000.0, rate, (std::size_t) rate), 0.5, 0.5 * 0.01);
}

TEST (DcBlocker, ResponseIsAFirstOrderHighPass)
{
    constexpr double rate = 48000.0;
    // -3 dB at the cutoff, about -20 dB a decade below, flat well above.
    EXPECT_NEAR (measuredGainDb (200.0f, 200.0, rate), -3.0, 0.3);
    // A tenth of the cutoff: 0.1 / sqrt(1.01) is about -20.04 dB.
    EXPECT_NEAR (measuredGainDb (200.0f, 20.0, rate), -20.0, 0.6);
    EXPECT_NEAR (measuredGainDb (200.0f, 5000.0, rate), 0.0, 0.2); // the pole's gain c trims the top slightly
}

TEST (DcBlocker, WithoutARateItOutputsSilence)
{
    DcBlocker blocker;
    blocker.prepare (0.0, 10.0f);
    EXPECT_EQ (blocker.coefficient, 0.0f);
    EXPECT_EQ (peakAbs (filtered (blocker, sineWave (100.0, 1000.0, 256))), 0.0f);
}

TEST (DcBlocker, DecayingTailNeverGoesSubnormal)
{
    DcBlocker blocker;
    blocker.prepare (48000.0, 1000.0f);
    blocker.process (1.0f);
    bool subnormal = false;
    // At roughly 0.88 kept per sample, a plain decay would turn subnormal within a thousand
    // samples, so this runs far beyond that. The stored output is checked too, because it feeds
    // the next step.
    for (int n = 0; n < 200000 && ! subnormal; ++n)
        subnormal = isSubnormal (blocker.process (0.0f)) || isSubnormal (blocker.lastOutput);
    EXPECT_FALSE (subnormal);
}
