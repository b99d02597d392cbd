#include "dsp/SubOscillator.h"

#include "dsp/FastMath.h"
#include "dsp/PhaseDistortion.h"
#include <cmath>

namespace zelvane::dsp
{
void SubOscillator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    inverseSampleRate = newSampleRate > 0.0 ? (float) (1.0 / newSampleRate) : 0.0f;
    phase = 0.0f;
    increment = 0.0f;
}

float SubOscillator::nextSample() noexcept
{
    const float value = shapeMode != 0 ? phaseDistortionWave (waveCache.setupFor (shape, dcw), phase) * loudness
                                       : sin2Pi (phase);

    phase += std::isfinite (increment) ? increment : 0.0f;
    if (! (phase >= 0.0f && phase < 1.0f))
        phase = wrapPhase (phase);
    return value;
}
} // namespace zelvane::dsp
