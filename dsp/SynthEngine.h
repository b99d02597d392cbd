#pragma once

#include "dsp/AdsrEnvelope.h"
#include "dsp/DcBlocker.h"
#include "dsp/DriveStage.h"
#include "dsp/DspHelpers.h"
#include "dsp/EqualPowerFadeTable.h"
#include "dsp/EngineParameters.h"
#include "dsp/FastMath.h"
#include "dsp/HalfBandDownsampler.h"
#include "dsp/Lfo.h"
#include "dsp/ModMatrix.h"
#include "dsp/ModulationTypes.h"
#include "dsp/MultiModeFilter.h"
#include "dsp/NoiseSource.h"
#include "dsp/PdOscillatorBank.h"
#include "dsp/StereoChain.h"
#include "dsp/SubOscillator.h"
#include <juce_dsp/juce_dsp.h>
#include <atomic>
#include <limits>
#include <vector>

namespace zelvane::dsp
{
/** The monophonic sound engine: one stereo phase-distortion voice rendered at twice the host rate
    and brought back down through the framework's half-band filter. Plain class, held by value by the
    processor and driven only from the audio thread; prepare runs from prepareToPlay while
    processing is stopped. Takes no lock and allocates nothing outside prepare. */
class SynthEngine
{
public:
    SynthEngine();

    /** Message thread, before prepare (the processor's constructor): the raw values the engine
        reads, for as long as it lives. Until then every parameter reads as missing. */
    void bind (const EngineParameters& parameters);

    /** Preparing thread (prepareToPlay), never while a block is processed. Sizes every buffer for
        max(maximumBlockSize, 64) samples, reseeds, rebinds the parameters and snaps the smoothers.
        A rate that is not a positive finite number leaves the engine unprepared (silent). */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Audio thread. MIDI note 0..127, velocity 0..1; legato keeps the envelopes and phases
        running and only moves the pitch. */
    void noteOn (int midiNote, float noteVelocity, bool legato);

    /** Audio thread. Releases every envelope; currentNote becomes -1. */
    void noteOff();

    /** Audio thread. Adds the voice into [startSample, startSample + numSamples) of the buffer and
        never clears it; a one-channel buffer receives (left + right) x 0.7071068. The voice sounds
        from a note-on until its amplitude envelope has ended and the output stage's decay after it
        has fallen below -120 dBFS; it adds nothing while silent, before prepare, or to a buffer
        without channels. */
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** Any thread. The voice's delay in whole host samples (rounded): the voice is written
        at the oversampled rate, so only the way down delays it. */
    int getLatencySamples() const noexcept;

    std::atomic<float> modWheel { 0.0f };   ///< 0..1, written by the processor by atomic exchange
    std::atomic<float> aftertouch { 0.0f }; ///< 0..1, written by the processor by atomic exchange
    float pitchBend = 0.0f;                 ///< semitones, written by the processor (audio thread)
    float tempoBpm = fallbackTempoBpm;      ///< BPM, written once per block; not positive or not finite counts as 120
    int currentNote = -1;                   ///< MIDI note of the sounding voice before the octave shift, -1 when released

    /** Per matrix slot: amount x shaped source value of the last host sample of the latest
        rendered chunk, 0 for an inactive slot. Written by the audio thread, read by the editor's timer without a lock. */
    std::atomic<float> modSlotOutputs[numModSlots] { { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f } };

private:
    /** The linear smoothers, one per continuous control (5 ms ramps at the host rate), and the
        note's velocity with its two scales, which a note-on sets and which move to a new note's
        values over the note-start fade's 3 ms when the voice already sounds. The filter
        envelope's four stay last: they are the ones not stepped per sample. */
    enum Smoother : int
    {
        smOsc1Level, smOsc2Level, smSubLevel, smDrive, smOsc2Detune, smOsc2DetuneHz,
        smOsc1Dcw, smOsc2Dcw, smDrift, smSubDcw, smReso, smFilterEnvAmount, smOutputGain,
        smModWheel, smAftertouch, smPitchBend, smLfoRate, smLfoDepth, smLfoPhase,
        smNoiseLevel, smNoiseRouting, smOsc1PulseWidth, smOsc2PulseWidth, smDriveGain,
        smDriveEnabled, smFilterEnabled, smVelocity, smVelocityDriveScale, smVelocityFilterScale,
        smFilterAttack, smFilterDecay, smFilterSustain,
        smFilterRelease, numLinearSmoothers
    };

