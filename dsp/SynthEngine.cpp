/*
 * Keeps the state that one voice renders from and cuts each host buffer into chunks its buffers
 * can hold. Continuous parameters go through smoother targets, while choices such as models,
 * shapes and routings go straight to the stages, with a crossfade or, at a note, at once. prepare
 * and a note from silence both pull the parameters and then snap the smoothers, so that sound
 * starts at the set values instead of ramping to them. The state of the amplitude envelope and
 * voiceSounding together pick what render does with each chunk.
 */
#include "dsp/SynthEngine.h"
#include "dsp/DspHelpers.h"
#include "dsp/PhaseDistortion.h"
#include <cmath>

// The engine frame: preparation, parameter binding and smoothing, notes, glide, model changes
// and the chunked render entry. The per-sample voice is in SynthEngineVoice.cpp.

namespace zelvane::dsp
{
namespace
{
// Lower bound for the chunk buffers, so a host that announces a tiny or zero block size still gets
// a usable capacity; render reads a capacity of 0 as not prepared.
constexpr int minimumChunkSamples = 64;
constexpr double smoothingSeconds = 0.005;
constexpr double modelFadeSeconds = 0.005;   // at the oversampled rate
constexpr double noteStartFadeSeconds = 0.003;

// Defaults of the "filter" envelope group when the processor lacks it: attack, decay, sustain, release.
constexpr float filterGroupFallback[4] = { 0.005f, 0.5f, 0.6f, 0.3f };

// The four values are loaded one by one, so a set read during an edit can mix old and new ones.
// Their order must match the fields of AdsrEnvelope::Parameters.
AdsrEnvelope::Parameters readAdsrGroup (const EngineParameters::AdsrGroup& group)
{
    return { readRaw (group.attack), readRaw (group.decay), readRaw (group.sustain), readRaw (group.release) };
}

} // namespace

//==============================================================================
SynthEngine::SynthEngine()
{
    // The loudness table is built on first use; make sure that is never the audio thread.
    juce::ignoreUnused (waveLoudnessTable());
}

// The host is told a whole number of samples, so a fractional filter delay is rounded to the
// nearest one.
int SynthEngine::getLatencySamples() const noexcept
{
    return (int) std::lround (downsampler.getLatencyInHostSamples());
}

// Equal temperament around note 69 at 440 Hz, with fractional notes allowed for glide and detune:
// 81 gives 880 Hz, 57 gives 220 Hz.
float SynthEngine::midiNoteToHz (float note) noexcept
{
    return 440.0f * std::exp2 ((note - 69.0f) / 12.0f);
}

//==============================================================================
void SynthEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    juce::ignoreUnused (waveLoudnessTable());

    // The isfinite test is needed beside the comparison, because NaN <= 0 is false and would pass.
    if (! std::isfinite (newSampleRate) || newSampleRate <= 0.0)
    {
        // Nothing sensible can run without a rate: stay silent until a valid prepare.
        sampleRate = 0.0;
        // With a capacity of 0 render returns before it touches any stage, and the rate of 0 makes
        // updateEnvelopeParameters return early.
        workBuffer.setSize (2, 0);
        return;
    }

    sampleRate = newSampleRate;
    const auto rate2x = 2.0 * sampleRate;
    inverseOversampledRate = (float) (1.0 / rate2x);
    // Counted in host samples: a maximum block of 32 gives 64, one of 512 gives 512. Buffers at
    // the doubled rate hold twice that, and render splits longer requests.
    const auto chunkCapacity = juce::jmax (maximumBlockSize, minimumChunkSamples);

    oscillators.prepare (rate2x);
    sub.prepare (rate2x);

    // Each oscillator and side gets its own seed, and the same one at every prepare.
    oscillators.seedDrift (PdOscillatorBank::osc1Left, 0xA1A1A1A1u);
    oscillators.seedDrift (PdOscillatorBank::osc1Right, 0xA2A2A2A2u);
    oscillators.seedDrift (PdOscillatorBank::osc2Left, 0xB1B1B1B1u);
    oscillators.seedDrift (PdOscillatorBank::osc2Right, 0xB2B2B2B2u);

