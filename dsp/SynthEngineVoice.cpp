// The voice of SynthEngine, a chunk at a time: first the control section and the matrix for every
// host sample of the chunk (its host steps), then the oscillators and the sub over the chunk, then
// mixing, noise and sub routing, the drive and filter chain with their crossfades, and the
// host-rate output stage. Stretches with nothing to cross-fade and settings that hold still run
// in tight loops; the samples are those of a sample-by-sample voice. Audio thread only; nothing
// here allocates.

#include "dsp/SynthEngine.h"
#include "dsp/DspHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace zelvane::dsp
{
namespace
{
constexpr float monoFoldGain = 0.7071068f; // -3 dB per side when folding to one channel

// -120 dBFS: below this the output stage's decay after a note is cut to exact silence.
constexpr float outputTailFloor = 1.0e-6f;

/** The host buffer from a start sample on: both sides into two channels, or their fold into one. */
struct HostOutput
{
    HostOutput (juce::AudioBuffer<float>& buffer, int startSample)
        : left (buffer.getWritePointer (0, startSample)),
          right (buffer.getNumChannels() >= 2 ? buffer.getWritePointer (1, startSample) : nullptr)
    {
    }

    void add (int i, float yL, float yR) const noexcept
    {
        if (right != nullptr)
        {
            left[i] += yL;
            right[i] += yR;
        }
        else
        {
            left[i] += (yL + yR) * monoFoldGain;
        }
    }

    float* left;
    float* right; ///< null for a one-channel buffer
};

/** Sub oscillator gains before the drive and after the filter for a routing choice. */
inline void subRoutingGains (int routing, float& pre, float& post) noexcept
{
    pre = routing == 0 ? 1.0f : 0.0f;
    post = routing == 1 ? 1.0f : 0.0f;
}
} // namespace

float SynthEngine::nextLfoValue() noexcept
{
    return lfo.nextValue();
}

void SynthEngine::advanceGlide() noexcept
{
    if (! glideCountsExactly)
    {
        // A single-precision step lands on the float nearest to where it should: while it spans
        // many float steps of the note that rounding is negligible. Near the target it is not: it
        // bends the curve, and once a step falls under half a float step the note stops short of
        // its target for good (by up to 1.5 semitones at 192 kHz and 2 s). So from where a step
        // spans fewer than glideExactSteps float steps on, the rest of the way is counted in
        // double precision.
        constexpr float glideExactSteps = 64.0f;
        const auto step = (targetNote - glideNote) * glideCoefficient;
        const auto floatStep = std::numeric_limits<float>::epsilon() * std::max ({ glideNote, targetNote, 1.0f });

        if (std::abs (step) >= glideExactSteps * floatStep || exactlyEqual (step, 0.0f))
        {
            glideNote += step;
            return;
        }

        glideCountsExactly = true;
        glidePosition = glideNote;
    }

    glidePosition += ((double) targetNote - glidePosition) * glideCoefficientExact;
    glideNote = (float) glidePosition;

    // Once the note rounds to its target (or, near note 0 where floats are finer, lies within a
    // millionth of a semitone of it), it is there: glideNote equals targetNote from then on, and
    // the chunks count as settled again.
    if (exactlyEqual (glideNote, targetNote) || std::abs ((double) targetNote - glidePosition) < 1.0e-6)
    {
        glideNote = targetNote;
        glideCountsExactly = false;
    }
}

void SynthEngine::startSmoothedControls (SmoothedControls& controls) const noexcept
{
    controls.ramping = cutoffSmoother.isSmoothing();
    for (int k = 0; k < numPerSampleSmoothers; ++k)
    {
        controls.values[k] = smoothers[k].getTargetValue();
        controls.ramping = controls.ramping || smoothers[k].isSmoothing();
    }
    controls.cutoff = cutoffSmoother.getTargetValue();
}

void SynthEngine::stepSmoothedControls (SmoothedControls& controls) noexcept
{
    // A smoother at rest returns its target, which the values already hold.
    if (! controls.ramping)
        return;

    controls.cutoff = cutoffSmoother.getNextValue();
    controls.ramping = cutoffSmoother.isSmoothing();
    for (int k = 0; k < numPerSampleSmoothers; ++k)
    {
        controls.values[k] = smoothers[k].getNextValue();
        controls.ramping = controls.ramping || smoothers[k].isSmoothing();
    }
}

void SynthEngine::setFilterResonance (MultiModeFilter& filter, float resonance) noexcept
{
    filter.setResonance (resonance);
}

void SynthEngine::finishDrivePositionFade()
{
    // The twins rendered the new order: they carry on as the main stages.
    std::swap (driveL, twinDriveL);
    std::swap (driveR, twinDriveR);
    std::swap (filterL, twinFilterL);
    std::swap (filterR, twinFilterR);

    twinDriveL.reset();
    twinDriveR.reset();
    twinFilterL.reset();
    twinFilterR.reset();

    previousDrivePosition = drivePosition;
}

void SynthEngine::renderChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! ampEnv.isActive() || numSamples <= 0)
        return;

    const auto n = numSamples;

    // Per-chunk refresh: parameters are read here only, never per sample.
    pullSmoothedParameters();
    pullMatrixSlots();
    updateEnvelopeParameters();

    if (currentNote >= 0)
    {
        updateNoteTarget();
        updateGlideCoefficient();
    }

    updateModelsWithCrossfade();
    updateLfoSettings();
    updateLfoRate (smoothers[smLfoRate].getCurrentValue(), smoothers[smLfoRate].getCurrentValue(),
                   smoothers[smLfoPhase].getCurrentValue());

    ChunkSettings settings;
    settings.ringMode = readChoice (params.mode) == 1;
    settings.hzDetune = readChoice (params.detuneMode) == 1;
    settings.wideStereo = readChoice (params.stereoMode) == 0;
    settings.autoMakeup = readRaw (params.driveAutoMakeup) > 0.5f;

    // Both sides' stages run side by side; the twins too while a drive-position crossfade runs
    // (one starts only here, at a chunk start).
    stereoChain.fadeWeights = twinChain.fadeWeights = &fadeWeights;
    stereoChain.take (driveL, driveR, filterL, filterR);
    dcBlock2xInput = Float4 (dcBlock2xL.lastInput, dcBlock2xR.lastInput, dcBlock2xL.lastInput, dcBlock2xR.lastInput);
    dcBlock2xOutput = Float4 (dcBlock2xL.lastOutput, dcBlock2xR.lastOutput, dcBlock2xL.lastOutput, dcBlock2xR.lastOutput);
    dcBlock2xCoefficient = Float4 (dcBlock2xL.coefficient, dcBlock2xR.coefficient, dcBlock2xL.coefficient, dcBlock2xR.coefficient);
    twinChainRunning = drivePositionFade.isRunning();
    if (twinChainRunning)
        twinChain.take (twinDriveL, twinDriveR, twinFilterL, twinFilterR);

    // Every oversampled sample of the chunk is written below, then brought down into workBuffer.
    auto* upLeft = oversampledBuffer.getWritePointer (0);
    auto* upRight = oversampledBuffer.getWritePointer (1);

    // A chunk's noise in one go, in the order the voice consumes it: per host sample the
    // post-chain sample, then one per oversampled sample. White noise whose level rests at its
    // floor (a gain of 0 whatever the matrix adds) is not heard: its generators only jump on as
    // far as the draws would take them, and the blocks keep older values, which meet a gain of 0.
    const auto& noiseLevel = smoothers[smNoiseLevel];
    if (! noiseLevel.isSmoothing() && exactlyEqual (noiseLevel.getTargetValue(), 0.0f)
        && noiseL.colour == noiseWhite && noiseR.colour == noiseWhite)
    {
        noiseL.skip (noiseDrawsPerHostSample * n);
        noiseR.skip (noiseDrawsPerHostSample * n);
    }
    else
    {
        fillNoisePair (noiseL, noiseR, noiseBlockL.data(), noiseBlockR.data(), noiseDrawsPerHostSample * n);
    }

    float sourceValues[numModSources] {};
    float slotOutputs[numModSlots] {};
    ModAccumulators mod;
    ActiveModSlots activeSlots;
    activeSlots.find (slots);
    const auto lfoHeard = activeSlots.readsSource[sourceLfo1];
    SampleControls controls;
    SourceFrame sources;

    SmoothedControls smoothed;
    startSmoothedControls (smoothed);

    // When no smoother ramps, the pitch does not glide and no slot reads a source that moves
    // within the chunk, every control but the two envelopes' holds still for the whole chunk:
    // they are worked out in its first sample only (the later ones would repeat the same values).
    const bool settled = ! smoothed.ramping && exactlyEqual ((targetNote - glideNote) * glideCoefficient, 0.0f);
    const bool controlsHoldStill = settled && ! activeSlots.readsSource[sourceLfo1] && ! activeSlots.readsSource[sourceDcwEnvOsc1]
                                && ! activeSlots.readsSource[sourceDcwEnvOsc2];

    // Otherwise, when the rest is settled, only the controls that a moving source reaches change
    // after the first sample; the others keep the values worked out then.
    const auto moving = activeSlots.movingDestinations;
    auto reaches = [moving] (std::initializer_list<ModDestination> destinations)
    {
        for (auto d : destinations)
            if ((moving & (1u << d)) != 0)
                return true;
        return false;
    };
    const bool pitchMoves = reaches ({ destPitch, destOsc2Detune, destOsc2DetuneHz });
    const bool shapingMoves = reaches ({ destOsc1Dcw, destOsc2Dcw, destOsc1PulseWidth, destOsc2PulseWidth, destDrift, destSubDcw });
    const bool gainsMove = reaches ({ destOsc1Level, destOsc2Level, destSubLevel });
    const bool driveMoves = reaches ({ destDrive });
    const bool filterMoves = reaches ({ destFilterEnv, destResonance });
    const bool outputMoves = reaches ({ destOutput, destLfo1Rate, destLfo1Depth, destNoiseLevel });

    // The LFO's rate and phase offset only change after the first sample when a smoother ramps
    // or a moving source reaches its rate; otherwise its later values are worked out in one go.
    const bool lfoRunsAhead = lfoHeard && settled && ! reaches ({ destLfo1Rate });

    float envelopeSemitones = 0.0f, driveAmount = 1.0f, resonance = 0.0f, outputGain = 0.0f, noisePostGain = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const bool workOutControls = i == 0 || ! controlsHoldStill;
        if (workOutControls)
        {
            stepSmoothedControls (smoothed);
            advanceGlide();
        }

        const auto filterEnvValue = filterEnv.getNextSample();
        const auto dcwEnv1 = dcwModEnv1.getNextSample();
        const auto dcwEnv2 = dcwModEnv2.getNextSample();

        const auto lfoRate = smoothed[smLfoRate];
        const auto lfoPhase = smoothed[smLfoPhase];
        float lfoValue = 0.0f;
        if (i > 0 && lfoRunsAhead)
        {
            if (i == 1)
            {
                followLfoRate (juce::jlimit (0.001f, 200.0f, lfoRate + lfoRateMod), lfoRate, lfoPhase);
                lfo.renderValues (lfoValues.data() + 1, n - 1);
            }
            lfoValue = lfoValues[(size_t) i];
        }
        else
        {
            followLfoRate (juce::jlimit (0.001f, 200.0f, lfoRate + lfoRateMod), lfoRate, lfoPhase);
            if (lfoHeard)
                lfoValue = nextLfoValue();
            else
                lfo.advance(); // nothing listens: only the phase moves on
        }

        if (workOutControls)
        {
            const bool all = i == 0 || ! settled;
            const auto wheel = smoothed[smModWheel];
            const auto pressure = smoothed[smAftertouch];
            const auto lfoDepth = smoothed[smLfoDepth];

            sourceValues[sourceVelocity] = smoothed[smVelocity];
            sourceValues[sourceKey] = keyValue;
            sourceValues[sourceModWheel] = wheel;
            sourceValues[sourceAftertouch] = pressure;
            sourceValues[sourceLfo1] = lfoValue * juce::jlimit (0.0f, 1.0f, lfoDepth + lfoDepthMod);
            sourceValues[sourceDcwEnvOsc1] = dcwEnv1;
            sourceValues[sourceDcwEnvOsc2] = dcwEnv2;

            if (all || ! activeSlots.movingApart)
                evaluateActiveModSlots (slots, activeSlots, sourceValues, mod, slotOutputs);
            else
                evaluateMovingModSlots (slots, activeSlots, sourceValues, mod, slotOutputs);

            osc2PhaseMod = mod[destOsc2Phase];

            // Pitch
            if (all || pitchMoves)
            {
                const auto bendAndMod = mod[destPitch] + smoothed[smPitchBend];
                const auto ratio = exactlyEqual (bendAndMod, 0.0f) ? 1.0f : pitchRatio (bendAndMod / 12.0f);
                const auto frequency = noteFrequency (glideNote) * ratio;

                const auto detuneCents = smoothed[smOsc2Detune];
                const auto detuneHz = smoothed[smOsc2DetuneHz];
                float osc2LeftHz, osc2RightHz;

                if (settings.hzDetune)
                {
                    const auto h = detuneHz + mod[destOsc2DetuneHz];
                    osc2LeftHz = frequency + h;
                    osc2RightHz = settings.wideStereo ? frequency - h : frequency + h;
                }
                else
                {
                    const auto k = detuneRatio ((detuneCents + mod[destOsc2Detune]) / 1200.0f);
                    osc2LeftHz = frequency * k;
                    osc2RightHz = settings.wideStereo ? frequency / k : frequency * k;
                }

                // The oscillators derive their increments from these (with drift).
                sources.osc1Hz = frequency;
                sources.osc2LeftHz = osc2LeftHz;
                sources.osc2RightHz = osc2RightHz;
                sources.subIncrement = 0.5f * frequency * inverseOversampledRate;
            }

            // Oscillator shaping, each control on its own: a DCW envelope mostly reaches just one.
            if (all || shapingMoves)
            {
                auto update = [all, moving] (ModDestination d) { return all || (moving & (1u << d)) != 0; };
                if (update (destOsc1Dcw))
                    sources.dcw1 = juce::jlimit (0.0f, 1.0f, smoothed[smOsc1Dcw] + mod[destOsc1Dcw]);
                if (update (destOsc2Dcw))
                    sources.dcw2 = juce::jlimit (0.0f, 1.0f, smoothed[smOsc2Dcw] + mod[destOsc2Dcw]);
                if (update (destOsc1PulseWidth))
                    sources.width1 = juce::jlimit (0.05f, 0.95f, smoothed[smOsc1PulseWidth] + mod[destOsc1PulseWidth]);
                if (update (destOsc2PulseWidth))
                    sources.width2 = juce::jlimit (0.05f, 0.95f, smoothed[smOsc2PulseWidth] + mod[destOsc2PulseWidth]);
                if (update (destDrift))
                    sources.drift = juce::jlimit (0.0f, 1.0f, smoothed[smDrift] + mod[destDrift]);
                if (update (destSubDcw))
                    sources.subDcw = juce::jlimit (0.0f, 1.0f, smoothed[smSubDcw] + mod[destSubDcw]);
            }

            if (all || gainsMove)
            {
                controls.osc1Gain = applyGainOffset (smoothed[smOsc1Level], mod[destOsc1Level]);
                controls.osc2Gain = applyGainOffset (smoothed[smOsc2Level], mod[destOsc2Level]);
                controls.subGain = applyGainOffset (smoothed[smSubLevel], mod[destSubLevel]);
            }

            // Drive. The make-up follows the drive actually applied, i.e. after clamping to 0..24 dB.
            if (all || driveMoves)
            {
                const auto driveDb = smoothed[smDrive] * smoothed[smVelocityDriveScale] + mod[destDrive];
                const auto appliedDb = juce::jlimit (0.0f, 24.0f, driveDb);
                const auto makeUp = settings.autoMakeup ? makeUpGain (driveL.model, appliedDb) : 1.0f;
                controls.driveTrim = smoothed[smDriveGain] * makeUp;
                controls.driveMix = juce::jlimit (0.0f, 1.0f, smoothed[smDriveEnabled]);
                controls.filterMix = juce::jlimit (0.0f, 1.0f, smoothed[smFilterEnabled]);

                driveAmount = driveGainForDb (appliedDb);
            }

            if (all || filterMoves)
            {
                envelopeSemitones = smoothed[smFilterEnvAmount] * smoothed[smVelocityFilterScale] + mod[destFilterEnv];
                resonance = juce::jlimit (0.0f, 1.0f, smoothed[smReso] + mod[destResonance]);
            }

            if (all || outputMoves)
            {
                outputGain = applyGainOffset (smoothed[smOutputGain], mod[destOutput]);

                lfoRateMod = mod[destLfo1Rate];
                lfoDepthMod = mod[destLfo1Depth];

                // Noise: the routed share goes through drive and filter, the rest is added after them.
                const auto noiseRouting = juce::jlimit (0.0f, 1.0f, smoothed[smNoiseRouting]);
                const auto noiseGain = applyGainOffset (smoothed[smNoiseLevel], mod[destNoiseLevel]);
                controls.noisePreGain = (1.0f - noiseRouting) * noiseGain;
                noisePostGain = noiseRouting * noiseGain;
            }
        }

        // The filter's cutoff; its coefficients are worked out as the chain runs.
        auto& step = hostSteps[(size_t) i];
        const auto envSemitones = envelopeSemitones * filterEnvValue + mod[destCutoff];
        const auto baseCutoff = smoothed.cutoff;
        step.cutoff = juce::jlimit (20.0f, 20000.0f, exactlyEqual (envSemitones, 0.0f) ? baseCutoff
                                                                           : baseCutoff * cutoffRatio (envSemitones / 12.0f));
        step.resonance = resonance;
        step.driveAmount = driveAmount;
        step.controls = controls;
        step.sources = sources;

        // Amplitude
        const auto ampValue = ampEnv.getNextSample();
        ampGains[(size_t) i] = outputGain * ampValue * mod.ampFactor;

        const auto noiseIndex = (size_t) (noiseDrawsPerHostSample * i);
        postNoiseL[(size_t) i] = noiseBlockL[noiseIndex] * noisePostGain;
        postNoiseR[(size_t) i] = noiseBlockR[noiseIndex] * noisePostGain;
    }

    renderSources (n);
    renderVoice (upLeft, upRight, n, settings);

    stereoChain.give (driveL, driveR, filterL, filterR);
    dcBlock2xL.lastInput = dcBlock2xInput[0];
    dcBlock2xR.lastInput = dcBlock2xInput[1];
    dcBlock2xL.lastOutput = dcBlock2xOutput[0];
    dcBlock2xR.lastOutput = dcBlock2xOutput[1];
    if (twinChainRunning)
        twinChain.give (twinDriveL, twinDriveR, twinFilterL, twinFilterR);

    // The editor polls these far more slowly than chunks go by: the chunk's last sample will do.
    for (int s = 0; s < numModSlots; ++s)
        modSlotOutputs[s].store (slotOutputs[s], std::memory_order_relaxed);

    downsampler.process (upLeft, upRight, workBuffer.getWritePointer (0), workBuffer.getWritePointer (1), n);

    // Output stage at the host rate.
    const auto* voiceLeft = workBuffer.getReadPointer (0);
    const auto* voiceRight = workBuffer.getReadPointer (1);
    const HostOutput output (buffer, startSample);

    for (int i = 0; i < n; ++i)
    {
        auto gain = ampGains[(size_t) i];

        if (noteStartFade.isRunning())
        {
            const auto x = 1.0f - (float) noteStartFade.remaining / (float) noteStartFade.length;
            gain *= (3.0f - 2.0f * x) * x * x;
            --noteStartFade.remaining;
        }

        const auto yL = dcBlock1xL.process ((voiceLeft[i] + postNoiseL[(size_t) i]) * gain);
        const auto yR = dcBlock1xR.process ((voiceRight[i] + postNoiseR[(size_t) i]) * gain);
        output.add (i, yL, yR);
    }

    // The filter envelope reads these only at the next chunk start.
    for (auto which : { smFilterAttack, smFilterDecay, smFilterSustain, smFilterRelease })
        smoothers[which].skip (n);
}

