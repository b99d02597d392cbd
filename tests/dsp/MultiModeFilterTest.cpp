#include "dsp/MultiModeFilter.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace zelvane::dsp;
using namespace zelvane::test;

namespace
{
constexpr double oversampledRate = 96000.0;

/** Steady-state gain of `model` for a sine at `frequencyHz`, in dB. */
double measuredGainDb (int model, float cutoffHz, float resonance, double frequencyHz, double rate = oversampledRate)
{
    MultiModeFilter filter;
    filter.prepare (rate, 1);
    filter.setModelImmediately (model);
    filter.setCutoff (cutoffHz);
    filter.setResonance (resonance);

    // Low level keeps the saturating feedback paths in their linear region.
    constexpr float level = 0.01f;
    const auto in = sineWave (frequencyHz, rate, (std::size_t) rate, level);
    std::vector<float> out (in.size());
    for (std::size_t n = 0; n < in.size(); ++n)
        out[n] = filter.process (in[n]);

    return gainToDb (toneAmplitude (out, frequencyHz, rate, (std::size_t) (rate / 2)) / level);
}
} // namespace

TEST (FilterCorners, CutoffIsClampedToTwentyHertzAndFortyFivePercentOfTheRate)
{
    EXPECT_FLOAT_EQ (clampFilterCutoff (50000.0f, 88200.0), 39690.0f);
    EXPECT_FLOAT_EQ (clampFilterCutoff (5.0f, 88200.0), 20.0f);
    EXPECT_FLOAT_EQ (clampFilterCutoff (1234.5f, 88200.0), 1234.5f);
    EXPECT_FLOAT_EQ (clampFilterCutoff (std::nanf (""), 88200.0), 20.0f);
}

TEST (FilterCorners, PhaserCornersSpreadGeometricallyFromHalfToTwiceTheCentre)
{
    const auto corners = phaserCornerFrequencies (1000.0f, 96000.0);
    const float expected[] = { 500.0f, 659.75f, 870.55f, 1148.70f, 1515.72f, 2000.0f };
    for (std::size_t i = 0; i < corners.size(); ++i)
        EXPECT_NEAR (corners[i], expected[i], 0.05f) << i;

    // Near the top of the band the upper corners stop at 0.45 x rate.
    const auto high = phaserCornerFrequencies (30000.0f, 88200.0);
    EXPECT_FLOAT_EQ (high[0], 15000.0f);
    EXPECT_FLOAT_EQ (high[5], 39690.0f);
}

TEST (MultiModeFilter, LowPassModelsPassTheBandAndCutFourTimesTheCutoff)
{
    struct Case { int model; double maxStopDb; };
    for (const auto& c : { Case { filterLadder, -40.0 }, Case { filterDiode, -40.0 }, Case { filterState, -40.0 } })
    {
        const double pass = measuredGainDb (c.model, 1000.0f, 0.0f, 200.0);
        const double stop = measuredGainDb (c.model, 1000.0f, 0.0f, 4000.0);
        EXPECT_NEAR (pass, c.model == filterState ? gainToDb (0.85) : 0.0, 1.5) << c.model;
        EXPECT_LT (stop - pass, c.maxStopDb) << c.model;
    }
}

TEST (MultiModeFilter, ResonanceRaisesAPeakAtTheCutoff)
{
    for (int model : { filterLadder, filterDiode })
    {
        const double flatAtCutoff = measuredGainDb (model, 2000.0f, 0.0f, 2000.0);
        const double resonantAtCutoff = measuredGainDb (model, 2000.0f, 0.9f, 2000.0);
        const double resonantPass = measuredGainDb (model, 2000.0f, 0.9f, 200.0);
        EXPECT_GT (resonantAtCutoff - flatAtCutoff, 15.0) << model;
        EXPECT_GT (resonantAtCutoff, resonantPass + 6.0) << model;
    }

    // At full resonance the ladder's input boost (1 + k/2) holds the pass band within a few
    // dB; without it the feedback alone would pull it down by 1 / (1 + k), about 14 dB.
    EXPECT_GT (measuredGainDb (filterLadder, 2000.0f, 1.0f, 200.0), -6.0);
}