    // At a 48 kHz host rate this is 96000 x 0.005 = 480 oversampled samples. The lower bound of 1
    // rules out a fade of no length.
    const auto fadeLength = juce::jmax (1, (int) (rate2x * modelFadeSeconds + 0.5));

    for (auto* drive : { &driveL, &driveR, &twinDriveL, &twinDriveR })
        drive->prepare (fadeLength);

    for (auto* filter : { &filterL, &filterR, &twinFilterL, &twinFilterR, &cutoffCoefficients })
        filter->prepare (rate2x, fadeLength);
    // A prepared filter recomputes at the next setCutoff, which then copies to the stages.
    lastCutoff = std::numeric_limits<float>::quiet_NaN();

    // The weights are worked out for the one length that the drives, the filters and both routing
    // fades share. A fade with another length would need its own table.
    fadeWeights.prepare (fadeLength);
    drivePositionFade = { 0, fadeLength };
    subRoutingFade = { 0, fadeLength };

    // Noise runs at the host rate, unlike the oscillators, and the two sides have different seeds
    // so that they do not produce the same signal.
    noiseL.prepare (sampleRate, 0xA1B2C3D4u);
    noiseR.prepare (sampleRate, 0xD4C3B2A1u);

    dcBlock2xL.prepare (rate2x, 15.0f);
    dcBlock2xR.prepare (rate2x, 15.0f);
    dcBlock1xL.prepare (sampleRate, 10.0f);
    dcBlock1xR.prepare (sampleRate, 10.0f);
    voiceSounding = ampEnv.isActive(); // a release carries on; nothing is left to decay after it

    for (auto* env : { &ampEnv, &filterEnv, &dcwModEnv1, &dcwModEnv2 })
        env->setSampleRate (sampleRate);

    lfo.prepare (sampleRate, 0x010F010Fu);

    downsampler.reset();
    // From here on, every buffer a chunk works in gets its full size, so chunks of up to
    // chunkCapacity host samples need no further allocation.
    workBuffer.setSize (2, chunkCapacity);
    workBuffer.clear();
    oversampledBuffer.setSize (2, 2 * chunkCapacity);
    oversampledBuffer.clear();

    ampGains.assign ((size_t) chunkCapacity, 0.0f);
    lfoValues.assign ((size_t) chunkCapacity, 0.0f);
    hostSteps.assign ((size_t) chunkCapacity, HostStep {});
    laneSamples.assign ((size_t) (2 * chunkCapacity), Float4 (0.0f));
    subSamples.assign ((size_t) (2 * chunkCapacity), 0.0f);
    postNoiseL.assign ((size_t) chunkCapacity, 0.0f);
    postNoiseR.assign ((size_t) chunkCapacity, 0.0f);
    noiseBlockL.assign ((size_t) (noiseDrawsPerHostSample * chunkCapacity), 0.0f);
    noiseBlockR.assign ((size_t) (noiseDrawsPerHostSample * chunkCapacity), 0.0f);

    // Set before the smoothers because its length, 144 samples at 48 kHz, is also the ramp of the
    // three velocity smoothers below.
    noteStartFade = { 0, juce::jmax (1, (int) (sampleRate * noteStartFadeSeconds + 0.5)) };

    // Rounded down to whole steps: 44100 x 0.005 = 220.5 becomes 220.
    const auto rampSteps = (int) std::floor (smoothingSeconds * sampleRate);
    for (auto& smoother : smoothers)
        smoother.reset (rampSteps);
    cutoffSmoother.reset (rampSteps);
    // Replaces the ramp length the loop above has just given these three, so it has to follow that
    // loop.
    for (auto which : { smVelocity, smVelocityDriveScale, smVelocityFilterScale })
        smoothers[which].reset (noteStartFade.length);