void SynthEngine::renderOutputTail (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Once the amplitude envelope has ended, all the voice still adds is what the host-rate DC
    // blockers remember of it: a decay with a 16 ms time constant from wherever the note left
    // them (up to about -45 dBFS under a deep bass). Cutting it off there would click, so it
    // plays out until both sides lie below -120 dBFS; then the blockers are cleared, so the last
    // step into silence is inaudible and a silent voice costs nothing. Nothing else moves
    // meanwhile: a note that starts now finds the voice as it would after silence, plus this decay.
    const HostOutput output (buffer, startSample);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto yL = dcBlock1xL.process (0.0f);
        const auto yR = dcBlock1xR.process (0.0f);

        if (std::abs (yL) < outputTailFloor && std::abs (yR) < outputTailFloor)
        {
            dcBlock1xL.reset();
            dcBlock1xR.reset();
            voiceSounding = false;
            return;
        }

        output.add (i, yL, yR);
    }
}

void SynthEngine::renderSources (int numHostSamples)
{
    // The oscillators read each host sample's settings themselves.
    if (numHostSamples > 0)
        oscillators.renderHostSamples (laneSamples.data(), &hostSteps[0].sources, (std::ptrdiff_t) sizeof (HostStep),
                                       numHostSamples);

    // Each run of host samples with the same settings in one go.
    for (int i = 0; i < numHostSamples;)
    {
        const auto& first = hostSteps[(size_t) i].sources;
        auto end = i + 1;
        while (end < numHostSamples && hostSteps[(size_t) end].sources.sameSubSettings (first))
            ++end;

        sub.increment = first.subIncrement;
        sub.dcw = first.subDcw;
        sub.render (subSamples.data() + 2 * i, 2 * (end - i));
        i = end;
    }
}

