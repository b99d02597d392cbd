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
    state = xorshift32 (state);
    const float w = static_cast<float> (static_cast<std::int32_t> (state)) * signedToUnit;

    switch (colour)
    {
        case noiseWhite:
            return w;

        case noisePink:
        {
            // Kellet's refined pink filter: six leaky one-poles spread over the audio band,
            // plus a one-sample-delayed direct term.
            pink[0] = 0.99886f * pink[0] + w * 0.0555179f;
            pink[1] = 0.99332f * pink[1] + w * 0.0750759f;
            pink[2] = 0.969f * pink[2] + w * 0.153852f;
            pink[3] = 0.8665f * pink[3] + w * 0.3104856f;
            pink[4] = 0.55f * pink[4] + w * 0.5329522f;
            pink[5] = -0.7616f * pink[5] - w * 0.016898f;
            const float out = (pink[0] + pink[1] + pink[2] + pink[3] + pink[4] + pink[5] + pink[6]
                               + w * 0.5362f) * pinkOutputGain;
            pink[6] = w * 0.115926f;
            return out;
        }

        case noiseBrown:
            brown = std::clamp (brown + (w - brown) * brownCoefficient + brownStepGain * w, -1.0f, 1.0f);
            return brown;

        default:
            return 0.0f;
    }
}
} // namespace zelvane::dsp
