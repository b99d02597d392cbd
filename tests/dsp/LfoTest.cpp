#include "dsp/Lfo.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#if defined(__unix__)
 #include <stdlib.h>
#endif

using namespace zelvane::dsp;
using namespace zelvane::test;

namespace
{
constexpr double hostRate = 48000.0;

/** Renders `seconds` of the LFO and returns its samples. */
std::vector<float> renderLfo (Lfo& lfo, double seconds)
{
    std::vector<float> out ((std::size_t) (seconds * lfo.sampleRate));
    for (auto& v : out)
        v = lfo.nextValue();
    return out;
}

/** Frequency in Hz from the rising zero crossings (interpolated) between the first and last. */
double measuredFrequency (const std::vector<float>& x, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t n = 1; n < x.size(); ++n)
        if (x[n - 1] < 0.0f && x[n] >= 0.0f)
        {
            const double t = (double) (n - 1) + (double) x[n - 1] / ((double) x[n - 1] - (double) x[n]);
            if (crossings++ == 0)
                first = t;
            last = t;
        }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

Lfo preparedLfo (double rate = hostRate)
{
    Lfo lfo;
    lfo.prepare (rate, 0x010F010Fu);
    return lfo;
}
} // namespace

TEST (LfoSyncDivisions, TableRunsFromOneBarToAThirtySecond)
{
    const std::pair<const char*, double> expected[] = {
        { "1/1", 4.0 }, { "1/2", 2.0 }, { "1/3", 4.0 / 3.0 }, { "1/4", 1.0 }, { "1/6", 2.0 / 3.0 },
        { "1/8", 0.5 }, { "1/12", 1.0 / 3.0 }, { "1/16", 0.25 }, { "1/24", 1.0 / 6.0 }, { "1/32", 0.125 },
    };
    ASSERT_EQ (lfoSyncDivisions.size(), std::size (expected));
    for (std::size_t i = 0; i < lfoSyncDivisions.size(); ++i)
    {
        EXPECT_EQ (std::string (lfoSyncDivisions[i].label), expected[i].first);
        EXPECT_NEAR (lfoSyncDivisions[i].beats, expected[i].second, 1.0e-6);
        // Every division's centre position picks it back.
        EXPECT_EQ (syncDivisionIndex ((float) i / 9.0f), (int) i);
    }
}