void SynthEngine::renderVoice (float* upLeft, float* upRight, int numHostSamples, const ChunkSettings& settings)
{
    for (int i = 0; i < numHostSamples;)
    {
        const auto& step = hostSteps[(size_t) i];
        applyChainSettings (step);

        // A crossfade anywhere takes the sample-by-sample path.
        if (drivePositionFade.isRunning() || subRoutingFade.isRunning() || driveL.fade.isRunning()
            || filterL.fade.isRunning())
        {
            renderOversampledPair (upLeft, upRight, i, step.controls, settings);
            ++i;
            continue;
        }

        // Otherwise every host sample with the same controls in one go. When only the filter's
        // cutoff and resonance move, each host sample's filter settings are worked out first and
        // the run reads them; else the stages' own hold for the whole run.
        auto end = i + 1;
        while (end < numHostSamples && hostSteps[(size_t) end].sameChainSettings (step))
            ++end;
        const auto filterMoves = end < numHostSamples && hostSteps[(size_t) end].sameControls (step);
        if (filterMoves)
            while (end < numHostSamples && hostSteps[(size_t) end].sameControls (step))
                ++end;

        const auto first = 2 * i, count = 2 * (end - i);
        auto* samples = laneSamples.data() + first;
        if (settings.ringMode)
            mixSources<true> (first, count, step.controls);
        else
            mixSources<false> (first, count, step.controls);

        if (filterMoves)
        {
            applyMovingFilterSettings (i, end);
            stereoChain.processRun (samples, count, drivePosition, step.controls.driveTrim, step.controls.driveMix,
                                    step.controls.filterMix, driveL, filterL, &hostSteps[(size_t) i].filter,
                                    (std::ptrdiff_t) sizeof (HostStep));
        }
        else
        {
            stereoChain.processRun (samples, count, drivePosition, step.controls.driveTrim, step.controls.driveMix,
                                    step.controls.filterMix, driveL, filterL);
        }

        float subPre, subPost;
        subRoutingGains (subRouting, subPre, subPost);
        for (int k = 0; k < count; ++k)
        {
            const auto sL = subSamples[(size_t) (first + k)] * step.controls.subGain;
            upLeft[first + k] = samples[k][0] + subPost * sL;
            upRight[first + k] = samples[k][1] + subPost * sL;
        }
        i = end;
    }
}

