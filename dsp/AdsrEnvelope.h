#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>

namespace zelvane::dsp
{
/** The framework's ADSR, with the same values, that stops stepping once its output can no longer
    change. Two equal outputs in a row (bit for bit) mean it sits in sustain or idle, or that its
    rate no longer moves its float value (a stage that long never ends); then every output repeats
    until the next noteOn, noteOff, setParameters, setSampleRate or reset, so the repeats cost a
    test and a load. Plain value class; every call runs on the audio thread, setSampleRate also on
    the thread that prepares the engine while processing is stopped. Allocation-free. */
class AdsrEnvelope
{
public:
    void setSampleRate (double newSampleRate) noexcept
    {
        adsr.setSampleRate (newSampleRate);
        restartWatch();
    }

    void setParameters (const juce::ADSR::Parameters& parameters) noexcept
    {
        adsr.setParameters (parameters);
        restartWatch();
    }

    const juce::ADSR::Parameters& getParameters() const noexcept { return adsr.getParameters(); }
    bool isActive() const noexcept { return adsr.isActive(); }

    void reset() noexcept
    {
        adsr.reset();
        restartWatch();
    }

    void noteOn() noexcept
    {
        adsr.noteOn();
        restartWatch();
    }

    void noteOff() noexcept
    {
        adsr.noteOff();
        restartWatch();
    }

    float getNextSample() noexcept
    {
        if (steady)
            return lastValue;

        const auto value = adsr.getNextSample();
        steady = hasLastValue && bitsOf (value) == bitsOf (lastValue);
        lastValue = value;
        hasLastValue = true;
        return value;
    }

    /** True once every later output repeats the last one (until the next call that changes the
        envelope). */
    bool isSteady() const noexcept { return steady; }

private:
    static std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits;
    }

    void restartWatch() noexcept
    {
        steady = false;
        hasLastValue = false;
    }

    juce::ADSR adsr;
    float lastValue = 0.0f;
    bool hasLastValue = false;
    bool steady = false;
};
} // namespace zelvane::dsp
