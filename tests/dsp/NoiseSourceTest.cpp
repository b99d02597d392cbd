#include "dsp/NoiseSource.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelvane::dsp;
using namespace zelvane::test;

namespace
{
constexpr double hostRate = 48000.0;

std::vector<float> renderNoise (int colour, std::size_t length, double rate = hostRate, std::uint32_t seed = 0xA1B2C3D4u)
{
    NoiseSource source;
    source.prepare (rate, seed);
    source.setColour (colour);
    std::vector<float> out (length);
    for (auto& v : out)
        v = source.nextSample();
    return out;
}

/** Spectral slope of a colour between 150 Hz and 4.8 kHz (five octaves), in dB per octave. */
double measuredSlope (int colour)
{
    const auto noise = renderNoise (colour, 1u << 19);
    std::vector<double> frequencies, levels;
    for (double f = 150.0; f <= 4800.0; f *= std::sqrt (2.0))
    {
        // Several neighbouring bins per point to steady the estimate.
        double power = 0.0;
        for (double offset : { -36.0, -12.0, 12.0, 36.0 })
            power += averagedPower (noise, f + offset, hostRate, 2048);
        frequencies.push_back (f);
        levels.push_back (10.0 * std::log10 (power / 4.0));
    }
    return slopeDbPerOctave (frequencies, levels);
}
} // namespace

TEST (NoiseSource, ColoursHaveTheirSpectralSlopes)
{
    struct Case { int colour; double slope; };
    for (const auto& c : { Case { noiseWhite, 0.0 }, Case { noisePink, -3.0 }, Case { noiseBrown, -6.0 } })
    {
        const double slope = measuredSlope (c.colour);
        EXPECT_NEAR (slope, c.slope, 0.75) << "colour " << c.colour;
        RecordProperty ("slopeColour" + std::to_string (c.colour), std::to_string (slope));
    }
}

TEST (NoiseSource, LevelsStayInRange)
{
    const auto white = renderNoise (noiseWhite, 1u << 18);
    EXPECT_LE (peakAbs (white), 1.0f);
    EXPECT_NEAR (mean (white), 0.0, 0.01);

    // The 0.11 output scale keeps pink well inside full scale.
    EXPECT_LT (peakAbs (renderNoise (noisePink, 1u << 18)), 1.0f);

    // Brown is clamped, also with the fastest leak (a 1 Hz "rate" gives coefficient 1).
    for (double rate : { 1.0, 44100.0, 768000.0 })
    {
        const auto brown = renderNoise (noiseBrown, 1u << 18, rate);
        EXPECT_LE (peakAbs (brown), 1.0f) << rate;
        EXPECT_GT (peakAbs (brown), 0.05f) << rate;
    }
    EXPECT_FLOAT_EQ (brownNoiseCoefficient (48000.0), (float) (2.0 * measurePi * 16.0 / 48000.0));
    EXPECT_FLOAT_EQ (brownNoiseCoefficient (0.0), 1.0f);
}

TEST (NoiseSource, SeedsAndUnknownColours)
{
    // Left and right engines seed differently and must not be correlated copies.
    const auto left = renderNoise (noiseWhite, 4096, hostRate, 0xA1B2C3D4u);
    const auto right = renderNoise (noiseWhite, 4096, hostRate, 0xD4C3B2A1u);
    double dot = 0.0;
    for (std::size_t n = 0; n < left.size(); ++n)
        dot += (double) left[n] * right[n];
    EXPECT_LT (std::abs (dot / 4096.0), 0.02);

    // A zero seed would lock xorshift at zero; it must still make noise.
    EXPECT_GT (peakAbs (renderNoise (noiseWhite, 64, hostRate, 0u)), 0.1f);

    EXPECT_EQ (peakAbs (renderNoise (5, 64)), 0.0f);
}

TEST (NoiseSource, PairFillGivesEachSourcesOwnSamples)
{
    for (int colour : { (int) noiseWhite, (int) noisePink, (int) noiseBrown, 7 })
    {
        NoiseSource single[2], paired[2];
        const std::uint32_t seeds[] = { 0xA1B2C3D4u, 0xD4C3B2A1u };
        for (int side = 0; side < 2; ++side)
            for (auto* source : { &single[side], &paired[side] })
            {
                source->prepare (48000.0, seeds[side]);
                source->setColour (colour);
            }

        // Two calls, so the states carried between them count too.
        for (int call = 0; call < 2; ++call)
        {
            std::vector<float> expected[2], got[2];
            for (int side = 0; side < 2; ++side)
            {
                expected[side].resize (777);
                got[side].resize (777);
                single[side].fill (expected[side].data(), 777);
            }
            fillNoisePair (paired[0], paired[1], got[0].data(), got[1].data(), 777);

            for (int side = 0; side < 2; ++side)
                EXPECT_EQ (got[side], expected[side]) << "colour " << colour << " side " << side << " call " << call;
        }
    }
}

TEST (NoiseSource, JumpsAndSkipsLandWhereDrawingWould)
{
    // The generator's jump against stepping it, from a few states over short and long distances.
    for (std::uint32_t start : { 1u, 0xC0FFEE13u, 0x80000000u, 0xFFFFFFFFu })
        for (std::uint32_t steps : { 0u, 1u, 2u, 3u, 31u, 32u, 33u, 1000u, 1536u, 12289u, (1u << 20) + 7u })
        {
            auto stepped = start;
            for (std::uint32_t i = 0; i < steps; ++i)
                stepped = xorshift32 (stepped);
            EXPECT_EQ (xorshift32Jump (start, steps), stepped) << start << " + " << steps;
        }

    // A skip leaves every colour where a fill would: the samples after it are the same.
    for (int colour : { (int) noiseWhite, (int) noisePink, (int) noiseBrown, 7 })
        for (int skipped : { 0, 1, 63, 64, 65, 1536 })
        {
            NoiseSource skipping, drawing;
            for (auto* source : { &skipping, &drawing })
            {
                source->prepare (44100.0, 0x1234567u);
                source->setColour (colour);
                std::vector<float> warmUp (100);
                source->fill (warmUp.data(), 100);
            }

            skipping.skip (skipped);
            std::vector<float> discarded ((std::size_t) skipped + 1);
            drawing.fill (discarded.data(), skipped);

            std::vector<float> afterSkip (300), afterDraw (300);
            skipping.fill (afterSkip.data(), 300);
            drawing.fill (afterDraw.data(), 300);
            EXPECT_EQ (afterSkip, afterDraw) << "colour " << colour << ", skipped " << skipped;
        }
}