    // The order matters: the pull sets targets, the snap makes them current, and the envelope and
    // LFO updates after it read current values. Without the snap they would start from values left
    // over from before.
    pullSmoothedParameters();
    pullMatrixSlots();
    snapSmoothers();
    updateEnvelopeParameters();

    // Smoothed rates are limited to 0.05..20, so -1 matches none of them and the next
    // updateLfoRate has to work out the division position afresh.
    lastDivisionSource = -1.0f;
    lastLfoInputs = {};
    // Sets the shape and sync choice that updateLfoRate passes on, so it comes first.
    updateLfoSettings();
    updateLfoRate (smoothers[smLfoRate].getCurrentValue(), smoothers[smLfoRate].getCurrentValue(),
                   smoothers[smLfoPhase].getCurrentValue());
}

// Copies pointers to the parameters' atomics, not their values, so the atomics must outlive their
// use here. Binding before prepare lets prepare pull real values and convert the LFO rate with the
// bound range; without a range the present one stays.
void SynthEngine::bind (const EngineParameters& parameters)
{
    params = parameters;
    if (params.hasLfoRateRange)
        lfoRateRange = params.lfoRateRange;
}

//==============================================================================
void SynthEngine::pullSmoothedParameters()
{
    // The limits apply to the fallback as well, so a fallback outside low..high would be moved to
    // the nearer end.
    auto clamped = [] (const std::atomic<float>* raw, float low, float high, float fallback = 0.0f)
    { return juce::jlimit (low, high, readRaw (raw, fallback)); };
    // A switch becomes a target of 0 or 1, so turning the drive or filter on or off ramps over the
    // smoothing time instead of jumping.
    auto onOff = [] (const std::atomic<float>* raw) { return readRaw (raw) > 0.5f ? 1.0f : 0.0f; };
    auto set = [this] (Smoother which, float target) { smoothers[which].setTargetValue (target); };

    set (smOsc1Level, osc1LevelGain.of (readRaw (params.osc1Level), -90.0f));
    set (smOsc2Level, osc2LevelGain.of (readRaw (params.osc2Level), -90.0f));
    set (smSubLevel, subLevelGain.of (readRaw (params.subLevel), -110.0f));
    set (smDrive, readRaw (params.drive));
    set (smOsc2Detune, readRaw (params.osc2Detune));
    set (smOsc2DetuneHz, readRaw (params.osc2DetuneHz));
    set (smOsc1Dcw, clamped (params.osc1DcwDepth, 0.0f, 1.0f));
    set (smOsc2Dcw, clamped (params.osc2DcwDepth, 0.0f, 1.0f));
    set (smDrift, clamped (params.oscDrift, 0.0f, 1.0f));
    set (smSubDcw, clamped (params.subDcwDepth, 0.0f, 1.0f));
    cutoffSmoother.setTargetValue (clamped (params.filterCutoff, 20.0f, 20000.0f, 20.0f));
    set (smReso, clamped (params.filterReso, 0.0f, 1.0f));
    set (smFilterEnvAmount, readRaw (params.filterEnvAmount));
    set (smOutputGain, outputLevelGain.of (readRaw (params.outputGain), -90.0f));

    // A NaN or infinity would spread into everything computed from it, so it counts as 0. Relaxed
    // loads are enough because each controller is a lone value that guards no other data.
    auto finiteOrZero = [] (float v) { return std::isfinite (v) ? v : 0.0f; };
    set (smModWheel, finiteOrZero (modWheel.load (std::memory_order_relaxed)));
    set (smAftertouch, finiteOrZero (aftertouch.load (std::memory_order_relaxed)));
    set (smPitchBend, finiteOrZero (pitchBend));

    set (smLfoRate, clamped (params.lfo1Rate, 0.05f, 20.0f));
    set (smLfoDepth, clamped (params.lfo1Depth, 0.0f, 1.0f));
    set (smLfoPhase, clamped (params.lfo1Phase, -180.0f, 180.0f));
    set (smNoiseLevel, noiseLevelGain.of (readRaw (params.noiseLevel), -90.0f));
    set (smNoiseRouting, clamped (params.noiseRouting, 0.0f, 1.0f));
    set (smOsc1PulseWidth, clamped (params.osc1PulseWidth, 0.05f, 0.95f, 0.5f));
    set (smOsc2PulseWidth, clamped (params.osc2PulseWidth, 0.05f, 0.95f, 0.5f));
    set (smDriveGain, driveLevelGain.of (readRaw (params.driveGain), -90.0f));
    set (smDriveEnabled, onOff (params.driveEnabled));
    set (smFilterEnabled, onOff (params.filterEnabled));

    const auto& fg = params.filter;
    // The fallback is chosen for each value by itself, so a group with only its attack missing
    // uses 0.005 s there and its own decay, sustain and release.
    auto groupValue = [] (const std::atomic<float>* raw, int index)
    { return raw != nullptr ? readRaw (raw) : filterGroupFallback[index]; };
    set (smFilterAttack, juce::jlimit (0.0f, 4.0f, groupValue (fg.attack, 0)));
    set (smFilterDecay, juce::jlimit (0.0f, 4.0f, groupValue (fg.decay, 1)));
    set (smFilterSustain, juce::jlimit (0.0f, 1.0f, groupValue (fg.sustain, 2)));
    set (smFilterRelease, juce::jlimit (0.0f, 4.0f, groupValue (fg.release, 3)));
}

