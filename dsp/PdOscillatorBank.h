#pragma once

#include "dsp/AdsrEnvelope.h"
#include "dsp/DspHelpers.h"
#include "dsp/Float4.h"
#include "dsp/PhaseDistortion.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <cstddef>
#include <cstdint>

namespace zelvane::dsp
{
/** The per-lane wave set-ups of PdOscillatorBank. */
struct WaveSetups
{
    Float4 corner, slopeBelow, slopeAbove, narrowing, resonance;
};

/** phaseDistortionWave of one set-up at count phases into out: the same values, four at a time. */
void phaseDistortionWaves (const PdWaveSetup& setup, const float* phases, float* out, int count) noexcept;


/** The voice's four phase-distortion oscillators (1 and 2, left and right) computed side by side
    in SIMD lanes. Each lane gives exactly the samples a PdOscillator with the same settings would
    give, with the hard-sync pairing of the voice (oscillator 1 and 2 of a side are each other's
    partners; oscillator 2 sees oscillator 1's wrap of the same sample, oscillator 1 sees
    oscillator 2's of the sample before). The two oscillators of one number share their shape,
    DCW depth, pulse width, sync switch and DCW envelope (both sides always run the same one, so
    it is stepped once). A value type owned by the engine: prepare on the preparing thread, the
    rest on the audio thread; nothing allocates. */
class PdOscillatorBank
{
public:
    enum Lane : int { osc1Left = 0, osc1Right, osc2Left, osc2Right, numLanes };

    /** Oscillator 1 (lanes 0 and 1) or 2 (lanes 2 and 3). */
    enum Pair : int { oscillator1 = 0, oscillator2, numPairs };

    /** The settings of one host sample (two samples of the bank): frequencies in Hz (negative
        runs a cycle backwards), DCW depths 0..1, pulse widths 0.05..0.95 and drift 0..1, as
        setFrequencies, setShaping and setDriftAmount take them. Written by the engine's control
        section, read on the audio thread. */
    struct Settings
    {
        float osc1Hz = 0.0f, osc2LeftHz = 0.0f, osc2RightHz = 0.0f;
        float dcw1 = 0.0f, dcw2 = 0.0f, width1 = 0.5f, width2 = 0.5f, drift = 0.0f;

        bool sameAs (const Settings& o) const noexcept
        {
            return exactlyEqual (osc1Hz, o.osc1Hz) && exactlyEqual (osc2LeftHz, o.osc2LeftHz)
                && exactlyEqual (osc2RightHz, o.osc2RightHz) && exactlyEqual (dcw1, o.dcw1) && exactlyEqual (dcw2, o.dcw2)
                && exactlyEqual (width1, o.width1) && exactlyEqual (width2, o.width2) && exactlyEqual (drift, o.drift);
        }
    };

    /** Sets the rate (the oversampled rate, Hz) and clears phases, drift and sync state; hands the
        rate to both DCW envelopes. */
    void prepare (double newSampleRate) noexcept;

    /** Seeds a lane's 48-bit drift generator. */
    void seedDrift (int lane, std::uint64_t seed) noexcept { driftRng[(size_t) lane] = seed; }

    /** Oscillator 1's phase (both sides) and oscillator 2's (both sides), 0..1. */
    void setPhases (float oscillator1Phase, float oscillator2Phase) noexcept;

    /** Frequencies in Hz per lane (negative runs a cycle backwards). Per host sample. */
    void setFrequencies (float osc1Hz, float osc2LeftHz, float osc2RightHz) noexcept
    {
        frequency = Float4 (osc1Hz, osc1Hz, osc2LeftHz, osc2RightHz);
    }

    /** DCW depths (0..1) and pulse widths (0.05..0.95) of oscillator 1 and 2. Per host sample. */
    void setShaping (float dcw1, float dcw2, float width1, float width2) noexcept
    {
        dcwDepth = Float4 (dcw1, dcw1, dcw2, dcw2);
        pulseWidth = Float4 (width1, width1, width2, width2);
    }

    /** Drift amount 0..1 of all four. Per host sample. */
    void setDriftAmount (float amount) noexcept { driftAmount = amount; }

    /** Shape (WaveShape) and its loudness gain of one pair. Per chunk. */
    void setShape (int pair, int newShape, float newLoudness) noexcept;

    /** Hard sync of one pair to its partners. At note-on. */
    void setSyncEnabled (int pair, bool enabled) noexcept { syncEnabled[(size_t) pair] = enabled; }

    /** The DCW envelope of one pair (0..1), run at the oscillators' rate. */
    AdsrEnvelope& dcwEnvelope (int pair) noexcept { return dcwEnv[(size_t) pair]; }

    /** One sample of all four oscillators, in Lane order. */
    Float4 nextSamples() noexcept;

    /** The next numSamples samples of all four with the present settings, the same ones that
        many nextSamples calls give. The common case (no sync, both pairs on one shape other
        than "pwm") runs in one tight loop per shape. */
    void render (Float4* __restrict out, int numSamples) noexcept;

    /** 2 * numHostSamples samples, two per host sample, host sample h with the settings at
        firstSettings advanced by h * settingsStride bytes (so they can sit inside larger
        per-host-sample records): the same samples as applying each host sample's settings and
        rendering its two. The last host sample's settings stay applied. Audio thread; out holds
        2 * numHostSamples; nothing for numHostSamples <= 0. */
    void renderHostSamples (Float4* __restrict out, const Settings* firstSettings, std::ptrdiff_t settingsStride,
                            int numHostSamples) noexcept;

