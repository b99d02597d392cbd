#include "dsp/NoiseSource.h"

#include <algorithm>
#include <cmath>

namespace zelvane::dsp
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double brownCornerHz = 16.0;
constexpr float brownStepGain = 0.02f;
constexpr float pinkOutputGain = 0.11f;
constexpr float signedToUnit = 1.0f / 2147483648.0f; // 2^-31
} // namespace

float brownNoiseCoefficient (double sampleRate) noexcept
{
    if (! std::isfinite (sampleRate))
        return 0.0f;

    return static_cast<float> (std::clamp (twoPi * brownCornerHz / std::max (sampleRate, 1.0), 0.0, 1.0));
}

void NoiseSource::prepare (double newSampleRate, std::uint32_t seed) noexcept
{
    sampleRate = newSampleRate;
    brownCoefficient = brownNoiseCoefficient (newSampleRate);
    setSeed (seed);
    reset();
}

void NoiseSource::setSeed (std::uint32_t seed) noexcept
{
    state = seed != 0 ? seed : defaultSeed;
}

void NoiseSource::reset() noexcept
{
    for (auto& b : pink)
        b = 0.0f;
    brown = 0.0f;
}

float NoiseSource::nextSample() noexcept
{
    float value = 0.0f;
    fill (&value, 1);
    return value;
}

void NoiseSource::fill (float* destination, int numSamples) noexcept
{
    // One loop per colour with the states in locals, so the per-sample work is the arithmetic
    // alone (the engine draws a whole chunk of noise at once).
    auto generator = state;
    auto nextWhite = [&generator]
    {
        generator = xorshift32 (generator);
        return static_cast<float> (static_cast<std::int32_t> (generator)) * signedToUnit;
    };

    switch (colour)
    {
        case noiseWhite:
            for (int i = 0; i < numSamples; ++i)
                destination[i] = nextWhite();
            break;

        case noisePink:
        {
            // Kellet's refined pink filter: six leaky one-poles spread over the audio band,
            // plus a one-sample-delayed direct term.
            float b0 = pink[0], b1 = pink[1], b2 = pink[2], b3 = pink[3], b4 = pink[4], b5 = pink[5], b6 = pink[6];
            for (int i = 0; i < numSamples; ++i)
            {
                const float w = nextWhite();
                b0 = 0.99886f * b0 + w * 0.0555179f;
                b1 = 0.99332f * b1 + w * 0.0750759f;
                b2 = 0.969f * b2 + w * 0.153852f;
                b3 = 0.8665f * b3 + w * 0.3104856f;
                b4 = 0.55f * b4 + w * 0.5329522f;
                b5 = -0.7616f * b5 - w * 0.016898f;
                destination[i] = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362f) * pinkOutputGain;
                b6 = w * 0.115926f;
            }
            pink[0] = b0; pink[1] = b1; pink[2] = b2; pink[3] = b3; pink[4] = b4; pink[5] = b5; pink[6] = b6;
            break;
        }

        case noiseBrown:
        {
            float level = brown;
            for (int i = 0; i < numSamples; ++i)
            {
                const float w = nextWhite();
                level = std::clamp (level + (w - level) * brownCoefficient + brownStepGain * w, -1.0f, 1.0f);
                destination[i] = level;
            }
            brown = level;
            break;
        }

        default:
            // The generator still advances, as nextSample always did.
            for (int i = 0; i < numSamples; ++i)
            {
                nextWhite();
                destination[i] = 0.0f;
            }
            break;
    }

    state = generator;
}
} // namespace zelvane::dsp
