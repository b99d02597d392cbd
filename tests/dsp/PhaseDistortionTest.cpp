#include "dsp/PhaseDistortion.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace zelvane::dsp;

namespace
{
}

TEST (PhaseDistortionWave, WithoutDcwTheCosineShapesAreAPlainCosine)
{
    for (int k = 0; k < 64; ++k)
    {
        const float p = (float) k / 64.0f;
        const float cosine = (float) std::cos (twoPi * p);
        for (int shape : { saw, square, pulse, halfSine })
            EXPECT_NEAR (phaseDistortionWave (shape, p, 0.0f, resonanceRatio), cosine, 1.0e-5f) << "shape " << shape << " p " << p;

        // sinepulse sits an octave above
        EXPECT_NEAR (phaseDistortionWave (sinePulse, p, 0.0f, resonanceRatio), (float) std::cos (2.0 * twoPi * p), 1.0e-5f) << p;
    }
}

TEST (PhaseDistortionWave, SpotValuesAtFullDcw)
{
    struct Case { int shape; float phase; float expected; };
    const Case cases[] = {
        // saw: the first half of the cosine takes 1 % of the period, the rest falls back
        { saw, 0.0f, 1.0f }, { saw, 0.005f, 0.0f }, { saw, 0.01f, -1.0f }, { saw, 0.505f, 0.0f },
        // square: each half-cycle held, then turned over at its very end
        { square, 0.25f, 1.0f }, { square, 0.75f, -1.0f },
        // pulse: the cycle starts late, in the last 1 %
        { pulse, 0.5f, 1.0f }, { pulse, 0.99f, 1.0f }, { pulse, 0.995f, -1.0f },
        // sinepulse: a full cosine cycle within the first 1 %
        { sinePulse, 0.005f, -1.0f }, { sinePulse, 0.01f, 1.0f }, { sinePulse, 0.505f, -1.0f },
        // halfsine: plain first half, compressed second half
        { halfSine, 0.25f, 0.0f }, { halfSine, 0.5f, -1.0f }, { halfSine, 0.505f, 0.0f }, { halfSine, 0.8f, 1.0f },
        // resonant shapes read the cosine at 16 times the pitch at full DCW
        { resSaw, 1.0f / 32.0f, -0.9375f }, { resSaw, 0.5f, 1.0f },
        { resTriangle, 0.25f, 0.0f }, { resTriangle, 0.5f, 1.0f }, { resTriangle, 17.0f / 32.0f, -1.0f },
        { resTrapezoid, 1.0f / 64.0f, 1.0f }, { resTrapezoid, 0.75f + 1.0f / 64.0f, 0.46875f },
        { pwm, 0.25f, 1.0f }, { pwm, 0.75f, -1.0f },
        // out-of-range shapes are silent
        { -1, 0.3f, 0.0f }, { numWaveShapes, 0.3f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (phaseDistortionWave (c.shape, c.phase, 1.0f, resonanceRatio), c.expected, 2.0e-3f)
            << "shape " << c.shape << " phase " << c.phase;
}

TEST (PhaseDistortionWave, DcwIsClampedAndTheResonanceRatioFollowsIt)
{
    for (int shape = 0; shape < numWaveShapes; ++shape)
    {
        EXPECT_EQ (phaseDistortionWave (shape, 0.37f, 3.0f, resonanceRatio), phaseDistortionWave (shape, 0.37f, 1.0f, resonanceRatio));
        EXPECT_EQ (phaseDistortionWave (shape, 0.37f, -2.0f, resonanceRatio), phaseDistortionWave (shape, 0.37f, 0.0f, resonanceRatio));
        EXPECT_EQ (phaseDistortionWave (shape, 0.37f, std::numeric_limits<float>::quiet_NaN(), resonanceRatio),
                   phaseDistortionWave (shape, 0.37f, 0.0f, resonanceRatio));
    }

    // Half DCW: ratio 8.5, so a ressaw at phase 1/17 is at the bottom of its first resonant cycle
    // scaled by the falling window: 1 - 2 (1 - 1/17).
    EXPECT_NEAR (phaseDistortionWave (resSaw, 1.0f / 17.0f, 0.5f, resonanceRatio), 1.0f - 2.0f * (16.0f / 17.0f), 1.0e-4f);
}

TEST (WaveLoudness, GainsMatchTheSawAtFullDcw)
{
    const float expected[] = { 1.0f, 0.7073f, 0.7089f, 1.0f, 0.8192f, 1.0004f, 0.9983f, 1.2248f, 0.7071f };
    const auto& gains = waveLoudnessTable();
    for (int shape = 0; shape < numWaveShapes; ++shape)
        EXPECT_NEAR (gains[(size_t) shape], expected[shape], 6.0e-4f) << "shape " << shape;

    EXPECT_EQ (&waveLoudnessTable(), &gains); // one table, built once
}

TEST (PolyBlep, ResidualOfAStepOfTwo)
{
    const float dt = 0.1f;
    EXPECT_FLOAT_EQ (polyBlep (0.0f, dt), -1.0f);          // at the step: half of the step of 2
    EXPECT_FLOAT_EQ (polyBlep (0.05f, dt), -0.25f);
    EXPECT_NEAR (polyBlep (0.0999f, dt), 0.0f, 1.0e-5f);  // fades out within one sample
    EXPECT_FLOAT_EQ (polyBlep (0.5f, dt), 0.0f);
    EXPECT_NEAR (polyBlep (0.9001f, dt), 0.0f, 1.0e-5f);
    EXPECT_NEAR (polyBlep (0.95f, dt), 0.25f, 1.0e-5f);
    EXPECT_NEAR (polyBlep (0.99999f, dt), 1.0f, 1.0e-3f);

    EXPECT_EQ (polyBlep (0.0f, 0.0f), 0.0f);
    EXPECT_EQ (polyBlep (0.5f, -0.1f), 0.0f);
}

TEST (WrapPhase, BringsAnyPhaseIntoTheCycle)
{
    EXPECT_FLOAT_EQ (wrapPhase (1.25f), 0.25f);
    EXPECT_FLOAT_EQ (wrapPhase (-0.25f), 0.75f);
    EXPECT_FLOAT_EQ (wrapPhase (-3.5f), 0.5f);
    EXPECT_LT (wrapPhase (-1.0e-9f), 1.0f);
    EXPECT_GT (wrapPhase (-1.0e-9f), 0.9999f);
    EXPECT_EQ (wrapPhase (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (wrapPhase (std::numeric_limits<float>::infinity()), 0.0f);
}
