#pragma once

#include "dsp/FastMath.h"
#include "dsp/PhaseDistortion.h"
#include <cmath>

namespace zelvane::dsp
{
/** The sub oscillator one octave below the note: a plain sine, or in "pd" mode any phase-distortion
    shape at a fixed DCW. No envelope, drift or sync. A plain value type owned by the engine; the
    engine writes the settings and steps it on the audio thread, once per oversampled sample. */
class SubOscillator
{
public:
    /** Sets the rate (the oversampled rate) and clears phase and increment. Engine's prepare. */
    void prepare (double newSampleRate) noexcept;

    /** One sample (audio thread): sine, or the PD shape times its loudness gain in "pd" mode; then
        the phase advances and wraps back into 0..1 in either direction. Inline: the engine steps
        two of these per oversampled sample. */
    float nextSample() noexcept
    {
        const float value = shapeMode != 0 ? phaseDistortionWave (waveCache.setupFor (shape, dcw), phase) * loudness
                                           : sin2Pi (phase);

        phase += std::isfinite (increment) ? increment : 0.0f;
        if (! (phase >= 0.0f && phase < 1.0f))
            phase = wrapPhase (phase);
        return value;
    }

    /** The next numSamples samples with the present settings, the same ones that many
        nextSample calls give; the sine four at a time. Audio thread. */
    void render (float* __restrict out, int numSamples) noexcept;

    double sampleRate = 44100.0;                 ///< Hz, the rate nextSample runs at
    float inverseSampleRate = 1.0f / 44100.0f;   ///< 1 / sampleRate, 0 when the rate is not positive
    float phase = 0.0f;                          ///< 0..1
    float increment = 0.0f;                      ///< phase step per sample (half the note / rate)
    int shapeMode = 0;                           ///< 0 "sine", 1 "pd"
    int shape = 0;                               ///< WaveShape index, used in "pd" mode
    float dcw = 0.0f;                            ///< 0..1, used in "pd" mode
    float loudness = 1.0f;                       ///< gain of the shape, from waveLoudnessTable

private:
    PdWaveCache waveCache; // the wave's setup for the present shape and DCW
};
} // namespace zelvane::dsp
