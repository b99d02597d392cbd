#pragma once

#include "dsp/DspHelpers.h"

namespace zelvane::dsp
{
/** Pole coefficient of the DC blocker for a cutoff (Hz) at a rate (Hz): exp(-2 pi fc / rate)
    with fc clamped to 0..0.45 x rate; 0 for a non-positive rate. Pure. */
float dcBlockerCoefficient (float cutoffHz, double sampleRate) noexcept;

/** One-pole DC blocker y = (x - x1 + y1) x c. Plain value class; process runs on the audio
    thread, prepare and setCutoff on the thread that prepares the engine. Allocation-free. */
class DcBlocker
{
public:
    DcBlocker() = default;

    /** Sets the rate (Hz) and cutoff (Hz) and clears the states. */
    void prepare (double newSampleRate, float cutoffHz) noexcept;

    /** Sets the cutoff in Hz (clamped to 0..0.45 x rate; 20 kHz limit when the rate is not
        positive, which also gives coefficient 0 and a silent output). Non-finite is ignored. */
    void setCutoff (float cutoffHz) noexcept;

    /** Clears the input and output memories. */
    void reset() noexcept { lastInput = lastOutput = 0.0f; }

    /** One sample; inline because the engine runs four of these per sample. */
    float process (float x) noexcept
    {
        const float y = (x - lastInput + lastOutput) * coefficient;
        lastInput = x;
        lastOutput = flushDenormal (y);
        return y;
    }

    double sampleRate = 44100.0;
    float cutoff = 10.0f;        ///< Hz
    float coefficient = 0.995f;
    float lastInput = 0.0f;
    float lastOutput = 0.0f;
};
} // namespace zelvane::dsp
