#pragma once

#include "dsp/DspHelpers.h"
#include <array>
#include <limits>

namespace zelvane::dsp
{
/** Filter models, in the order of the "filterModel" choice list. */
enum FilterModel : int
{
    filterLadder = 0,
    filterDiode,
    filterState,
    filterPhase,
    numFilterModels
};

/** Resonance-to-feedback scales for resonance q in 0..1. */
inline constexpr float ladderFeedbackPerResonance = 3.95f;
inline constexpr float diodeFeedbackPerResonance = 4.2f;
inline constexpr float stateFeedbackPerResonance = 0.95f;
inline constexpr float phaseFeedbackPerResonance = 0.95f;

/** Output trims and knees of the models. */
namespace filtercurve
{
inline constexpr float diodeLowCut = 0.6f;       ///< share of the 30 Hz low state taken off the diode's output
inline constexpr float diodeOutputTrim = 0.95f;
inline constexpr float diodeNegativeKnee = 0.85f; ///< the diode's feedback saturates softer below zero
inline constexpr float stateOutputTrim = 0.85f;
} // namespace filtercurve

/** The diode model's 30 Hz low-state coefficient at `sampleRate`. Pure. */
float diodeLowCoefficient (double sampleRate) noexcept;

/** Number of first-order all-pass sections of the "phase" model. */
inline constexpr int numPhaserStages = 6;

/** Cutoff actually used at `sampleRate`: 0.45 x rate when fc is above that, else max(fc, 20).
    Pure. */
float clampFilterCutoff (float cutoffHz, double sampleRate) noexcept;

/** Corner frequencies (Hz) of the six all-pass sections for a centre frequency (Hz): spread
    geometrically from half to twice the clamped centre, each clamped like a cutoff. Pure. */
std::array<float, numPhaserStages> phaserCornerFrequencies (float centreHz, double sampleRate) noexcept;

/** Resonant filter with four models (four-pole ladder, diode ladder, four-pole cascade with
    saturating feedback, six-stage phaser) and a 5 ms equal-power crossfade on model changes.
    All four models keep their coefficients current so a crossfade can run two at once.
    Plain value class; process/setCutoff/setResonance run on the audio thread, prepare on the
    thread that prepares the engine while processing is stopped. Allocation-free. */
class MultiModeFilter
{
public:
    MultiModeFilter() = default;

    /** Sets every model's rate and the crossfade length (samples, at least 1) and clears the
        running state. Coefficients are recomputed at the next setCutoff, even for the same
        cutoff. */
    void prepare (double newSampleRate, int crossfadeLengthSamples) noexcept;

    /** Sets every model's rate (Hz); a non-positive or non-finite rate is ignored. */
    void setSampleRate (double newSampleRate) noexcept;

    /** Clears every model's states (including the diode's low state and the phaser's last
        output) and ends any crossfade. Coefficients stay. */
    void reset() noexcept;

    /** Computes the coefficients of all four models for a cutoff in Hz (clamped per model,
        see clampFilterCutoff). A non-finite cutoff is ignored. With includePhaser false the
        phaser's six tangents are left for a later call that includes them (the phaser's
        coefficients then stay those of an earlier cutoff, so only pass false while no stage
        runs the phaser). Returns true when any coefficient was recomputed. */
    bool setCutoff (float cutoffHz, bool includePhaser = true) noexcept;

    /** True while process runs `modelIndex`: the present model, or the outgoing one of a
        crossfade. */
    bool isRunning (int modelIndex) const noexcept
    {
        return model == modelIndex || (fade.isRunning() && previousModel == modelIndex);
    }

    /** Sets every model's feedback from resonance q (clamped to 0..1). The engine calls this
        every sample, mostly with the same q, which then costs only the comparison. */
    void setResonance (float q) noexcept
    {
        if (! exactlyEqual (q, lastResonance))
            applyResonance (q);
    }

    /** Switches to `newModel`; when it differs an equal-power crossfade of fade.length samples
        follows, during which both models run with their own states. */
    void setModel (int newModel) noexcept;

    /** Switches to `newModel` at once, cancelling any crossfade. */
    void setModelImmediately (int newModel) noexcept;

    /** One sample through the present model (both models during a crossfade). Inline, like
        processModel, so the engine's four calls per host sample reach the model directly; the
        crossfade is the rare case and stays out of line. */
    float process (float x) noexcept
    {
        return ! fade.isRunning() ? processModel (model, x) : processCrossfade (x);
    }

    /** One sample through `modelIndex` only, advancing that model's state. An unknown model
        passes x unchanged. */
    float processModel (int modelIndex, float x) noexcept
    {
        switch (modelIndex)
        {
            case filterLadder: return processLadder (x);
            case filterDiode:  return processDiode (x);
            case filterState:  return processState (x);
            case filterPhase:  return processPhase (x);
            default:           return x;
        }
    }

