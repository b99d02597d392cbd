#include "dsp/PdOscillator.h"
#include "dsp/PhaseDistortion.h"
#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

using namespace zelvane::dsp;

namespace
{
constexpr double rate = 88200.0; // the oversampled rate of a 44.1 kHz host

/** An oscillator at the given shape and pitch whose DCW envelope is held at its sustain level. */
PdOscillator makeOscillator (int shape, float frequency, float dcwDepth = 1.0f, float sustain = 1.0f)
{
    PdOscillator osc;
    osc.prepare (rate);
    osc.shape = shape;
    osc.loudness = waveLoudnessTable()[(size_t) shape];
    osc.frequency = frequency;
    osc.dcwDepth = dcwDepth;
    osc.dcwEnv.setParameters ({ 0.0f, 0.0f, sustain, 0.1f });
    osc.dcwEnv.noteOn();
    return osc;
}

/** Frequency from the rising zero crossings, interpolated between samples. */
double zeroCrossingFrequency (const std::vector<float>& x)
{
    double first = -1.0, last = -1.0;
    int count = 0;
    for (size_t n = 1; n < x.size(); ++n)
    {
        if (x[n - 1] < 0.0f && x[n] >= 0.0f)
        {
            const double at = (double) (n - 1) + x[n - 1] / (double) (x[n - 1] - x[n]);
            if (first < 0.0)
                first = at;
            else
                ++count;
            last = at;
        }
    }
    return count > 0 ? count * rate / (last - first) : 0.0;
}

/** The same signal's naive sample: the wave at the phase this sample was rendered at, without
    any step correction. Read right after nextSample. */
float naiveSample (const PdOscillator& osc)
{
    float p = osc.phase - osc.increment;
    p -= std::floor (p);
    if (osc.shape == pwm)
        return osc.loudness * ((p < osc.pulseWidth ? 1.0f : -1.0f) + 2.0f * osc.pulseWidth - 1.0f);
    return osc.loudness * phaseDistortionWave (osc.shape, p, osc.effectiveDcw, resonanceRatio);
}

/** Share of the power that lies away from the harmonics of the fundamental, in dB. Everything
    there is aliasing for a signal that repeats with the fundamental. */
double aliasLevelDb (const std::vector<float>& x, double fundamental)
{
    constexpr int order = 16;
    constexpr int size = 1 << order;
    std::vector<float> data (2 * size, 0.0f);
    for (int n = 0; n < size; ++n)
    {
        // 4-term Blackman-Harris: side lobes below -92 dB
        const double w = 2.0 * juce::MathConstants<double>::pi * n / size;
        const double window = 0.35875 - 0.48829 * std::cos (w) + 0.14128 * std::cos (2 * w) - 0.01168 * std::cos (3 * w);
        data[(size_t) n] = (float) (x[(size_t) n] * window);
    }
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());

    const double binHz = rate / size;
    constexpr double guardBins = 8.0; // main lobe of the window plus leakage
    double total = 0.0, alias = 0.0;
    for (int bin = 1; bin < size / 2; ++bin)
    {
        const double power = (double) data[(size_t) bin] * data[(size_t) bin];
        total += power;
        const double f = bin * binHz;
        const double nearestHarmonic = std::round (f / fundamental) * fundamental;
        if (std::abs (f - nearestHarmonic) > guardBins * binHz)
            alias += power;
    }
    return 10.0 * std::log10 (alias / total);
}

struct AliasComparison { double naiveDb, correctedDb, doubledDb; };

/** Renders 2^16 samples of `osc` (after stepping `partner` first when given) and measures the
    alias level of the oscillator's output, of the same signal without step correction, and with
    the correction applied twice over. */
AliasComparison compareAliasing (PdOscillator& osc, PdOscillator* partner, double fundamental)
{
    const size_t n = 1 << 16;
    std::vector<float> corrected (n), naive (n), doubled (n);
    for (size_t i = 0; i < n; ++i)
    {
        if (partner != nullptr)
            partner->nextSample();
        corrected[i] = osc.nextSample();
        naive[i] = naiveSample (osc);
        doubled[i] = 2.0f * corrected[i] - naive[i];
    }
    return { aliasLevelDb (naive, fundamental), aliasLevelDb (corrected, fundamental), aliasLevelDb (doubled, fundamental) };
}
} // namespace

TEST (PdOscillator, PlaysItsPitchWithoutAndWithDcw)
{
    for (float hz : { 55.0f, 440.0f, 1234.5f, 3000.0f })
    {
        auto plain = makeOscillator (saw, hz, 0.0f);
        std::vector<float> x (44100);
        for (auto& s : x)
            s = plain.nextSample();
        EXPECT_NEAR (zeroCrossingFrequency (x), hz, hz * 1.0e-4) << hz;
    }

    // Bent shapes repeat exactly at the note's period (441 Hz = 200 samples), never sooner.
    for (int shape = 0; shape < numWaveShapes; ++shape)
    {
        auto osc = makeOscillator (shape, 441.0f);
        std::vector<float> x (1200);
        for (auto& s : x)
            s = osc.nextSample();
        float periodError = 0.0f, halfPeriodDifference = 0.0f;
        for (size_t n = 200; n < 1000; ++n)
        {
            periodError = std::max (periodError, std::abs (x[n + 200] - x[n]));
            halfPeriodDifference = std::max (halfPeriodDifference, std::abs (x[n + 100] - x[n]));
        }
        EXPECT_LT (periodError, 0.02f) << "shape " << shape;
        EXPECT_GT (halfPeriodDifference, 0.2f) << "shape " << shape;
    }
}