// Matrix settings bypass the smoothers: a changed slot counts in full as soon as it is pulled.
void SynthEngine::pullMatrixSlots()
{
    for (int i = 0; i < numModSlots; ++i)
    {
        const auto& bound = params.slots[i];
        slots[i].source = readChoice (bound.source);
        slots[i].destination = readChoice (bound.destination);
        slots[i].amount = juce::jlimit (-1.0f, 1.0f, readRaw (bound.amount));
        slots[i].curve = readChoice (bound.curve);
    }
}

// Jumps to whatever targets are set, so the targets must be written first. On a sounding voice the
// jump could be heard, which is why noteOn calls it only from silence.
void SynthEngine::snapSmoothers()
{
    for (auto& smoother : smoothers)
        smoother.setCurrentAndTargetValue (smoother.getTargetValue());
    cutoffSmoother.setCurrentAndTargetValue (cutoffSmoother.getTargetValue());
}

void SynthEngine::updateEnvelopeParameters()
{
    if (sampleRate <= 0.0)
        return;

    ampEnv.setParameters (readAdsrGroup (params.amp));
    // The filter envelope takes the smoothers' current values, not the parameters, so its settings
    // follow a ramp only as often as this method is called.
    filterEnv.setParameters ({ smoothers[smFilterAttack].getCurrentValue(), smoothers[smFilterDecay].getCurrentValue(),
                               smoothers[smFilterSustain].getCurrentValue(), smoothers[smFilterRelease].getCurrentValue() });

    // Each oscillator's DCW envelope has a counterpart outside the bank. Both get the same
    // settings here and the same note events in noteOn and noteOff, and must be changed together
    // to stay alike.
    const auto dcw1 = readAdsrGroup (params.osc1Dcw);
    oscillators.dcwEnvelope (PdOscillatorBank::oscillator1).setParameters (dcw1);
    dcwModEnv1.setParameters (dcw1);

    const auto dcw2 = readAdsrGroup (params.osc2Dcw);
    oscillators.dcwEnvelope (PdOscillatorBank::oscillator2).setParameters (dcw2);
    dcwModEnv2.setParameters (dcw2);
}

