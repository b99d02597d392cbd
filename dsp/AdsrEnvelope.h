#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>

namespace zelvane::dsp
{
/** The framework's ADSR, with the same values, that stops stepping once its output can no longer
    change. Two equal outputs in a row (bit for bit) mean it sits in sustain or idle, or that its
    rate no longer moves its float value (a stage that long never ends); then every output repeats
    until the next noteOn, noteOff, setParameters (with new values), setSampleRate or reset, so the
    repeats cost a test and a load. Plain value class; every call runs on the audio thread, setSampleRate also on
    the thread that prepares the engine while processing is stopped. Allocation-free. */
class AdsrEnvelope
{
public:
    void setSampleRate (double newSampleRate) noexcept
    {
        adsr.setSampleRate (newSampleRate);
        ratesCurrent = false;
        restartWatch();
    }

    /** The same parameters again (bit for bit, at the same rate) change nothing, so they are
        skipped, except while a release may run: the framework envelope then restarts the
        release at its standard rate, which is kept. */
    void setParameters (const juce::ADSR::Parameters& parameters) noexcept
    {
        if (ratesCurrent && ! released && sameBits (parameters, adsr.getParameters()))
            return;

        adsr.setParameters (parameters);
        ratesCurrent = true;
        restartWatch();
    }

    const juce::ADSR::Parameters& getParameters() const noexcept { return adsr.getParameters(); }
    bool isActive() const noexcept { return adsr.isActive(); }

    void reset() noexcept
    {
        adsr.reset();
        released = false;
        restartWatch();
    }

    void noteOn() noexcept
    {
        adsr.noteOn();
        released = false;
        restartWatch();
    }

    void noteOff() noexcept
    {
        adsr.noteOff();
        released = true;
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

    static bool sameBits (const juce::ADSR::Parameters& a, const juce::ADSR::Parameters& b) noexcept
    {
        return bitsOf (a.attack) == bitsOf (b.attack) && bitsOf (a.decay) == bitsOf (b.decay)
            && bitsOf (a.sustain) == bitsOf (b.sustain) && bitsOf (a.release) == bitsOf (b.release);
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
    bool ratesCurrent = false; ///< parameters were set since the last sample rate
    bool released = false;     ///< a noteOff came after the last noteOn or reset
};
} // namespace zelvane::dsp
