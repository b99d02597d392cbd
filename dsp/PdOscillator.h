#pragma once

#include "dsp/AdsrEnvelope.h"
#include "dsp/PhaseDistortion.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <cstdint>

namespace zelvane::dsp
{
/** One phase-distortion oscillator with its own DCW envelope, pitch drift, hard sync and pulse
    width. A plain value type: the engine owns four (oscillator 1 and 2, left and right), writes the
    public settings below once per host sample and calls nextSample twice per host sample, all on
    the audio thread. It allocates nothing. */
class PdOscillator
{
public:
    /** Sets the rate (the oversampled rate), clears phase, drift and wrap state and hands the rate
        to the DCW envelope. Called from the engine's prepare while audio is stopped. */
    void prepare (double newSampleRate) noexcept;

    /** Renders one sample (audio thread): steps drift, applies hard sync, the DCW envelope and the
        depth limit, band-limits the steps of "pwm" and of sync, then advances the phase. */
    float nextSample() noexcept;

    //==============================================================================================
    // State and settings. The engine writes frequency, dcwDepth, loudness, shape, driftAmount,
    // pulseWidth, syncPartner, syncEnabled and (at phase resets) phase; seeds driftRng after
    // prepare; and drives dcwEnv's parameters, noteOn and noteOff. All on the audio thread except
    // the set-up done in the engine's prepare.

    double sampleRate = 44100.0;                 ///< Hz, the rate nextSample runs at
    float inverseSampleRate = 1.0f / 44100.0f;   ///< 1 / sampleRate, 0 when the rate is not positive
    float phase = 0.0f;                          ///< 0..1 (kept there for either sign of frequency)
    float increment = 0.0f;                      ///< phase step of the latest sample, may be negative
    float frequency = 0.0f;                      ///< Hz; negative runs the cycle backwards
    float dcwDepth = 1.0f;                       ///< 0..1, scales the DCW envelope
    float loudness = 1.0f;                       ///< gain of the present shape, from waveLoudnessTable
    int shape = 0;                               ///< WaveShape index
    AdsrEnvelope dcwEnv;                         ///< the oscillator's own DCW envelope, 0..1
    std::uint64_t driftRng = 0x5EED;             ///< 48-bit drift generator state
    float driftState = 0.0f;                     ///< smoothed random value, within -1..1
    float driftCoefficient = 0.0f;               ///< one-pole factor of driftState (0.3 Hz)
    float driftAmount = 0.0f;                    ///< 0..1; 1 is up to 15 cents times driftState
    float pulseWidth = 0.5f;                     ///< 0.05..0.95, fraction of the cycle at +1 ("pwm")
    PdOscillator* syncPartner = nullptr;         ///< oscillator whose wrap restarts this one; not owned
    bool syncEnabled = false;                    ///< hard sync to syncPartner on
    bool wrapped = false;                        ///< the phase crossed a cycle start in the latest sample
    float wrapFraction = 0.0f;                   ///< 0..1, part of the latest sample before that crossing
    float pendingSyncCorrection = 0.0f;          ///< sync-step residual owed to the next sample
    float effectiveDcw = 0.0f;                   ///< DCW used in the latest sample, after the depth limit

private:
    float driftNoiseGain = 0.0f; // scales the generator so driftState spans about -1..1; see prepare
    PdWaveCache waveCache;       // the wave's setup for the present shape and DCW
    float rawWave (float atPhase, float dcw) noexcept;
    float nextDriftValue() noexcept;
};
} // namespace zelvane::dsp