void SynthEngine::updateModelsWithCrossfade()
{
    const auto& loudness = waveLoudnessTable();
    // An index outside the table gives a gain of 1 instead of a read past its end.
    auto loudnessOf = [&loudness] (int shape)
    { return shape >= 0 && shape < numWaveShapes ? loudness[(size_t) shape] : 1.0f; };

    const auto shape1 = readChoice (params.osc1Wave);
    const auto shape2 = readChoice (params.osc2Wave);
    oscillators.setShape (PdOscillatorBank::oscillator1, shape1, loudnessOf (shape1));
    oscillators.setShape (PdOscillatorBank::oscillator2, shape2, loudnessOf (shape2));

    // The loudness only matters in "pd" mode; the sub's plain sine ignores it.
    sub.shapeMode = readChoice (params.subMode);
    sub.shape = readChoice (params.subWave);
    sub.loudness = loudnessOf (sub.shape);

    const auto driveModel = readChoice (params.driveMode);
    for (auto* drive : { &driveL, &driveR, &twinDriveL, &twinDriveR })
        drive->setModel (driveModel);

    const auto filterModel = readChoice (params.filterModel);
    for (auto* filter : { &filterL, &filterR, &twinFilterL, &twinFilterR })
        filter->setModel (filterModel);

    const auto colour = readChoice (params.noiseColour);
    noiseL.setColour (colour);
    noiseR.setColour (colour);

    const auto newPosition = readChoice (params.drivePosition);
    // Only a real change may start the fade; without this test each call would start it again.
    if (newPosition != drivePosition)
    {
        // The old position has to be saved before it is overwritten, since it is the side the fade
        // comes from.
        previousDrivePosition = drivePosition;
        drivePositionFade.start();
        drivePosition = newPosition;
    }

    const auto newRouting = readChoice (params.subRouting);
    if (newRouting != subRouting)
    {
        previousSubRouting = subRouting;
        subRoutingFade.start();
        subRouting = newRouting;
    }
}

// Lets updateModelsWithCrossfade set the shapes and noise colour, then switches models, drive
// position and sub routing at once, so a note begins on the present choices instead of fading into
// them. noteOn calls it for legato notes too.
void SynthEngine::applyNoteSettings()
{
    updateModelsWithCrossfade();
    updateEnvelopeParameters();

    const auto sync1 = readRaw (params.syncOsc1) > 0.5f;
    const auto sync2 = readRaw (params.syncOsc2) > 0.5f;
    oscillators.setSyncEnabled (PdOscillatorBank::oscillator1, sync1);
    oscillators.setSyncEnabled (PdOscillatorBank::oscillator2, sync2);

    const auto driveModel = readChoice (params.driveMode);
    for (auto* drive : { &driveL, &driveR, &twinDriveL, &twinDriveR })
        drive->setModelImmediately (driveModel);

    const auto filterModel = readChoice (params.filterModel);
    for (auto* filter : { &filterL, &filterR, &twinFilterL, &twinFilterR })
        filter->setModelImmediately (filterModel);

    // With previous and present equal and both fades stopped, nothing of the old routing is left
    // to blend in.
    drivePosition = previousDrivePosition = readChoice (params.drivePosition);
    subRouting = previousSubRouting = readChoice (params.subRouting);
    drivePositionFade.stop();
    subRoutingFade.stop();
}

void SynthEngine::updateGlideCoefficient()
{
    auto t = readRaw (params.glideTime);

    // A zero or negative time gives a coefficient of 1, which reaches the target in one step. The
    // same test also caps longer times at 2 s.
    if (t < 0.0f || (t = juce::jmin (t, 2.0f)) <= 0.0f)
    {
        glideCoefficient = 1.0f;
        glideCoefficientExact = 1.0;
    }
    else
    {
        // A one-pole step per host sample that covers about 63% of the distance in t seconds. At
        // 48 kHz and 0.5 s it is 1 / 24000, about 0.0000417.
        glideCoefficient = 1.0f - std::exp (-1.0f / ((float) sampleRate * t));
        // Subtracting a number close to 1 from 1 in float leaves only about three good digits for
        // such small steps; expm1 in double avoids that loss.
        glideCoefficientExact = -std::expm1 (-1.0 / (sampleRate * (double) t));
    }
}

