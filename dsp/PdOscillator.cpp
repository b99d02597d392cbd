#include "dsp/PdOscillator.h"

#include "dsp/FastMath.h"
#include "dsp/PhaseDistortion.h"
#include <algorithm>
#include <cmath>

namespace zelvane::dsp
{
namespace
{
/** Drift smoothing: one pole at 0.3 Hz, 2 pi x 0.3 = 1.8849558 rad/s. */
constexpr float driftCutoffRadiansPerSecond = 1.8849558f;

/** Full drift bends the pitch by driftState x 15 cents, in octaves. */
constexpr float driftOctavesAtFullScale = 15.0f / 1200.0f;

/** Above 1/60 of the running rate the phase bending is faded out completely. */
constexpr float depthLimitSlope = 60.0f;

/** Pulse width range of "pwm"; also keeps both edges apart and a broken width out. */
inline float safePulseWidth (float width) noexcept { return width > 0.05f ? std::min (width, 0.95f) : 0.05f; }
} // namespace

void PdOscillator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    inverseSampleRate = newSampleRate > 0.0 ? (float) (1.0 / newSampleRate) : 0.0f;
    phase = 0.0f;
    increment = 0.0f;
    driftState = 0.0f;

    // The envelope's rates follow at the engine's next setParameters.
    if (newSampleRate > 0.0)
        dcwEnv.setSampleRate (newSampleRate);

    driftCoefficient = std::clamp (driftCutoffRadiansPerSecond * inverseSampleRate, 0.0f, 1.0f);

    // Smoothing uniform noise (variance 1/3) with the one pole leaves a variance of
    // c g^2 / (3 (2 - c)); this gain g makes it 1/9, so driftState swings about -1..1 (3 sigma)
    // at any rate instead of shrinking to thousandths of that as the pole narrows.
    driftNoiseGain = driftCoefficient > 0.0f
                   ? std::sqrt ((2.0f - driftCoefficient) / (3.0f * driftCoefficient))
                   : 0.0f;
    wrapped = false;
    wrapFraction = 0.0f;
    pendingSyncCorrection = 0.0f;

    // Normally built while the program loads; never left for the first note.
    waveLoudnessTable();
}

float PdOscillator::nextDriftValue() noexcept
{
    // The 48-bit linear congruential generator of drand48, top 32 bits of its state as 0..1.
    driftRng = lcg48 (driftRng);

    // Rounded straight to float: the same value as rounding the exact double, and the cap
    // lands on the same float either way.
    const float unit = std::min ((float) (std::uint32_t) (driftRng >> 16) * 0x1.0p-32f, (float) 0.9999999);
    return unit * 2.0f - 1.0f;
}

float PdOscillator::rawWave (float atPhase, float dcw) noexcept
{
    if (shape == pwm)
        return atPhase < safePulseWidth (pulseWidth) ? 1.0f : -1.0f;

    return phaseDistortionWave (waveCache.setupFor (shape, dcw), atPhase);
}

float PdOscillator::nextSample() noexcept
{
    // Phase step, with the slow random pitch wander when drift is on.
    float step = frequency * inverseSampleRate;
    if (driftAmount > 0.0f)
    {
        driftState += (nextDriftValue() * driftNoiseGain - driftState) * driftCoefficient;
        driftState = std::clamp (driftState, -1.0f, 1.0f);
        step *= exp2Small (driftAmount * driftState * driftOctavesAtFullScale); // within +-15 cents
    }
    increment = std::isfinite (step) ? step : 0.0f; // a broken frequency holds the phase
    const float stepSize = std::abs (increment);    // the cycle may run backwards (negative Hz)

    // Hard sync: restart where the partner's cycle began, part way through the last sample.
    bool synced = false;
    float jump = 0.0f;
    float restartDistance = 0.0f; // samples from the restart to the next sample, 0..1
    if (syncEnabled && syncPartner != nullptr && syncPartner->wrapped)
    {
        const float fraction = std::clamp (syncPartner->wrapFraction, 0.0f, 1.0f);
        const float before = rawWave (phase, effectiveDcw);
        phase = wrapPhase ((1.0f - fraction) * increment);
        jump = rawWave (phase, effectiveDcw) - before;
        restartDistance = 1.0f - fraction;
        synced = true;
    }

    // DCW from the envelope, faded out towards high pitches.
    const float envelopeDcw = std::clamp (dcwEnv.getNextSample() * dcwDepth, 0.0f, 1.0f);
    effectiveDcw = std::min (std::clamp (1.0f - depthLimitSlope * stepSize, 0.0f, 1.0f), envelopeDcw);

    // The wave. "pwm" is a square with band-limited edges at the cycle start and at the
    // pulse width; the offset 2 w - 1 is left to the DC blockers after the mix.
    float value;
    if (shape == pwm)
    {
        const float width = safePulseWidth (pulseWidth);
        float sinceFallingEdge = phase - width;
        if (sinceFallingEdge < 0.0f)
            sinceFallingEdge += 1.0f;

        value = (phase < width ? 1.0f : -1.0f) + 2.0f * width - 1.0f
              - polyBlep (sinceFallingEdge, stepSize);

        // After a sync restart the step at the cycle start is the sync step, corrected below.
        if (! synced)
            value += polyBlep (phase, stepSize);
    }
    else
    {
        value = phaseDistortionWave (waveCache.setupFor (shape, effectiveDcw), phase);
    }
    value *= loudness;

    // Band-limit the sync step. The partner wrapped between this sample and the next one, so
    // this sample still shows the old wave plus the residual before the step, and the next one
    // gets the residual after it. Both halves stay inside the residual's one-sample span, which
    // keeps the output between the old and the new wave's values.
    value += pendingSyncCorrection;
    pendingSyncCorrection = 0.0f;
    if (synced && std::abs (jump) > 1.0e-9f)
    {
        const float scaledJump = jump * loudness;
        const float d = restartDistance;
        value += scaledJump * (0.5f * d * d - 1.0f);
        pendingSyncCorrection = -0.5f * scaledJump * (1.0f - d) * (1.0f - d);
    }

    // Advance, wrapping in either direction.
    const float previousPhase = phase;
    phase += increment;
    if (phase >= 1.0f)
    {
        wrapped = true;
        wrapFraction = increment > 0.0f ? std::clamp (1.0f - (phase - 1.0f) / increment, 0.0f, 1.0f) : 0.0f;
        phase = wrapPhase (phase);
    }
    else if (phase < 0.0f)
    {
        wrapped = true;
        wrapFraction = std::clamp (previousPhase / -increment, 0.0f, 1.0f);
        phase = wrapPhase (phase);
    }
    else
    {
        wrapped = false;
        wrapFraction = 0.0f;
    }

    return value;
}
} // namespace zelvane::dsp
