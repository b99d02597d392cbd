#pragma once

#include <juce_core/juce_core.h>
#include "dsp/ModulationTypes.h"
#include <atomic>
#include <cmath>

namespace zelvane::dsp
{
/** Raw-value pointers of every parameter the engine reads, filled by the processor's binding
    (processor/EngineBinding) on the message thread before the engine is prepared. A pointer is
    null when the processor lacks the parameter; reads then give the fallback. Read on the audio
    thread once per chunk. */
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
    Slot slots[numModSlots];
    AdsrGroup amp, filter, osc1Dcw, osc2Dcw;
    Raw lfo1Shape = nullptr, lfo1Sync = nullptr;

    /** The normalisable range of "lfo1Rate", which picks the sync division; none when the
        processor has no such parameter. */
    juce::NormalisableRange<float> lfoRateRange { 0.05f, 20.0f };
    bool hasLfoRateRange = false;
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