void SynthEngine::updateNoteTarget()
{
    const auto octaveIndex = readChoice (params.octave);
    // Octave index 2 means no shift: note 60 at index 3 becomes 72, and note 120 at index 3 would
    // be 132 and is held at 127. currentNote must already be the new note, so noteOn sets it
    // first.
    targetNote = (float) juce::jlimit (0, 127, currentNote + 12 * (octaveIndex - 2));
    keyValue = targetNote / 127.0f;
}

void SynthEngine::resetPhases (float osc2Start)
{
    // The start is in cycles, and subtracting the floor wraps it into 0..1 from either side: -0.25
    // becomes 0.75.
    oscillators.setPhases (0.0f, osc2Start - std::floor (osc2Start));
    sub.phase = 0.0f;
    lfo.resetPhase (0.0f);
}

void SynthEngine::updateLfoSettings()
{
    lfoShapeChoice = juce::jlimit (0, numLfoShapes - 1, readChoice (params.lfo1Shape));
    lfoSynced = readChoice (params.lfo1Sync) == 1;

    // A damaged or missing host tempo never reaches the LFO: it runs at 120 BPM instead.
    lfo.setTempo (sanitiseTempo (tempoBpm));
}

void SynthEngine::updateLfoRate (float rateHz, float divisionSourceHz, float phaseDegrees)
{
    if (! exactlyEqual (divisionSourceHz, lastDivisionSource))
    {
        // The range conversion costs a pow; the division only follows the unmodulated rate,
        // which changes only while its smoother ramps.
        lastDivisionSource = divisionSourceHz;
        // The inner limit keeps the rate inside the range before the conversion, and the outer one
        // keeps the resulting position within 0..1.
        lastDivisionPosition = juce::jlimit (0.0f, 1.0f, lfoRateRange.convertTo0to1 (
                                                             juce::jlimit (lfoRateRange.start, lfoRateRange.end, divisionSourceHz)));
    }

    // The LFO's settings only change while a smoother ramps or the matrix moves the rate; an
    // exact repeat would recompute the same increment.
    const LfoInputs inputs { rateHz, lastDivisionPosition, phaseDegrees, lfoShapeChoice, lfoSynced };
    if (inputs == lastLfoInputs)
        return;

    lastLfoInputs = inputs;
    lfo.update (rateHz, lastDivisionPosition, lfoShapeChoice, lfoSynced, phaseDegrees);
}