template <bool RingMode>
void SynthEngine::mixSources (int first, int count, const SampleControls& controls) noexcept
{
    // renderOversampledPair's mix and DC blocker without a sub-routing crossfade, in place.
    const Float4 firstGains (controls.osc1Gain, controls.osc2Gain, controls.osc1Gain, controls.osc2Gain);
    const Float4 secondGains (controls.osc2Gain, controls.osc1Gain, controls.osc2Gain, controls.osc1Gain);
    const Float4 noiseGain (controls.noisePreGain);
    float subPre, subPost;
    subRoutingGains (subRouting, subPre, subPost);

    auto* __restrict samples = laneSamples.data();
    const auto* noiseLeft = noiseBlockL.data();
    const auto* noiseRight = noiseBlockR.data();
    auto dcInput = dcBlock2xInput, dcOutput = dcBlock2xOutput;
    const auto dcCoefficient = dcBlock2xCoefficient;

    // Two oversampled samples per host sample (first and count are even), each with its own
    // noise draw after the host sample's post-chain one.
    for (int host = first / 2; host < (first + count) / 2; ++host)
    {
        const auto noiseIndex = (size_t) (noiseDrawsPerHostSample * host + 1);
        for (int half = 0; half < 2; ++half)
        {
            const auto position = 2 * host + half;
            const auto osc = samples[position];
            const auto a = Float4::shuffle<PdOscillatorBank::osc1Left, PdOscillatorBank::osc2Right,
                                           PdOscillatorBank::osc1Left, PdOscillatorBank::osc2Right> (osc) * firstGains;
            const auto b = Float4::shuffle<PdOscillatorBank::osc2Left, PdOscillatorBank::osc1Right,
                                           PdOscillatorBank::osc2Left, PdOscillatorBank::osc1Right> (osc) * secondGains;
            const auto sL = subSamples[(size_t) position] * controls.subGain;
            const auto noise = Float4 (noiseLeft[noiseIndex + (size_t) half], noiseRight[noiseIndex + (size_t) half],
                                       noiseLeft[noiseIndex + (size_t) half], noiseRight[noiseIndex + (size_t) half])
                             * noiseGain;
            const auto mixed = RingMode ? noise + a * b : noise + a + b;

            const auto blocked = (mixed - dcInput + dcOutput) * dcCoefficient;
            dcInput = mixed;
            dcOutput = flushDenormal (blocked);

            samples[position] = blocked + Float4 (subPre * sL);
        }
    }

    dcBlock2xInput = dcInput;
    dcBlock2xOutput = dcOutput;
}

