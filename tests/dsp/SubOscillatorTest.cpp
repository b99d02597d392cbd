#include "dsp/SubOscillator.h"
#include "dsp/PhaseDistortion.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace zelvane::dsp;

namespace
{
constexpr double rate = 88200.0;
SubOscillator makeSub (int mode, int shape, float dcw, float hz)
{
    SubOscillator sub;
    sub.prepare (rate);
    sub.shapeMode = mode;
    sub.shape = shape;
    sub.dcw = dcw;
    sub.loudness = waveLoudnessTable()[(size_t) shape];
    sub.increment = (float) (hz / rate);
    return sub;
}
} // namespace

TEST (SubOscillator, SineModeIgnoresShapeAndDcw)
{
    auto sub = makeSub (0, resTrapezoid, 1.0f, 110.0f);
    for (int n = 0; n < 4000; ++n)
        ASSERT_NEAR (sub.nextSample(), std::sin (twoPi * 110.0 * n / rate), 2.0e-3) << n;
}

TEST (SubOscillator, PdModeReadsTheShapeWithItsGain)
{
    // Without DCW the saw is a cosine; with full DCW a pulse is bent away from it, at its gain.
    auto plain = makeSub (1, saw, 0.0f, 110.0f);
    auto bent = makeSub (1, pulse, 1.0f, 110.0f);
    float largestBend = 0.0f;
    for (int n = 0; n < 4000; ++n)
    {
        const double cosine = std::cos (twoPi * 110.0 * n / rate);
        ASSERT_NEAR (plain.nextSample(), cosine * plain.loudness, 2.0e-3) << n;
        const float b = bent.nextSample();
        ASSERT_LE (std::abs (b), bent.loudness + 1.0e-6f);
        largestBend = std::max (largestBend, (float) std::abs (b - cosine * bent.loudness));
    }
    EXPECT_GT (largestBend, 0.5f);
}

TEST (SubOscillator, PhaseStaysInRangeForAnyIncrement)
{
    for (float increment : { 0.3f, -0.3f, 2.5f, std::numeric_limits<float>::quiet_NaN() })
    {
        SubOscillator sub;
        sub.prepare (rate);
        sub.increment = increment;
        for (int n = 0; n < 100; ++n)
        {
            ASSERT_TRUE (std::isfinite (sub.nextSample()));
            ASSERT_TRUE (sub.phase >= 0.0f && sub.phase < 1.0f) << increment;
        }
    }

    SubOscillator none;
    none.prepare (-1.0);
    EXPECT_EQ (none.inverseSampleRate, 0.0f);
}