TEST (PdOscillator, DcwFollowsEnvelopeAndDepthAndFadesOutAtHighPitch)
{
    PdOscillator idle;
    idle.prepare (rate);
    idle.frequency = 100.0f;
    idle.nextSample();
    EXPECT_EQ (idle.effectiveDcw, 0.0f) << "an idle DCW envelope leaves the plain cosine";

    auto low = makeOscillator (saw, 100.0f, 0.5f, 0.6f);
    low.nextSample();
    EXPECT_NEAR (low.effectiveDcw, 0.3f, 1.0e-6f);

    // Above 1/60 of the rate no bending is left, whatever the DCW; the output is the cosine.
    auto high = makeOscillator (pulse, 1600.0f);
    for (int i = 0; i < 500; ++i)
    {
        const float expected = (float) std::cos (2.0 * juce::MathConstants<double>::pi * high.phase) * high.loudness;
        EXPECT_NEAR (high.nextSample(), expected, 1.0e-4f);
        EXPECT_EQ (high.effectiveDcw, 0.0f);
    }

    auto limited = makeOscillator (saw, 735.0f); // 1/120 of the rate: half the bending remains
    limited.nextSample();
    EXPECT_NEAR (limited.effectiveDcw, 0.5f, 1.0e-4f);
}

TEST (PdOscillator, PulseWidthLevelsAndBandLimitedEdges)
{
    struct Case { float width, high, low; };
    for (const auto& c : { Case { 0.5f, 1.0f, -1.0f }, Case { 0.25f, 0.5f, -1.5f } })
    {
        auto osc = makeOscillator (pwm, 100.0f);
        osc.pulseWidth = c.width;
        float maximum = -10.0f, minimum = 10.0f;
        for (int i = 0; i < 8820; ++i)
        {
            const float s = osc.nextSample();
            maximum = std::max (maximum, s);
            minimum = std::min (minimum, s);
        }
        EXPECT_NEAR (maximum, c.high * osc.loudness, 1.0e-4f) << c.width;
        EXPECT_NEAR (minimum, c.low * osc.loudness, 1.0e-4f) << c.width;
    }

    // Aliasing of a pulse at 2345.6 Hz, width 0.3: the residual taken once removes most of it;
    // taken twice over (a step of 4 for an edge of 2) it is worse than taken once.
    auto osc = makeOscillator (pwm, 2345.6f);
    osc.pulseWidth = 0.3f;
    const auto levels = compareAliasing (osc, nullptr, 2345.6);
    RecordProperty ("pwmAliasNaiveDb", juce::String (levels.naiveDb, 1).toStdString());
    RecordProperty ("pwmAliasCorrectedDb", juce::String (levels.correctedDb, 1).toStdString());
    RecordProperty ("pwmAliasDoubledDb", juce::String (levels.doubledDb, 1).toStdString());
    EXPECT_LT (levels.correctedDb, levels.naiveDb - 10.0);
    EXPECT_LT (levels.correctedDb, levels.doubledDb - 6.0);
}

TEST (PdOscillator, HardSyncRestartsWithTheMasterWithoutSpikes)
{
    // Every shape, slave ratios around and below the master, master stepped before (osc 2 synced)
    // and after (osc 1 synced) the slave, as the engine orders them.
    for (int shape = 0; shape < numWaveShapes; ++shape)
        for (float masterHz : { 110.0f, 441.0f, 1500.0f })
            for (float ratio : { 1.5f, 2.37f, 5.1f, 0.7f })
                for (bool masterFirst : { true, false })
                {
                    auto master = makeOscillator (saw, masterHz);
                    auto slave = makeOscillator (shape, masterHz * ratio);
                    slave.syncPartner = &master;
                    slave.syncEnabled = true;

                    float peak = 0.0f;
                    for (int i = 0; i < 20000; ++i)
                    {
                        if (masterFirst)
                            master.nextSample();
                        peak = std::max (peak, std::abs (slave.nextSample()));
                        if (! masterFirst)
                            master.nextSample();
                    }
                    EXPECT_LE (peak, slave.loudness * 1.01f)
                        << "shape " << shape << " master " << masterHz << " ratio " << ratio << " first " << masterFirst;
                }

    // A synced slave repeats with the master's period (441 Hz = 200 samples) whatever its own pitch.
    for (bool synced : { true, false })
    {
        auto master = makeOscillator (saw, 441.0f);
        auto slave = makeOscillator (saw, 441.0f * 1.37f, 0.0f);
        slave.syncPartner = &master;
        slave.syncEnabled = synced;
        std::vector<float> x (1400);
        for (auto& s : x)
        {
            master.nextSample();
            s = slave.nextSample();
        }
        float periodError = 0.0f;
        for (size_t n = 400; n < 1200; ++n)
            periodError = std::max (periodError, std::abs (x[n + 200] - x[n]));
        if (synced)
            EXPECT_LT (periodError, 0.02f);
        else
            EXPECT_GT (periodError, 0.5f);
    }

    // The two-sample correction takes away much of the aliasing of the naive restart.
    auto master = makeOscillator (saw, 1234.5f);
    auto slave = makeOscillator (saw, 1234.5f * 2.7f, 0.0f);
    slave.syncPartner = &master;
    slave.syncEnabled = true;
    const auto levels = compareAliasing (slave, &master, 1234.5);
    RecordProperty ("syncAliasNaiveDb", juce::String (levels.naiveDb, 1).toStdString());
    RecordProperty ("syncAliasCorrectedDb", juce::String (levels.correctedDb, 1).toStdString());
    EXPECT_LT (levels.correctedDb, levels.naiveDb - 10.0);
}