TEST (MultiModeFilter, PhaseModelIsANotchingAllPassMix)
{
    // Half dry plus half through six all-passes: unity far below, cancellation somewhere
    // among the corners, never louder than the input without feedback.
    EXPECT_NEAR (measuredGainDb (filterPhase, 1000.0f, 0.0f, 30.0), 0.0, 0.5);
    double deepest = 0.0;
    for (double f = 300.0; f <= 4000.0; f *= 1.05)
        deepest = std::min (deepest, measuredGainDb (filterPhase, 1000.0f, 0.0f, f));
    EXPECT_LT (deepest, -20.0);
}

TEST (MultiModeFilter, FullResonanceStaysFiniteAndBoundedAtEveryOversampledRate)
{
    for (double hostRate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 })
    {
        const double rate = 2.0 * hostRate;
        for (int model = 0; model < numFilterModels; ++model)
        {
            MultiModeFilter filter;
            filter.prepare (rate, 1);
            filter.setModelImmediately (model);
            filter.setResonance (1.0f);

            constexpr float inputPeak = 4.0f;
            std::mt19937 random (7);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            float peak = 0.0f;
            bool finite = true;
            const auto total = (std::size_t) (rate * 0.5);
            for (std::size_t n = 0; n < total; ++n)
            {
                // Sweep 20 Hz .. 20 kHz (and beyond, into the clamp) while hitting it with loud
                // noise bursts, then let it ring on its own.
                const double position = (double) n / (double) total;
                filter.setCutoff ((float) (20.0 * std::pow (2000.0, position)));
                const float x = position < 0.7 && (n / 512) % 2 == 0 ? inputPeak * noise (random) : 0.0f;
                const float y = filter.process (x);
                finite = finite && std::isfinite (y);
                peak = std::max (peak, std::abs (y));
            }
            EXPECT_TRUE (finite) << "model " << model << " at " << rate;
            // The three low-pass models saturate their feedback; the phaser is linear, its loop
            // gain 0.95 allowing (1 / (1 - 0.95) + 1) / 2 = 10.5 times the input at most.
            const float bound = model == filterPhase ? 10.5f * inputPeak : 12.0f;
            EXPECT_LT (peak, bound) << "model " << model << " at " << rate;
        }
    }
}

TEST (MultiModeFilter, GainsForFourCutoffsAreSetCutoffsBitForBit)
{
    // Below the floor, across the band, at and above the 0.45 x rate ceiling.
    const float cutoffs[] = { 0.0f, 5.0f, 20.0f, 20.5f, 440.0f, 1234.567f, 8000.0f, 19999.9f,
                              20000.0f, 21599.0f, 39690.0f, 43000.0f, 1.0e9f, 73.3f, 3.0e4f, 96.0f };
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 8000.0 })
        for (std::size_t first = 0; first < std::size (cutoffs); first += 4)
        {
            const float four[4] = { cutoffs[first], cutoffs[first + 1], cutoffs[first + 2], cutoffs[first + 3] };
            MultiModeFilter::OnePoleGains gains[4];
            MultiModeFilter::gainsForCutoffs (four, rate, gains);

            for (std::size_t k = 0; k < 4; ++k)
            {
                MultiModeFilter filter;
                filter.prepare (rate, 1);
                filter.setCutoff (four[k]);
                for (const auto* expected : { &filter.ladder.gains, &filter.diode.gains, &filter.state.gains })
                {
                    EXPECT_EQ (gains[k].bigG, expected->bigG) << four[k] << " Hz at " << rate;
                    EXPECT_EQ (gains[k].inverseOnePlusG, expected->inverseOnePlusG) << four[k] << " Hz at " << rate;
                    EXPECT_EQ (gains[k].bigGSquared, expected->bigGSquared) << four[k] << " Hz at " << rate;
                    EXPECT_EQ (gains[k].bigGCubed, expected->bigGCubed) << four[k] << " Hz at " << rate;
                }
                EXPECT_EQ (diodeLowCoefficient (rate), filter.diode.lowCoefficient) << rate;
            }
        }
}