TEST (LfoSyncDivisions, NormalisedRatePicksTheDivisionWithHalvesRoundedUp)
{
    struct Case { float position; float beats; };
    const Case cases[] = {
        { 0.0f, 4.0f },
        { 0.5f, 0.5f },           // 4.5 is a tie: it goes up to "1/8", not down to "1/6"
        { 0.49999997f, 0.5f },    // the same tie arriving one ulp low from a range conversion
        { 0.48f, 2.0f / 3.0f },   // 4.32: "1/6"
        { 1.0f / 18.0f, 2.0f },   // 0.5 exactly: "1/2"
        { 1.0f, 0.125f },
        { -3.0f, 4.0f },
        { 7.0f, 0.125f },
        { std::numeric_limits<float>::quiet_NaN(), 4.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (syncDivisionBeats (c.position), c.beats) << c.position;
}

TEST (LfoSyncDivisions, DefaultRateOfTheLogRangeSelectsAnEighth)
{
    // The rate parameter's range: 0.05 .. 20 Hz with the skew that puts the geometric mean
    // (1 Hz) at mid travel, computed in single precision as the layout does.
    juce::NormalisableRange<float> range (0.05f, 20.0f);
    range.skew = std::log (0.5f) / std::log ((std::sqrt (0.05f * 20.0f) - 0.05f) / (20.0f - 0.05f));

    const float position = range.convertTo0to1 (1.0f);
    EXPECT_NEAR (position, 0.5f, 1.0e-5f);
    EXPECT_STREQ (lfoSyncDivisions[(std::size_t) syncDivisionIndex (position)].label, "1/8");

    // So 1 Hz synced at 120 BPM runs at 4 Hz.
    Lfo lfo = preparedLfo();
    lfo.setTempo (120.0f);
    lfo.update (1.0f, position, lfoSine, true, 0.0f);
    EXPECT_NEAR (measuredFrequency (renderLfo (lfo, 2.0), hostRate), 4.0, 1.0e-3);
}

TEST (Lfo, SyncedRatesFollowTheTempo)
{
    struct Case { float tempo; std::size_t division; double hz; };
    const Case cases[] = {
        { 120.0f, 3, 2.0 },   // "1/4"
        { 120.0f, 0, 0.5 },   // "1/1"
        { 90.0f, 9, 12.0 },   // "1/32"
        { 0.0f, 3, 2.0 },     // no tempo: 120 BPM
        { -40.0f, 3, 2.0 },
        { std::numeric_limits<float>::quiet_NaN(), 3, 2.0 },
        { std::numeric_limits<float>::infinity(), 3, 2.0 },
    };
    for (const auto& c : cases)
    {
        Lfo lfo = preparedLfo();
        lfo.update (5.0f, (float) c.division / 9.0f, lfoSine, true, 0.0f);
        lfo.setTempo (c.tempo);
        EXPECT_FLOAT_EQ (lfo.tempoBpm, std::isfinite (c.tempo) && c.tempo > 0.0f ? c.tempo : 120.0f);
        EXPECT_NEAR (lfo.currentRateHz(), c.hz, 1.0e-4) << c.tempo;
        EXPECT_NEAR (measuredFrequency (renderLfo (lfo, 4.0), hostRate), c.hz, c.hz * 2.0e-3) << c.tempo;
    }

    // A tempo written straight into the member is sanitised before it reaches the increment.
    Lfo lfo = preparedLfo();
    lfo.update (5.0f, 3.0f / 9.0f, lfoSine, true, 0.0f);
    lfo.tempoBpm = std::numeric_limits<float>::quiet_NaN();
    lfo.recomputeIncrement();
    EXPECT_TRUE (std::isfinite (lfo.increment));
    EXPECT_NEAR (lfo.increment * hostRate, 2.0, 1.0e-4);

    // Unsynced: the free rate, clamped to 0.001 .. 200 Hz, and the tempo has no effect.
    lfo.update (5.0f, 0.0f, lfoSine, false, 0.0f);
    lfo.setTempo (200.0f);
    EXPECT_NEAR (measuredFrequency (renderLfo (lfo, 2.0), hostRate), 5.0, 5.0e-3);
    lfo.update (1000.0f, 0.0f, 9, false, 0.0f);
    EXPECT_FLOAT_EQ (lfo.currentRateHz(), 200.0f);
    EXPECT_EQ (lfo.shape, lfoSampleAndHold);
}

TEST (Lfo, ShapesStartWhereExpectedAndFollowTheirForm)
{
    struct Case { int shape; float offsetDegrees; float first; float quarter; float threeQuarters; };
    const Case cases[] = {
        { lfoSine, 0.0f, 0.0f, 1.0f, -1.0f },
        { lfoSine, 90.0f, 1.0f, 0.0f, 0.0f },       // starts at its peak
        { lfoTriangle, 0.0f, -1.0f, 0.0f, 0.0f },
        { lfoTriangle, 90.0f, 0.0f, 1.0f, -1.0f },
        { lfoSquare, 0.0f, 1.0f, 1.0f, -1.0f },
        { lfoSquare, 225.0f, -1.0f, -1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        Lfo lfo = preparedLfo();
        lfo.update (1.0f, 0.0f, c.shape, false, c.offsetDegrees);
        lfo.resetPhase (0.0f);
        const auto out = renderLfo (lfo, 1.0);
        EXPECT_NEAR (out[0], c.first, 1.0e-4) << c.shape << " @ " << c.offsetDegrees;
        // The single-precision phase drifts a little over a slow cycle.
        EXPECT_NEAR (out[12000], c.quarter, 5.0e-3) << c.shape << " @ " << c.offsetDegrees;
        EXPECT_NEAR (out[36000], c.threeQuarters, 5.0e-3) << c.shape << " @ " << c.offsetDegrees;
        EXPECT_LE (peakAbs (out), 1.0f);
    }

    // Shape indices past the list: the pure function gives 0, the settings clamp to the last.
    EXPECT_EQ (lfoShapeValue (9, 0.3f, 0.5f), 0.0f);
    EXPECT_EQ (lfoShapeValue (-1, 0.3f, 0.5f), 0.0f);

    // Sine rises from 0.
    Lfo lfo = preparedLfo();
    lfo.update (1.0f, 0.0f, lfoSine, false, 0.0f);
    const auto sine = renderLfo (lfo, 0.01);
    EXPECT_GT (sine[1], sine[0]);

    // Reset takes the fractional part of the start phase.
    lfo.resetPhase (1.25f);
    EXPECT_FLOAT_EQ (lfo.phase, 0.25f);
    EXPECT_NEAR (lfo.nextValue(), 1.0f, 1.0e-6f);
}

TEST (Lfo, SampleAndHoldDrawsOncePerCycleAndOnSwitching)
{
    Lfo lfo = preparedLfo();
    lfo.update (10.0f, 0.0f, lfoSine, false, 0.0f);
    EXPECT_EQ (lfo.heldValue, 0.0f);

    lfo.update (10.0f, 0.0f, lfoSampleAndHold, false, 0.0f);
    const float drawnOnSwitch = lfo.heldValue;
    EXPECT_NE (drawnOnSwitch, 0.0f);

    lfo.update (10.0f, 0.0f, lfoSampleAndHold, false, 0.0f); // same shape: no new draw
    EXPECT_EQ (lfo.heldValue, drawnOnSwitch);

    // Steps only at the 10 Hz wraps: every full hold lasts one cycle (4800 samples).
    const auto out = renderLfo (lfo, 2.0);
    std::vector<int> holds;
    int run = 1;
    for (std::size_t n = 1; n < out.size(); ++n, ++run)
        if (std::not_equal_to<float>{}(out[n], out[n - 1]))
        {
            holds.push_back (run);
            run = 0;
        }
    ASSERT_GE (holds.size(), 19u);
    for (std::size_t i = 1; i < holds.size(); ++i)
        EXPECT_NEAR (holds[i], 4800, 1) << i;
    EXPECT_LE (peakAbs (out), 1.0f);

    lfo.resetPhase (0.0f);
    EXPECT_NE (lfo.heldValue, 0.0f); // reset in s&h mode draws a fresh value
}

TEST (Lfo, HeldValuesComeFromTheFortyEightBitGenerator)
{
    Lfo lfo;
    lfo.rng = 0x1234ABCDu;
#if defined(__unix__)
    // erand48 steps the same generator; its top 32 bits give our held value.
    unsigned short xsubi[3] = { (unsigned short) 0xABCD, (unsigned short) 0x1234, 0 };
    for (int i = 0; i < 100; ++i)
    {
        lfo.drawHeldValue();
        const double unit = erand48 (xsubi);
        const double expected = std::floor (unit * 4294967296.0) / 4294967296.0 * 2.0 - 1.0;
        ASSERT_NEAR (lfo.heldValue, expected, 1.0e-6) << i;
    }
#endif

    double sum = 0.0;
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < 20000; ++i)
    {
        lfo.drawHeldValue();
        sum += lfo.heldValue;
        lowest = std::min (lowest, lfo.heldValue);
        highest = std::max (highest, lfo.heldValue);
    }
    EXPECT_NEAR (sum / 20000.0, 0.0, 0.02);
    EXPECT_GE (lowest, -1.0f);
    EXPECT_LT (highest, 1.0f);
    EXPECT_LT (lowest, -0.99f);
    EXPECT_GT (highest, 0.99f);
}

TEST (Lfo, NonPositiveRateStandsStill)
{
    Lfo lfo = preparedLfo (0.0);
    lfo.update (5.0f, 0.0f, lfoTriangle, false, 0.0f);
    EXPECT_EQ (lfo.increment, 0.0f);
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ (lfo.nextValue(), -1.0f);
}

TEST (Lfo, RenderedValuesAreThoseOfNextValueCalls)
{
    // Every shape, with a phase offset and a rate fast enough to wrap often, in runs of assorted
    // lengths (the sine's groups of four and their leftovers): the same values, and the LFO left
    // where the single calls leave it.
    for (int shape = 0; shape < numLfoShapes; ++shape)
    {
        Lfo rendered, stepped;
        for (auto* lfo : { &rendered, &stepped })
        {
            lfo->prepare (hostRate, 0x5EEDu);
            lfo->update (1234.5f / 7.0f, 0.5f, shape, false, 77.0f);
        }

        std::vector<float> got, expected;
        for (int run : { 1, 2, 3, 4, 5, 7, 8, 13, 64, 255 })
        {
            std::vector<float> block ((std::size_t) run);
            rendered.renderValues (block.data(), run);
            got.insert (got.end(), block.begin(), block.end());
            for (int i = 0; i < run; ++i)
                expected.push_back (stepped.nextValue());
        }

        EXPECT_EQ (got, expected) << "shape " << shape;
        EXPECT_EQ (rendered.phase, stepped.phase) << "shape " << shape;
        EXPECT_EQ (rendered.heldValue, stepped.heldValue) << "shape " << shape;
    }
}