//==============================================================================
void SynthEngine::noteOn (int midiNote, float noteVelocity, bool legato)
{
    // Read before the envelopes are triggered at the end, because afterwards the voice would look
    // active. It decides on the glide start, the phase reset, the snap and the envelope reset.
    const auto wasIdle = ! ampEnv.isActive();

    currentNote = midiNote;
    updateNoteTarget();

    if (wasIdle)
    {
        // From silence the note starts on its own pitch. On a sounding voice glideNote stays where
        // it is and moves towards the new target.
        glideNote = targetNote;
        glideCountsExactly = false;
    }

    // A velocity that is not finite counts as full.
    velocity = std::isfinite (noteVelocity) ? juce::jlimit (0.0f, 1.0f, noteVelocity) : 1.0f;

    applyNoteSettings();

    // Blends from 1 to the velocity by the parameter's amount: velocity 0.5 at amount 0.4 gives
    // -0.5 x 0.4 + 1 = 0.8, and amount 0 always gives 1.
    velocityDriveScale = (velocity - 1.0f) * juce::jlimit (0.0f, 1.0f, readRaw (params.velToDrive)) + 1.0f;
    velocityFilterScale = (velocity - 1.0f) * juce::jlimit (0.0f, 1.0f, readRaw (params.velToFilterEnv)) + 1.0f;

    // A new velocity would step the level, drive or cutoff of a voice that sounds: there the three
    // move to their new values over a few milliseconds. From silence they are snapped below.
    smoothers[smVelocity].setTargetValue (velocity);
    smoothers[smVelocityDriveScale].setTargetValue (velocityDriveScale);
    smoothers[smVelocityFilterScale].setTargetValue (velocityFilterScale);

    updateGlideCoefficient();

    if (! legato)
    {
        // Offset and modulation are both in degrees and become cycles here, so 90 gives 0.25;
        // resetPhases does the wrapping.
        const auto osc2Start = (readRaw (params.osc2PhaseOffset) + osc2PhaseMod) / 360.0f;
        const auto phaseMode = readChoice (params.phaseMode);

        // Mode 1 resets only from silence and mode 2 on every note that is not legato; otherwise
        // the phases run on.
        if ((phaseMode == 1 && wasIdle) || phaseMode == 2)
            resetPhases (osc2Start);

        if (readChoice (params.lfo1Retrig) == 1)
            lfo.resetPhase (0.0f);
    }

    if (wasIdle)
    {
        pullSmoothedParameters();
        // This also snaps the three velocity smoothers, so their targets must have been set above
        // by now.
        snapSmoothers();
        noteStartFade.start();
    }

    voiceSounding = true;

    // A note that lands in a release starts each envelope's attack from where it is, so the
    // sound does not click. A voice that has fallen silent has nothing to click against: its
    // envelopes start from 0, as a fresh voice's do. (The filter and DCW envelopes stop with
    // the voice, wherever their own release had got to when the amplitude's ended.)
    for (auto* env : { &oscillators.dcwEnvelope (PdOscillatorBank::oscillator1),
                       &oscillators.dcwEnvelope (PdOscillatorBank::oscillator2),
                       &ampEnv, &filterEnv, &dcwModEnv1, &dcwModEnv2 })
    {
        if (wasIdle)
            env->reset();
        // A legato note does not trigger the envelopes again; they carry on from their present
        // stage.
        if (! legato)
            env->noteOn();
    }
}

// Only starts the releases. voiceSounding stays set, so render keeps going, and targetNote is
// kept, so the release holds its pitch.
void SynthEngine::noteOff()
{
    for (auto* env : { &oscillators.dcwEnvelope (PdOscillatorBank::oscillator1),
                       &oscillators.dcwEnvelope (PdOscillatorBank::oscillator2),
                       &ampEnv, &filterEnv, &dcwModEnv1, &dcwModEnv2 })
        env->noteOff();

    currentNote = -1;
}

//==============================================================================
void SynthEngine::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto capacity = workBuffer.getNumSamples();

    if (! voiceSounding || numSamples <= 0 || capacity <= 0 || buffer.getNumChannels() <= 0)
        return;

    // Guard against a stretch outside the caller's buffer rather than writing past it.
    startSample = juce::jmax (0, startSample);
    // A request for 100 samples from 500 in a buffer of 512 is cut to 12. A start past the end
    // gives a negative count, and the loop then does not run.
    numSamples = juce::jmin (numSamples, buffer.getNumSamples() - startSample);

    // Decaying filters and envelopes reach tiny values that can be very slow to compute; the
    // processor's former mode returns when render ends.
    juce::ScopedNoDenormals noDenormals;

    for (int done = 0; done < numSamples;)
    {
        const auto chunk = juce::jmin (numSamples - done, capacity);

        // Chosen anew for each chunk, as the amplitude envelope may end inside the previous one.
        // The output tail then follows until voiceSounding is cleared, and the rest of the buffer
        // is left untouched.
        if (ampEnv.isActive())
            renderChunk (buffer, startSample + done, chunk);
        else if (voiceSounding)
            renderOutputTail (buffer, startSample + done, chunk);
        else
            break;

        done += chunk;
    }
}
} // namespace zelvane::dsp