void SynthEngine::applyChainSettings (const HostStep& step) noexcept
{
    driveL.driveAmount = driveR.driveAmount = step.driveAmount;

    // One coefficient computation per host sample, shared by every filter stage (the four
    // stages run at the same rate, so their coefficients for a cutoff are the same). The
    // phaser's six tangents wait until a stage runs the phaser; the main stages mirror every
    // coefficient whenever one changes, the twins while they run.
    const auto positionFading = drivePositionFade.isRunning();
    const auto cutoff = step.cutoff;
    const auto phaserRuns = filterL.isRunning (filterPhase) || (positionFading && twinFilterL.isRunning (filterPhase));
    if ((! exactlyEqual (cutoff, lastCutoff) || phaserRuns != lastPhaserRuns)
        && cutoffCoefficients.setCutoff (cutoff, phaserRuns))
    {
        filterL.copyCoefficientsFrom (cutoffCoefficients);
        filterR.copyCoefficientsFrom (cutoffCoefficients);
    }
    lastCutoff = cutoff;
    lastPhaserRuns = phaserRuns;
    setFilterResonance (filterL, step.resonance);
    setFilterResonance (filterR, step.resonance);

    if (positionFading)
    {
        twinDriveL.driveAmount = twinDriveR.driveAmount = step.driveAmount;
        twinFilterL.copyCoefficientsFrom (cutoffCoefficients);
        twinFilterR.copyCoefficientsFrom (cutoffCoefficients);
        setFilterResonance (twinFilterL, step.resonance);
        setFilterResonance (twinFilterR, step.resonance);
    }
}

