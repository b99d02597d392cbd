#pragma once

#include "dsp/DspHelpers.h"
#include "dsp/ModulationTypes.h"
#include <array>
#include <cmath>
#include <limits>

namespace zelvane::dsp
{
/** The resonance ratio every caller of phaseDistortionWave passes: the resonant shapes read their
    cosine at up to 16 times the note frequency at full DCW. */
constexpr float resonanceRatio = 16.0f;

/** One sample of a phase-distortion wave. Pure, any thread (the engine on the audio thread, the
    DCW display on the message thread).
    @param shape  WaveShape index; anything outside 0..8 gives silence
    @param phase  0..1 within the cycle
    @param dcw    bending depth, clamped to 0..1 (0 = plain cosine)
    @param ratio  resonance ratio of shapes 5..7 at full DCW (pass resonanceRatio)
    @returns about -1..1 */
float phaseDistortionWave (int shape, float phase, float dcw, float ratio) noexcept;

/** What a wave takes from its shape and DCW alone, worked out once for as long as both hold
    still (an oscillator's DCW mostly does), which leaves the per-sample wave with the work that
    depends on the phase. */
struct PdWaveSetup
{
    int shape = -1;           ///< WaveShape index; anything outside 0..8 gives silence
    float resonance = 1.0f;   ///< cosine cycles per wave cycle of the resonant shapes
    float corner = 0.5f;      ///< saw, sinepulse, halfsine: fraction of the cycle bent into the first half
    float slopeBelow = 0.0f;  ///< compressed phase before the corner: (1/2 - corner) / corner
    float slopeAbove = 0.0f;  ///< and after it: (1/2 - corner) / (1 - corner)
    float narrowing = 0.0f;   ///< square and pulse: s / (1 - s) for their narrowing s
};

/** The setup of `shape` at `dcw` (clamped to 0..1, NaN counts as 0) with the resonance ratio
    `ratio`. Pure, any thread. */
PdWaveSetup makePdWaveSetup (int shape, float dcw, float ratio) noexcept;

/** One sample of the wave a setup describes, at phase 0..1; the same value as
    phaseDistortionWave gives for the setup's shape and DCW. Pure, any thread. */
float phaseDistortionWave (const PdWaveSetup& setup, float phase) noexcept;

/** The setup for the last shape and DCW asked for (resonance ratio resonanceRatio), remade only
    when either changes. Owned by one oscillator and used on its thread. */
class PdWaveCache
{
public:
    /** Inline: the oscillators ask twice per host sample, mostly for the same setup. */
    const PdWaveSetup& setupFor (int shape, float dcw) noexcept
    {
        if (shape != setup.shape || ! exactlyEqual (dcw, setupDcw))
            remake (shape, dcw);
        return setup;
    }

private:
    void remake (int shape, float dcw) noexcept;

    PdWaveSetup setup;
    float setupDcw = std::numeric_limits<float>::quiet_NaN();
};

/** Gain per WaveShape that brings each shape at full DCW to the loudness of the saw. Built once,
    during static initialisation of the program (or by the first caller, should a static
    initialiser elsewhere get there earlier); after that any thread reads it without cost. */
const std::array<float, numWaveShapes>& waveLoudnessTable() noexcept;

/** PolyBLEP residual of a rising step of height 2 at phase 0, for a phase t in 0..1 advancing by
    dt per sample: -1..0 in the sample after the step, 0..1 in the sample before it, 0 elsewhere
    and when dt is not positive. Adding (jump / 2) x polyBlep band-limits a step of size jump
    (after minus before); the residual already spans a step of 2, so it is never doubled. */
inline float polyBlep (float t, float dt) noexcept
{
    if (dt <= 0.0f)
        return 0.0f;

    if (t < dt)
    {
        const float x = t / dt;
        return 2.0f * x - x * x - 1.0f;
    }

    if (t > 1.0f - dt)
    {
        const float x = (t - 1.0f) / dt;
        return x * x + 2.0f * x + 1.0f;
    }

    return 0.0f;
}

/** A phase brought back into 0..1 from either side; a hair below 0 becomes the largest float
    below 1 (not 1, which x - floor(x) rounds it to), anything non-finite becomes 0. */
inline float wrapPhase (float x) noexcept
{
    constexpr float justBelowOne = 1.0f - 0x1.0p-24f;
    x -= std::floor (x);
    if (x >= 1.0f)
        return justBelowOne;
    return x >= 0.0f ? x : 0.0f;
}
} // namespace zelvane::dsp