    bool isFading() const noexcept { return fade.isRunning(); }

    /** Takes every coefficient set by setCutoff (not the resonance, states or model) from a
        filter running at the same rate. Inline: the engine copies every time the cutoff moves. */
    void copyCoefficientsFrom (const MultiModeFilter& other) noexcept
    {
        ladder.g = other.ladder.g;
        ladder.gains = other.ladder.gains;
        diode.g = other.diode.g;
        diode.gains = other.diode.gains;
        diode.lowCoefficient = other.diode.lowCoefficient;
        state.g = other.state.g;
        state.gains = other.state.gains;
        phase.centre = other.phase.centre;
        phase.a = other.phase.a;
    }

    /** What the four-pole models derive from their g, worked out once per cutoff rather than
        per sample. */
    struct OnePoleGains
    {
        float bigG = 0.0f;            ///< g / (1 + g), the trapezoidal one-pole's gain
        float inverseOnePlusG = 1.0f; ///< 1 / (1 + g), scales the feedback estimate
        float bigGSquared = 0.0f;     ///< bigG^2 and bigG^3, the feedback estimate's weights
        float bigGCubed = 0.0f;

        static OnePoleGains forGain (float g) noexcept
        {
            const float bigG = g / (1.0f + g);
            return { bigG, 1.0f / (1.0f + g), bigG * bigG, bigG * bigG * bigG };
        }
    };

    /** The gains setCutoff gives the ladder, diode and state models (at `sampleRate`) for each of
        four finite cutoffs in Hz, worked out four at a time. Pure. */
    static void gainsForCutoffs (const float (&cutoffsHz)[4], double sampleRate, OnePoleGains (&gains)[4]) noexcept;

    /** True when the ladder, diode and state models run at one rate, so one cutoff gives them
        the same gains. */
    bool fourPoleModelsShareRate() const noexcept
    {
        return exactlyEqual (diode.sampleRate, ladder.sampleRate) && exactlyEqual (state.sampleRate, ladder.sampleRate);
    }

    struct Ladder
    {
        double sampleRate = 44100.0;
        float g = 0.0f;  ///< tan(pi fc / sr)
        OnePoleGains gains;
        float k = 0.0f;  ///< feedback, 0..3.95
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
    };

    struct Diode
    {
        double sampleRate = 44100.0;
        float g = 0.0f;
        OnePoleGains gains;
        float k = 0.0f;  ///< feedback, 0..4.2
        float d1 = 0.0f, d2 = 0.0f, d3 = 0.0f, d4 = 0.0f;
        float lowState = 0.0f;        ///< 30 Hz one-pole that thins the low end
        float lowCoefficient = 0.0f;
    };

    struct State
    {
        double sampleRate = 44100.0;
        float g = 0.0f;
        OnePoleGains gains;
        float k = 0.0f;  ///< feedback, 0..0.95
        float t1 = 0.0f, t2 = 0.0f, t3 = 0.0f, t4 = 0.0f;
    };

    struct Phase
    {
        double sampleRate = 44100.0;
        float centre = 1000.0f;       ///< Hz
        float feedback = 0.0f;        ///< 0..0.95
        float lastOutput = 0.0f;
        std::array<float, numPhaserStages> a {};  ///< all-pass coefficients
        std::array<float, numPhaserStages> z {};  ///< all-pass states
    };

    int model = filterLadder;         ///< present model (FilterModel)
    int previousModel = filterLadder; ///< model being faded out
    Ladder ladder;
    Diode diode;
    State state;
    Phase phase;
    CrossfadeCounter fade;            ///< the model crossfade

private:
    float processCrossfade (float x) noexcept;
    float processLadder (float x) noexcept;
    float processDiode (float x) noexcept;
    float processState (float x) noexcept;
    float processPhase (float x) noexcept;

    void applyResonance (float q) noexcept;

    bool ladderCoefficientsMatch (float cutoffHz) const noexcept;
    bool phaserCoefficientsMatch (float cutoffHz) const noexcept;

    // Cutoffs and rates of the last coefficient updates (of the ladder, diode and state models,
    // and of the phaser); a repeat skips the tangents (the engine calls setCutoff every sample,
    // mostly with an unchanged value). Negative = none.
    float cachedCutoffHz = -1.0f;
    float cachedPhaserCutoffHz = -1.0f;
    std::array<double, numFilterModels> cachedRates {};

    float lastResonance = std::numeric_limits<float>::quiet_NaN(); ///< q of the feedbacks set last
};
} // namespace zelvane::dsp