void SynthEngine::applyMovingFilterSettings (int first, int end) noexcept
{
    // applyChainSettings without a drive-position fade, except that the stages' coefficients are
    // mirrored once at the end: cutoffCoefficients only changes when the stages copy it, so one
    // copy after the last change leaves them where a copy at every change would.
    const auto model = filterL.model;
    const auto phaserRuns = filterL.isRunning (filterPhase);
    hostSteps[(size_t) first].filter.set (model, filterL, filterL);

    auto cutoffsFinite = true;
    for (int i = first + 1; i < end; ++i)
        cutoffsFinite = cutoffsFinite && std::isfinite (hostSteps[(size_t) i].cutoff);

    if (cutoffsFinite && ! phaserRuns && cutoffCoefficients.fourPoleModelsShareRate())
    {
        using Step = StereoChain::FilterStep;
        switch (model)
        {
            case filterLadder:
                applyMovingFourPoleSettings<MultiModeFilter::Ladder, &Step::ladder, &MultiModeFilter::ladder> (first + 1, end);
                return;
            case filterDiode:
                applyMovingFourPoleSettings<MultiModeFilter::Diode, &Step::diode, &MultiModeFilter::diode> (first + 1, end);
                return;
            case filterState:
                applyMovingFourPoleSettings<MultiModeFilter::State, &Step::state, &MultiModeFilter::state> (first + 1, end);
                return;
            default:
                break;
        }
    }

    auto changed = false;
    for (int i = first + 1; i < end; ++i)
    {
        auto& step = hostSteps[(size_t) i];
        const auto cutoff = step.cutoff;
        if ((! exactlyEqual (cutoff, lastCutoff) || phaserRuns != lastPhaserRuns)
            && cutoffCoefficients.setCutoff (cutoff, phaserRuns))
            changed = true;
        lastCutoff = cutoff;
        lastPhaserRuns = phaserRuns;
        setFilterResonance (filterL, step.resonance);
        setFilterResonance (filterR, step.resonance);
        step.filter.set (model, cutoffCoefficients, filterL);
    }

    if (changed)
    {
        filterL.copyCoefficientsFrom (cutoffCoefficients);
        filterR.copyCoefficientsFrom (cutoffCoefficients);
    }
}