TEST (MultiModeFilter, ModelChangeRunsBothModelsThroughAnEqualPowerFade)
{
    constexpr int fade = 480; // 5 ms at 96 kHz
    MultiModeFilter filter;
    filter.prepare (oversampledRate, fade);
    filter.setCutoff (1500.0f);
    filter.setResonance (0.5f);

    const auto in = sineWave (330.0, oversampledRate, 4000, 0.5f);
    for (std::size_t n = 0; n < 1000; ++n)
        filter.process (in[n]);

    // References: the same filter continuing on each model alone, from the same states.
    MultiModeFilter ladderOnly = filter;
    MultiModeFilter phaseOnly = filter;
    phaseOnly.setModelImmediately (filterPhase);

    filter.setModel (filterPhase);
    for (std::size_t n = 1000; n < in.size(); ++n)
    {
        const int remaining = filter.fade.remaining;
        const float oldOut = ladderOnly.process (in[n]);
        const float newOut = phaseOnly.process (in[n]);
        const float out = filter.process (in[n]);
        if (remaining > 0)
        {
            const double theta = (1.0 - remaining / (double) fade) * measurePi / 2.0;
            ASSERT_NEAR (out, oldOut * std::cos (theta) + newOut * std::sin (theta), 1.0e-5) << n;
        }
        else
        {
            ASSERT_FLOAT_EQ (out, newOut) << n;
        }
    }
}

TEST (MultiModeFilter, LongTailsNeverGoSubnormal)
{
    for (int model = 0; model < numFilterModels; ++model)
    {
        MultiModeFilter filter;
        filter.prepare (oversampledRate, 1);
        filter.setModelImmediately (model);
        filter.setCutoff (200.0f);
        filter.setResonance (0.3f);
        filter.process (1.0f);

        bool subnormal = false;
        for (int n = 0; n < 20 * (int) oversampledRate && ! subnormal; ++n)
        {
            const float y = filter.process (0.0f);
            const auto& l = filter.ladder;
            const auto& d = filter.diode;
            const auto& s = filter.state;
            subnormal = isSubnormal (y) || isSubnormal (l.s1) || isSubnormal (l.s4) || isSubnormal (d.d1)
                     || isSubnormal (d.d4) || isSubnormal (d.lowState) || isSubnormal (s.t1) || isSubnormal (s.t4)
                     || isSubnormal (filter.phase.z[0]) || isSubnormal (filter.phase.z[5])
                     || isSubnormal (filter.phase.lastOutput);
        }
        EXPECT_FALSE (subnormal) << "model " << model;
    }
}

TEST (MultiModeFilter, BadInputDoesNotPoisonTheFilter)
{
    MultiModeFilter filter;
    filter.prepare (oversampledRate, 1);
    filter.setCutoff (1000.0f);
    filter.setCutoff (std::nanf ("")); // ignored: the 1 kHz coefficients stay
    filter.setResonance (std::numeric_limits<float>::infinity());
    filter.setSampleRate (0.0);

    for (int model = 0; model < numFilterModels; ++model)
    {
        filter.setModelImmediately (model);
        filter.process (std::numeric_limits<float>::quiet_NaN());
        float y = 0.0f;
        for (int n = 0; n < 64; ++n)
            y = filter.process (0.5f);
        EXPECT_TRUE (std::isfinite (y)) << model;
    }
    EXPECT_EQ (filter.processModel (9, 0.25f), 0.25f);
}

TEST (MultiModeFilter, LadderPassBandFollowsItsInputGainAsResonanceRises)
{
    // Deep in the pass band the linear ladder's gain is (1 + k/2) / (1 + k) for feedback k: the
    // input boost wins back part of what the feedback takes, from 0 dB without resonance to about
    // -4.4 dB at full resonance.
    for (float q : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        const double k = ladderFeedbackPerResonance * q;
        const double expectedDb = gainToDb ((1.0 + 0.5 * k) / (1.0 + k));
        EXPECT_NEAR (measuredGainDb (filterLadder, 4000.0f, q, 50.0), expectedDb, 0.2) << "resonance " << q;
    }
}