    /** Per lane: the phase (0..1) and the DCW used in the latest sample (after the depth limit). */
    float phaseOf (int lane) const noexcept { return phase[lane]; }
    float effectiveDcwOf (int lane) const noexcept { return effectiveDcw[lane]; }

private:
    struct LaneSync
    {
        bool synced = false;
        float jump = 0.0f;
        float restartDistance = 0.0f;
    };

    int shapeOfLane (int lane) const noexcept { return shape[(size_t) (lane / 2)]; }
    float rawWave (int lane, float atPhase, float dcw) noexcept;
    static float wrapFractionOf (float start, float increment) noexcept;
    static float nextDriftValue (std::uint64_t& rng) noexcept;
    /** nextDriftValue of the four lanes' generators, in Lane order. */
    static Float4 nextDriftNoise (std::array<std::uint64_t, numLanes>& rng) noexcept;
    /** The next drift factor of the four phase steps, from the lanes' generators and smoothed drift. */
    Float4 nextDriftFactor (std::array<std::uint64_t, numLanes>& rng, Float4& state) const noexcept;
    void syncLane (int lane, float partnerWrapFraction, float laneIncrement, float* phases, LaneSync& sync) noexcept;
    /** Remakes the lanes' wave set-ups when a DCW or shape has changed (mostly neither has). */
    forcedinline void updateSetups (Float4 dcw) noexcept
    {
        if (! setupsValid || Float4::equal (dcw, setupDcw).maskBits() != 0xf)
            remakeSetups (dcw);
    }
    void remakeSetups (Float4 dcw) noexcept;
    Float4 waveOfPairs (Float4 atPhase) const noexcept;


    /** One sample of all four: nextSamples, inlined into render's loops. */
    Float4 stepLanes() noexcept;

    // The steps of stepLanes.
    struct SyncCorrection
    {
        Float4 now, next, lanes; ///< added to this sample and to the next in the lanes set
    };
    Float4 nextIncrement() noexcept;
    bool applySync (Float4 increment, LaneSync (&sync)[numLanes]) noexcept;
    Float4 nextEffectiveDcw (Float4 stepSize) noexcept;
    SyncCorrection syncCorrectionOf (const LaneSync (&sync)[numLanes]) const noexcept;
    void advancePhases (Float4 increment) noexcept;

    /** The running state a render loop keeps in locals: taken from the members at its start and
        handed back at its end. */
    struct RunningState
    {
#if ZELVANE_FLOAT4_SSE2
        __m128i rngFirst, rngSecond; ///< the four drift generators, two in each
#else
        std::array<std::uint64_t, numLanes> rng;
#endif
        Float4 drift, phase, correction, dcw, start, step, wraps;
    };
    RunningState takeRunningState() const noexcept;
    void keepRunningState (const RunningState& run) noexcept;

    /** The drift's settings for a render loop, spread over the lanes once. */
    struct DriftLanes
    {
        Float4 amount, noiseGain, smoothing, one;
    };
    /** A render loop's increment for one sample: baseStep, drifted by the run's generators when
        drifting; 0 in a lane where it is not finite. */
    static Float4 nextRunIncrement (RunningState& run, Float4 baseStep, bool drifting, const DriftLanes& drift) noexcept;

    template <int Shape>
    void renderOneShape (Float4* __restrict out, int numSamples) noexcept;

    /** nextSamples for sync and two shapes (not "pwm"), two samples per pass: each pair's wave
        is worked out once for both samples, with lanes left and right of the first sample and
        left and right of the second. Sample i takes the settings at settings + (i / 2) * stride
        bytes. */
    void renderInPairs (Float4* __restrict out, int numSamples, const Settings* settings, std::ptrdiff_t stride) noexcept;

    /** applySync out of line, on the state handed in: the rare path of renderInPairs. */
    void restartSyncedLanes (RunningState& run, Float4 increment, LaneSync (&sync)[numLanes]) noexcept;

    void applySettings (const Settings& s) noexcept
    {
        setFrequencies (s.osc1Hz, s.osc2LeftHz, s.osc2RightHz);
        setShaping (s.dcw1, s.dcw2, s.width1, s.width2);
        setDriftAmount (s.drift);
    }

    double sampleRate = 44100.0;
    float inverseSampleRate = 1.0f / 44100.0f;
    Float4 phase, frequency, dcwDepth { 1.0f }, pulseWidth { 0.5f }, loudness { 1.0f };
    std::array<int, numPairs> shape {};
    std::array<bool, numPairs> syncEnabled {};
    std::array<AdsrEnvelope, numPairs> dcwEnv;

    std::array<std::uint64_t, numLanes> driftRng { 0x5EED, 0x5EED, 0x5EED, 0x5EED };
    Float4 driftState;
    float driftCoefficient = 0.0f, driftNoiseGain = 0.0f, driftAmount = 0.0f;

    Float4 wrapped;      ///< lane mask: the phase crossed a cycle start in the latest sample
    Float4 lastStart, lastIncrement; ///< phase and step of the latest sample, for its wrap fraction
    Float4 pendingSyncCorrection;
    Float4 effectiveDcw;

    // The wave set-up of each lane for its shape and the DCW it was made for.
    Float4 setupDcw { -1.0f };
    Float4 corner, slopeBelow, slopeAbove, narrowing, resonance;
    bool setupsValid = false;

};
} // namespace zelvane::dsp