template <typename Model, Model StereoChain::FilterStep::*StepModel, Model MultiModeFilter::*FilterModel>
void SynthEngine::applyMovingFourPoleSettings (int begin, int end) noexcept
{
    // The running ladder, diode or state model needs only its gains for each step's cutoff:
    // they are worked out four steps at a time, and cutoffCoefficients catches up once at the
    // end (its four-pole gains for a cutoff are these, its phaser tangents wait as before).
    const auto rate = cutoffCoefficients.ladder.sampleRate;
    [[maybe_unused]] const auto lowCoefficient = diodeLowCoefficient (rate);
    auto changed = false;

    for (int i = begin; i < end; i += 4)
    {
        const auto n = std::min (4, end - i);
        float cutoffs[4];
        for (int k = 0; k < 4; ++k)
            cutoffs[k] = hostSteps[(size_t) (i + std::min (k, n - 1))].cutoff;

        MultiModeFilter::OnePoleGains gains[4];
        MultiModeFilter::gainsForCutoffs (cutoffs, rate, gains);

        for (int k = 0; k < n; ++k)
        {
            auto& step = hostSteps[(size_t) (i + k)];
            changed = changed || ! exactlyEqual (step.cutoff, lastCutoff);
            lastCutoff = step.cutoff;
            setFilterResonance (filterL, step.resonance);
            setFilterResonance (filterR, step.resonance);

            auto& settings = step.filter.*StepModel;
            settings.gains = gains[k];
            settings.k = (filterL.*FilterModel).k;
            if constexpr (std::is_same_v<Model, MultiModeFilter::Diode>)
                settings.lowCoefficient = lowCoefficient;
        }
    }
    lastPhaserRuns = false;

    if (changed)
    {
        cutoffCoefficients.setCutoff (lastCutoff, false);
        filterL.copyCoefficientsFrom (cutoffCoefficients);
        filterR.copyCoefficientsFrom (cutoffCoefficients);
    }
}