    /** The smoothers stepped every host sample; the filter envelope's four are read per chunk. */
    static constexpr int numPerSampleSmoothers = smFilterAttack;

    /** The present host sample's values of the per-sample smoothers and the cutoff. */
    struct SmoothedControls
    {
        float values[numPerSampleSmoothers] {};
        float cutoff = 0.0f;
        bool ramping = false; ///< some smoother still moves; at rest the values are the targets

        float operator[] (Smoother which) const noexcept { return values[which]; }
    };

    /** Per-chunk switches read once at the chunk start. */
    struct ChunkSettings
    {
        bool ringMode = false, hzDetune = false, wideStereo = false, autoMakeup = false;
    };

    /** Per-host-sample controls handed to the two oversampled samples. */
    struct SampleControls
    {
        float osc1Gain = 0.0f, osc2Gain = 0.0f, subGain = 0.0f;
        float noisePreGain = 0.0f;
        float driveTrim = 1.0f, driveMix = 1.0f, filterMix = 1.0f;
    };

    /** What the control section works out for the oscillators and the sub in one host sample. */
    struct SourceFrame : PdOscillatorBank::Settings
    {
        float subIncrement = 0.0f, subDcw = 0.0f;

        bool sameSubSettings (const SourceFrame& o) const noexcept
        {
            return exactlyEqual (subIncrement, o.subIncrement) && exactlyEqual (subDcw, o.subDcw);
        }
    };

    /** One host sample's controls, worked out for the whole chunk before the sources and the
        chain run. */
    struct HostStep
    {
        SourceFrame sources;
        SampleControls controls;
        float cutoff = 20000.0f, resonance = 0.0f, driveAmount = 1.0f;
        /** The running filter model's settings at this host sample, filled in while the chain
            runs a stretch in which the cutoff or resonance moves. */
        StereoChain::FilterStep filter;

        /** Everything but the filter's cutoff and resonance is the same. */
        bool sameControls (const HostStep& o) const noexcept
        {
            const auto& c = controls;
            const auto& d = o.controls;
            return exactlyEqual (driveAmount, o.driveAmount) && exactlyEqual (c.osc1Gain, d.osc1Gain)
                && exactlyEqual (c.osc2Gain, d.osc2Gain) && exactlyEqual (c.subGain, d.subGain)
                && exactlyEqual (c.noisePreGain, d.noisePreGain) && exactlyEqual (c.driveTrim, d.driveTrim)
                && exactlyEqual (c.driveMix, d.driveMix) && exactlyEqual (c.filterMix, d.filterMix);
        }

        bool sameChainSettings (const HostStep& o) const noexcept
        {
            return exactlyEqual (cutoff, o.cutoff) && exactlyEqual (resonance, o.resonance) && sameControls (o);
        }
    };

    void pullSmoothedParameters();
    void pullMatrixSlots();
    void snapSmoothers();
    void updateEnvelopeParameters();
    void updateModelsWithCrossfade();
    void applyNoteSettings();
    void updateGlideCoefficient();
    /** One host sample of the glide: glideNote moves towards targetNote by glideCoefficient of
        the distance left, and lands on it exactly. */
    void advanceGlide() noexcept;
    void updateNoteTarget();
    void resetPhases (float osc2Start);
    void updateLfoRate (float rateHz, float divisionSourceHz, float phaseDegrees);

