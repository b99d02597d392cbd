#include "dsp/SubOscillator.h"
#include "dsp/Float4.h"
#include "dsp/PdOscillatorBank.h"

namespace zelvane::dsp
{
void SubOscillator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    inverseSampleRate = newSampleRate > 0.0 ? (float) (1.0 / newSampleRate) : 0.0f;
    phase = 0.0f;
    increment = 0.0f;
}

void SubOscillator::render (float* __restrict out, int numSamples) noexcept
{
    // The phases one after the other (each step rounds as nextSample's does), then the waves.
    const float step = std::isfinite (increment) ? increment : 0.0f;
    auto advance = [step] (float p)
    {
        p += step;
        return p >= 0.0f && p < 1.0f ? p : wrapPhase (p);
    };

    float p = phase;
    if (shapeMode != 0)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            out[i] = p;
            p = advance (p);
        }
        phase = p;

        phaseDistortionWaves (waveCache.setupFor (shape, dcw), out, out, numSamples);
        for (int i = 0; i < numSamples; ++i)
            out[i] *= loudness;
        return;
    }

    // The four phases go into the vector in registers: stored one by one and loaded as one, the
    // load would wait for the stores to retire.
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        const auto p0 = p;
        const auto p1 = advance (p0);
        const auto p2 = advance (p1);
        const auto p3 = advance (p2);
        p = advance (p3);
        sin2Pi (Float4 (p0, p1, p2, p3)).store (out + i);
    }

    for (; i < numSamples; ++i)
    {
        out[i] = sin2Pi (p);
        p = advance (p);
    }
    phase = p;
}
} // namespace zelvane::dsp
