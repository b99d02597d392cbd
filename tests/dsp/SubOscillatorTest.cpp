/*
 * Compares the sub oscillator with sines and cosines computed directly, feeds it extreme
 * increments, and holds block rendering to single-sample stepping. Each test prepares an
 * oscillator, writes its settings straight into the public fields and then pulls samples, so phase
 * is the state that carries from one call to the next.
 */
#include "dsp/SubOscillator.h"
#include "dsp/PhaseDistortion.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include <algorithm>

using namespace zelvane::dsp;

namespace
{
constexpr double rate = 88200.0;
// The increment is in cycles per sample: 110 Hz at 88200 Hz gives about 0.00125. The shape indexes
// the gain table directly, so it has to be a valid one.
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
    // A resonant shape at full DCW is far from a sine, so either setting leaking into mode 0 would
    // break the tolerance.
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
        // The cosine is scaled by the same gain, so what remains is a difference in shape and not
        // in level.
        largestBend = std::max (largestBend, (float) std::abs (b - cosine * bent.loudness));
    }
    EXPECT_GT (largestBend, 0.5f);
}

TEST (SubOscillator, PhaseStaysInRangeForAnyIncrement)
{
    // A step of 2.5 passes more than two whole cycles, so wrapping by a single cycle would leave
    // the phase out of range.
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

TEST (SubOscillator, RenderGivesTheSamplesOfNextSampleInRunsOfAnyLength)
{
    struct Case { int mode, shape; float dcw, increment; };
    const Case cases[] = {
        { 0, 0, 0.0f, 0.0137f },    // sine
        { 0, 0, 0.0f, -0.41f },     // sine running backwards
        { 1, 1, 0.6f, 0.0213f },    // pd square
        { 1, 5, 0.9f, 0.0071f },    // pd resonant saw
        { 1, 8, 0.0f, 0.3f },       // pd "pwm"
        { 1, 42, 0.5f, 0.01f },     // unknown shape: silent
    };
    // The list adds up to 86 samples, so run starts keep shifting: after 23 rounds (1978 samples)
    // come 1, 3, 4 and 5, and the 64 is cut to the last 9.
    const int runs[] = { 1, 3, 4, 5, 64, 2, 7 };

    for (const auto& c : cases)
    {
        SubOscillator stepped, rendered;
        for (auto* sub : { &stepped, &rendered })
        {
            sub->prepare (96000.0);
            sub->shapeMode = c.mode;
            sub->shape = c.shape;
            sub->dcw = c.dcw;
            sub->loudness = 0.8f;
            sub->increment = c.increment;
        }

        std::vector<float> out (2000);
        for (int start = 0, k = 0; start < 2000; ++k)
        {
            const auto length = std::min (runs[k % 7], 2000 - start);
            rendered.render (out.data() + start, length);
            start += length;
        }

        for (std::size_t n = 0; n < out.size(); ++n)
        {
            const auto expected = stepped.nextSample();
            ASSERT_TRUE (zelvane::dsp::exactlyEqual (out[n], expected))
                << "mode " << c.mode << " shape " << c.shape << " sample " << n << ": " << out[n] << " vs " << expected;
        }
        // Equal samples alone would not show that a later call carries on from the same place.
        EXPECT_TRUE (zelvane::dsp::exactlyEqual (rendered.phase, stepped.phase));
    }
}