    /** updateLfoRate for the per-sample call, where only these three inputs can move (the chunk
        start's call has taken the shape and sync): an exact repeat returns at once. */
    void followLfoRate (float rateHz, float divisionSourceHz, float phaseDegrees)
    {
        if (exactlyEqual (divisionSourceHz, lastDivisionSource) && exactlyEqual (rateHz, lastLfoInputs.rateHz)
            && exactlyEqual (phaseDegrees, lastLfoInputs.phaseDegrees))
            return;

        updateLfoRate (rateHz, divisionSourceHz, phaseDegrees);
    }
    void updateLfoSettings();
    void startSmoothedControls (SmoothedControls& controls) const noexcept;
    void stepSmoothedControls (SmoothedControls& controls) noexcept;
    void renderChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    /** After the amplitude envelope has ended: the host-rate DC blockers' decay, until it is
        inaudible; then they are cleared and the voice falls silent. */
    void renderOutputTail (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    /** The oscillators' and the sub's samples of a chunk, from its host steps. */
    void renderSources (int numHostSamples);
    /** A host step's drive amount, cutoff and resonance into the stages the chain runs. */
    void applyChainSettings (const HostStep& step) noexcept;
    /** applyChainSettings of host steps [first, end) of a stretch without a crossfade, whose
        controls other than cutoff and resonance are those of the step before: each step's
        filter settings go into its FilterStep, and the stages end as the calls one by one
        would leave them. */
    void applyMovingFilterSettings (int first, int end) noexcept;
    /** applyMovingFilterSettings' steps [begin, end) for a running ladder, diode or state model
        (Model, found in a FilterStep and in a filter through the two members), finite cutoffs
        and one rate for the four-pole models. */
    template <typename Model, Model StereoChain::FilterStep::*StepModel, Model MultiModeFilter::*FilterModel>
    void applyMovingFourPoleSettings (int begin, int end) noexcept;
    /** The chunk's oversampled voice from its host steps and the sources' samples. */
    void renderVoice (float* upLeft, float* upRight, int numHostSamples, const ChunkSettings& settings);
    /** The mix and the 2x DC blocker of laneSamples[first, first + count), in place. */
    template <bool RingMode>
    void mixSources (int first, int count, const SampleControls& controls) noexcept;
    void renderOversampledPair (float* upLeft, float* upRight, int index, const SampleControls& controls,
                                const ChunkSettings& settings);
    float nextLfoValue() noexcept;
    void finishDrivePositionFade();
    void setFilterResonance (MultiModeFilter& filter, float resonance) noexcept;

    static float midiNoteToHz (float note) noexcept;

    PdOscillatorBank oscillators; ///< oscillator 1 and 2, left and right
    SubOscillator sub;            ///< both sides' sub oscillator: they would always be equal
    DcBlocker dcBlock2xL, dcBlock2xR, dcBlock1xL, dcBlock1xR;
    DriveStage driveL, driveR;
    MultiModeFilter filterL, filterR;
    NoiseSource noiseL, noiseR;
    DriveStage twinDriveL, twinDriveR;
    MultiModeFilter twinFilterL, twinFilterR;

    /** Run driveL/driveR with filterL/filterR, and the twins, side by side within a chunk; the
        stages hold their running state between chunks. */
    StereoChain stereoChain, twinChain;
    bool twinChainRunning = false;
    Float4 dcBlock2xInput, dcBlock2xOutput, dcBlock2xCoefficient; ///< dcBlock2xL and R within a chunk

    /** Never processes audio: computes the cutoff coefficients once per host sample for all four
        filter stages, which copy them. */
    MultiModeFilter cutoffCoefficients;
    float lastCutoff = std::numeric_limits<float>::quiet_NaN(); ///< what cutoffCoefficients was last asked for
    bool lastPhaserRuns = false;

    AdsrEnvelope ampEnv, filterEnv, dcwModEnv1, dcwModEnv2;
    Lfo lfo;

    HalfBandDownsampler downsampler;

    juce::SmoothedValue<float> smoothers[numLinearSmoothers];
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoffSmoother;

    /** decibelsToGainWithFloor of the last level read, kept: the levels mostly stay put from one
        chunk to the next, and each conversion costs a pow. */
    struct DecibelGain
    {
        float decibels = std::numeric_limits<float>::quiet_NaN();
        float gain = 0.0f;

        float of (float newDecibels, float floorDb) noexcept
        {
            if (! exactlyEqual (newDecibels, decibels))
            {
                decibels = newDecibels;
                gain = decibelsToGainWithFloor (newDecibels, floorDb);
            }
            return gain;
        }
    };
    DecibelGain osc1LevelGain, osc2LevelGain, subLevelGain, outputLevelGain, noiseLevelGain, driveLevelGain;

    EngineParameters params;

    double sampleRate = 0.0;
    float inverseOversampledRate = 0.0f;
    float glideNote = 0.0f;
    float targetNote = 0.0f;
    float glideCoefficient = 1.0f;           ///< share of the distance left that one host sample covers
    double glideCoefficientExact = 1.0;      ///< the same, in double precision
    /** Near its target a glide counts in double precision (see advanceGlide): then glidePosition
        is the note and glideNote its nearest float. */
    double glidePosition = 0.0;
    bool glideCountsExactly = false;
    float velocity = 1.0f;            ///< of the latest note-on; the voice follows it through smVelocity
    float keyValue = 0.5f;
    float velocityFilterScale = 1.0f; ///< likewise, through smVelocityFilterScale
    float velocityDriveScale = 1.0f;  ///< likewise, through smVelocityDriveScale

    int drivePosition = 0, previousDrivePosition = 0;
    int subRouting = 0, previousSubRouting = 0;
    CrossfadeCounter drivePositionFade, subRoutingFade; ///< in oversampled samples
    EqualPowerFadeTable fadeWeights; ///< of every 5 ms crossfade: the engine's and the chains' models
    CrossfadeCounter noteStartFade; ///< fade-in after a note starts from silence, in host samples
    /** From a note-on until the amplitude envelope has ended and the output stage's decay after
        it has died away: while false, render returns at once. */
    bool voiceSounding = false;

    ModSlot slots[numModSlots];
    juce::NormalisableRange<float> lfoRateRange { 0.05f, 20.0f };
    float lastDivisionSource = -1.0f; ///< caches the sync-division lookup, which needs a pow
    float lastDivisionPosition = 0.5f;
    int lfoShapeChoice = 0;   ///< lfo1Shape and lfo1Sync as read at the chunk start
    bool lfoSynced = false;
    struct LfoInputs
    {
        float rateHz = -1.0f, divisionPosition = -1.0f, phaseDegrees = 0.0f;
        int shape = -1;
        bool synced = false;

        bool operator== (const LfoInputs& other) const noexcept
        {
            return exactlyEqual (rateHz, other.rateHz) && exactlyEqual (divisionPosition, other.divisionPosition)
                && exactlyEqual (phaseDegrees, other.phaseDegrees) && shape == other.shape && synced == other.synced;
        }
    };
    LfoInputs lastLfoInputs; ///< what the LFO was last updated with
    float lfoRateMod = 0.0f, lfoDepthMod = 0.0f;
    float osc2PhaseMod = 0.0f;

    /** Remembers the last argument and result of a pure function of one float, so a control
        that holds still costs no transcendental call per sample. Results are identical. */
    template <float (*Function) (float)>
    struct LastValueCache
    {
        float lastInput = std::numeric_limits<float>::quiet_NaN();
        float lastOutput = 0.0f;

        float operator() (float x) noexcept
        {
            if (! exactlyEqual (x, lastInput))
            {
                lastInput = x;
                lastOutput = Function (x);
            }
            return lastOutput;
        }
    };

    /** 2^x to within 2e-7 relative: the cutoff moves every sample under modulation. */
    static float exp2Of (float x) noexcept { return exp2Fast (x); }

    LastValueCache<midiNoteToHz> noteFrequency;
    LastValueCache<exp2Of> pitchRatio, detuneRatio, cutoffRatio;
    LastValueCache<driveAmountForDb> driveGainForDb;

    struct MakeUpCache
    {
        int lastModel = -1;
        float lastDb = std::numeric_limits<float>::quiet_NaN(), lastGain = 1.0f;

        float operator() (int model, float driveDb) noexcept
        {
            if (model != lastModel || ! exactlyEqual (driveDb, lastDb))
            {
                lastModel = model;
                lastDb = driveDb;
                lastGain = driveMakeUpGain (model, driveDb);
            }
            return lastGain;
        }
    };
    MakeUpCache makeUpGain;

    /** Noise samples drawn per host sample: one added after the chain and one per oversampled
        sample before it. */
    static constexpr int noiseDrawsPerHostSample = 3;

    juce::AudioBuffer<float> workBuffer;
    juce::AudioBuffer<float> oversampledBuffer; ///< 2 channels x 2 chunk samples: the voice at the oversampled rate
    std::vector<float> ampGains, postNoiseL, postNoiseR;
    std::vector<float> lfoValues; ///< the LFO's values of a chunk worked out ahead (see renderChunk)
    std::vector<HostStep> hostSteps;
    /** 2 per host sample: the oscillators' samples (in PdOscillatorBank's lane order), then in
        place the chain's input and its output. */
    std::vector<Float4> laneSamples;
    std::vector<float> subSamples;         ///< 2 per host sample
    std::vector<float> noiseBlockL, noiseBlockR; ///< a chunk's noise, noiseDrawsPerHostSample per host sample
};
} // namespace zelvane::dsp