TEST (PdOscillator, NegativeAndBrokenFrequenciesKeepThePhaseInRange)
{
    struct Case { float hz; int wraps; };
    for (const auto& [hz, expectedWraps] : { Case { -300.0f, 150 }, Case { -0.001f, 1 }, Case { -44100.0f, 22050 },
                                             Case { -1.0e6f, 44100 }, Case { 1.0e6f, 44100 } })
    {
        auto osc = makeOscillator (resSaw, hz);
        std::vector<float> x (44100);
        int wraps = 0;
        for (auto& s : x)
        {
            s = osc.nextSample();
            ASSERT_TRUE (osc.phase >= 0.0f && osc.phase < 1.0f) << hz;
            ASSERT_TRUE (std::isfinite (s)) << hz;
            wraps += osc.wrapped ? 1 : 0;
        }
        EXPECT_NEAR (wraps, expectedWraps, 1) << hz; // one per crossed cycle start, in 0.5 s
    }

    auto backwards = makeOscillator (saw, -300.0f, 0.0f);
    std::vector<float> x (44100);
    for (auto& s : x)
        s = backwards.nextSample();
    EXPECT_NEAR (zeroCrossingFrequency (x), 300.0, 0.05);

    for (float broken : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        auto osc = makeOscillator (pwm, 200.0f);
        for (int i = 0; i < 100; ++i)
            osc.nextSample();
        const float heldPhase = osc.phase;
        osc.frequency = broken;
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE (std::isfinite (osc.nextSample()));
        EXPECT_EQ (osc.phase, heldPhase);
    }

    // Broken settings from outside never reach the output as NaN.
    auto osc = makeOscillator (pwm, 200.0f);
    osc.pulseWidth = std::numeric_limits<float>::quiet_NaN();
    osc.dcwDepth = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE (std::isfinite (osc.nextSample()));

    PdOscillator unprepared;
    unprepared.prepare (0.0);
    unprepared.frequency = 440.0f;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (unprepared.nextSample(), 1.0f); // no rate: the phase stands at 0
}

TEST (PdOscillator, DriftWandersAFewCentsSlowlyAndNeverBeyondFifteen)
{
    auto still = makeOscillator (saw, 440.0f);
    const auto seed = still.driftRng;
    for (int i = 0; i < 1000; ++i)
        still.nextSample();
    EXPECT_EQ (still.driftRng, seed) << "no drift, no generator steps";
    EXPECT_EQ (still.increment, 440.0f * still.inverseSampleRate);

    auto centsOf = [] (const PdOscillator& o) { return 1200.0 * std::log2 ((double) o.increment / (440.0 * o.inverseSampleRate)); };

    auto left = makeOscillator (saw, 440.0f);
    auto right = makeOscillator (saw, 440.0f);
    left.driftAmount = right.driftAmount = 1.0f;
    left.driftRng = 0xA1A1A1A1;
    right.driftRng = 0xA2A2A2A2;
    double largest = 0.0, lowest = 0.0, highest = 0.0, largestSpread = 0.0;
    for (int i = 0; i < 10 * (int) rate; ++i)
    {
        left.nextSample();
        right.nextSample();
        const double c = centsOf (left);
        largest = std::max (largest, std::abs (c));
        lowest = std::min (lowest, c);
        highest = std::max (highest, c);
        largestSpread = std::max (largestSpread, std::abs (c - centsOf (right)));
    }
    RecordProperty ("driftCentsRange", (juce::String (lowest, 2) + " .. " + juce::String (highest, 2)).toStdString());
    EXPECT_LE (largest, 15.0 + 1.0e-3);
    EXPECT_GT (highest - lowest, 4.0) << "the pitch wanders audibly";
    EXPECT_GT (largestSpread, 1.0) << "differently seeded oscillators wander differently";
}
