#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <cmath>

namespace zelvane::dsp
{
/** Raw-value pointers of every parameter the engine reads, fetched from the processor's tree in
    SynthEngine::prepare. A pointer is null when the tree lacks the id; reads then give the
    fallback. Filled on the preparing thread, read on the audio thread once per chunk. */
struct EngineParameters
{
    using Raw = std::atomic<float>*;

    struct Slot
    {
        Raw source = nullptr, destination = nullptr, amount = nullptr, curve = nullptr;
    };

    struct AdsrGroup
    {
        Raw attack = nullptr, decay = nullptr, sustain = nullptr, release = nullptr;
    };

    Raw phaseMode = nullptr, mode = nullptr, detuneMode = nullptr, stereoMode = nullptr;
    Raw osc1Wave = nullptr, osc2Wave = nullptr, subWave = nullptr, subMode = nullptr;
    Raw syncOsc1 = nullptr, syncOsc2 = nullptr;
    Raw driveMode = nullptr, drivePosition = nullptr, driveAutoMakeup = nullptr;
    Raw filterModel = nullptr, noiseColour = nullptr, subRouting = nullptr;
    Raw velToFilterEnv = nullptr, velToDrive = nullptr, osc2PhaseOffset = nullptr, lfo1Retrig = nullptr;
    Raw glideTime = nullptr, octave = nullptr;
    Raw osc1Level = nullptr, osc2Level = nullptr, subLevel = nullptr, drive = nullptr;
    Raw osc2Detune = nullptr, osc2DetuneHz = nullptr;
    Raw osc1DcwDepth = nullptr, osc2DcwDepth = nullptr, oscDrift = nullptr, subDcwDepth = nullptr;
    Raw filterCutoff = nullptr, filterReso = nullptr, filterEnvAmount = nullptr, outputGain = nullptr;
    Raw lfo1Rate = nullptr, lfo1Depth = nullptr, lfo1Phase = nullptr;
    Raw noiseLevel = nullptr, noiseRouting = nullptr;
    Raw osc1PulseWidth = nullptr, osc2PulseWidth = nullptr;
    Raw driveGain = nullptr, driveEnabled = nullptr, filterEnabled = nullptr;
    Slot slots[4];
    AdsrGroup amp, filter, osc1Dcw, osc2Dcw;
    Raw lfo1Shape = nullptr, lfo1Sync = nullptr;

    /** Preparing thread: fetches every pointer from the tree. */
    void bind (juce::AudioProcessorValueTreeState& tree)
    {
        auto get = [&tree] (const juce::String& id) { return tree.getRawParameterValue (id); };

        phaseMode = get ("phaseMode");           mode = get ("mode");
        detuneMode = get ("detuneMode");         stereoMode = get ("stereoMode");
        osc1Wave = get ("osc1Wave");             osc2Wave = get ("osc2Wave");
        subWave = get ("subWave");               subMode = get ("subMode");
        syncOsc1 = get ("syncOsc1");             syncOsc2 = get ("syncOsc2");
        driveMode = get ("driveMode");           drivePosition = get ("drivePosition");
        driveAutoMakeup = get ("driveAutoMakeup");
        filterModel = get ("filterModel");       noiseColour = get ("noiseColour");
        subRouting = get ("subRouting");
        velToFilterEnv = get ("velToFilterEnv"); velToDrive = get ("velToDrive");
        osc2PhaseOffset = get ("osc2PhaseOffset");
        lfo1Retrig = get ("lfo1Retrig");
        glideTime = get ("glideTime");           octave = get ("octave");
        osc1Level = get ("osc1Level");           osc2Level = get ("osc2Level");
        subLevel = get ("subLevel");             drive = get ("drive");
        osc2Detune = get ("osc2Detune");         osc2DetuneHz = get ("osc2DetuneHz");
        osc1DcwDepth = get ("osc1DcwDepth");     osc2DcwDepth = get ("osc2DcwDepth");
        oscDrift = get ("oscDrift");             subDcwDepth = get ("subDcwDepth");
        filterCutoff = get ("filterCutoff");     filterReso = get ("filterReso");
        filterEnvAmount = get ("filterEnvAmount");
        outputGain = get ("outputGain");
        lfo1Rate = get ("lfo1Rate");             lfo1Depth = get ("lfo1Depth");
        lfo1Phase = get ("lfo1Phase");
        noiseLevel = get ("noiseLevel");         noiseRouting = get ("noiseRouting");
        osc1PulseWidth = get ("osc1PulseWidth"); osc2PulseWidth = get ("osc2PulseWidth");
        driveGain = get ("driveGain");           driveEnabled = get ("driveEnabled");
        filterEnabled = get ("filterEnabled");

        for (int i = 0; i < 4; ++i)
        {
            const auto n = juce::String (i + 1);
            slots[i] = { get ("mod" + n + "Source"), get ("mod" + n + "Dest"),
                         get ("mod" + n + "Amount"), get ("matrix" + n + "Curve") };
        }

        auto group = [&get] (const juce::String& prefix) -> AdsrGroup
        {
            return { get (prefix + "Attack"), get (prefix + "Decay"),
                     get (prefix + "Sustain"), get (prefix + "Release") };
        };
        amp = group ("amp");
        filter = group ("filter");
        osc1Dcw = group ("osc1Dcw");
        osc2Dcw = group ("osc2Dcw");

        lfo1Shape = get ("lfo1Shape");
        lfo1Sync = get ("lfo1Sync");
    }
};

/** Audio thread: the raw value in the parameter's own units; the fallback when the parameter is
    missing or its value is not finite (a damaged host value must not reach the voice). */
inline float readRaw (const std::atomic<float>* raw, float fallback = 0.0f) noexcept
{
    if (raw == nullptr)
        return fallback;

    const auto value = raw->load (std::memory_order_relaxed);
    return std::isfinite (value) ? value : fallback;
}

/** Audio thread: a choice or switch value, truncated to its index. */
inline int readChoice (const std::atomic<float>* raw) noexcept
{
    const auto value = readRaw (raw);
    return value > -1.0e6f && value < 1.0e6f ? (int) value : 0;
}
} // namespace zelvane::dsp