void SynthEngine::renderOversampledPair (float* upLeft, float* upRight, int index, const SampleControls& controls,
                                         const ChunkSettings& settings)
{
    // The mix of each side adds its own oscillator first: left o1 then o2, right o2 then o1.
    // Lanes: left, right, and the two again (the chain runs mirrored lanes).
    const Float4 firstGains (controls.osc1Gain, controls.osc2Gain, controls.osc1Gain, controls.osc2Gain);
    const Float4 secondGains (controls.osc2Gain, controls.osc1Gain, controls.osc2Gain, controls.osc1Gain);

    for (int half = 0; half < 2; ++half)
    {
        const auto position = 2 * index + half;
        const auto osc = laneSamples[(size_t) position];
        const auto first = Float4::shuffle<PdOscillatorBank::osc1Left, PdOscillatorBank::osc2Right,
                                           PdOscillatorBank::osc1Left, PdOscillatorBank::osc2Right> (osc) * firstGains;
        const auto second = Float4::shuffle<PdOscillatorBank::osc2Left, PdOscillatorBank::osc1Right,
                                            PdOscillatorBank::osc2Left, PdOscillatorBank::osc1Right> (osc) * secondGains;
        const auto sL = subSamples[(size_t) position] * controls.subGain;
        const auto sR = sL;
        const auto noiseIndex = (size_t) (noiseDrawsPerHostSample * index + 1 + half);
        const auto noise = Float4 (noiseBlockL[noiseIndex], noiseBlockR[noiseIndex], noiseBlockL[noiseIndex], noiseBlockR[noiseIndex])
                         * Float4 (controls.noisePreGain);

        // The noise is never ring-modulated.
        const auto mixed = settings.ringMode ? noise + first * second : noise + first + second;

        // The DC blocker of each side.
        const auto blocked = (mixed - dcBlock2xInput + dcBlock2xOutput) * dcBlock2xCoefficient;
        dcBlock2xInput = mixed;
        dcBlock2xOutput = flushDenormal (blocked);

        float subPre, subPost;
        subRoutingGains (subRouting, subPre, subPost);

        if (subRoutingFade.isRunning())
        {
            float oldPre, oldPost;
            subRoutingGains (previousSubRouting, oldPre, oldPost);
            const auto w = fadeWeights.weights (subRoutingFade.remaining, subRoutingFade.length);
            subPre = oldPre * w.oldWeight + subPre * w.newWeight;
            subPost = oldPost * w.oldWeight + subPost * w.newWeight;
            --subRoutingFade.remaining;
        }

        const auto in = blocked + Float4 (subPre * sL);
        Float4 out;

        if (! drivePositionFade.isRunning())
        {
            out = stereoChain.process (in, drivePosition, controls.driveTrim, controls.driveMix, controls.filterMix,
                                       driveL, driveR, filterL, filterR);
        }
        else
        {
            const auto old = stereoChain.process (in, previousDrivePosition, controls.driveTrim, controls.driveMix,
                                                  controls.filterMix, driveL, driveR, filterL, filterR);
            const auto incoming = twinChain.process (in, drivePosition, controls.driveTrim, controls.driveMix,
                                                     controls.filterMix, twinDriveL, twinDriveR, twinFilterL, twinFilterR);

            const auto w = fadeWeights.weights (drivePositionFade.remaining, drivePositionFade.length);
            out = old * Float4 (w.oldWeight) + incoming * Float4 (w.newWeight);

            if (drivePositionFade.remaining-- == 1)
            {
                // The stages swap places, so their running state goes home first.
                stereoChain.give (driveL, driveR, filterL, filterR);
                twinChain.give (twinDriveL, twinDriveR, twinFilterL, twinFilterR);
                twinChainRunning = false;
                finishDrivePositionFade();
                stereoChain.take (driveL, driveR, filterL, filterR);
            }
        }

        const auto outL = out[0], outR = out[1];
        upLeft[position] = outL + subPost * sL;
        upRight[position] = outR + subPost * sR;
    }
}
} // namespace zelvane::dsp
