#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>

namespace zelvane::dsp
{
/** The voice's linear ADSR envelope (amplitude, filter and DCW), 0..1.

    Attack, decay and sustain run on the framework ADSR's arithmetic, so those stages give its
    values bit for bit, including a running segment that follows a changed time. The release is
    the voice's own: a note-off falls linearly from the level it finds to 0 in the release time.
    The engine hands every envelope its parameters again at each chunk; the framework envelope
    would restart a running release at sustain / release time then (and end it on the spot when
    the sustain is 0), so a release here keeps its slope through such refreshes and only a
    changed release time (or rate) takes effect, from the present level.

    Once its output can no longer change (sustain, idle, or a stage whose rate no longer moves the
    float value) it stops stepping: two equal outputs in a row, bit for bit, repeat until the next
    noteOn, noteOff, setParameters (with new values), setSampleRate or reset.

    Plain value class; every call runs on the audio thread, setSampleRate also on the thread that
    prepares the engine while processing is stopped. Allocation-free. */
class AdsrEnvelope
{
public:
    using Parameters = juce::ADSR::Parameters; ///< seconds, seconds, 0..1, seconds

    /** Idle, with the framework envelope's default parameters at 44100 Hz. */
    AdsrEnvelope() noexcept
    {
        attackRate = rateOf (1.0f, parameters.attack);
        decayRate = rateOf (1.0f - parameters.sustain, parameters.decay);
    }

    /** The rate the times count in, in Hz. Like the framework envelope, the stage rates follow it
        at the next setParameters. */
    void setSampleRate (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        ratesCurrent = false;
        restartWatch();
    }

    /** The same parameters again (bit for bit, at the same rate) change nothing. In a release
        only a new release time, or a new rate, does: the rest of the release then takes that
        time from the present level (a time of 0 or less ends it at once). */
    void setParameters (const Parameters& newParameters) noexcept
    {
        if (ratesCurrent && sameBits (newParameters, parameters))
            return;

        const auto releaseChanged = ! ratesCurrent || bitsOf (newParameters.release) != bitsOf (parameters.release);
        parameters = newParameters;
        ratesCurrent = true;
        restartWatch();

        attackRate = rateOf (1.0f, parameters.attack);
        decayRate = rateOf (1.0f - parameters.sustain, parameters.decay);

        switch (stage)
        {
            case Stage::attack:
                if (attackRate <= 0.0f)
                    goToNextStage();
                break;
            case Stage::decay:
                if (decayRate <= 0.0f || level <= parameters.sustain)
                    goToNextStage();
                break;
            case Stage::release:
                if (releaseChanged)
                    startRelease();
                break;
            case Stage::idle:
            case Stage::sustain:
                break;
        }
    }

    const Parameters& getParameters() const noexcept { return parameters; }
    bool isActive() const noexcept { return stage != Stage::idle; }

    /** Idle at level 0. */
    void reset() noexcept
    {
        level = 0.0f;
        stage = Stage::idle;
        restartWatch();
    }

    /** Starts the attack from the present level (or, without an attack, the decay from 1 or the
        sustain level), also in the middle of a release. */
    void noteOn() noexcept
    {
        if (attackRate > 0.0f)
        {
            stage = Stage::attack;
        }
        else if (decayRate > 0.0f)
        {
            level = 1.0f;
            stage = Stage::decay;
        }
        else
        {
            level = parameters.sustain;
            stage = Stage::sustain;
        }
        restartWatch();
    }

    /** Releases from the present level over the release time; without one it ends at once. A
        running release carries on as it is. */
    void noteOff() noexcept
    {
        if (stage == Stage::idle || stage == Stage::release)
            return;

        startRelease();
        restartWatch();
    }

    float getNextSample() noexcept
    {
        if (steady)
            return lastValue;

        const auto value = step();
        steady = hasLastValue && bitsOf (value) == bitsOf (lastValue);
        lastValue = value;
        hasLastValue = true;
        return value;
    }

    /** True once every later output repeats the last one (until the next call that changes the
        envelope). */
    bool isSteady() const noexcept { return steady; }

private:
    enum class Stage { idle, attack, decay, sustain, release };

    static std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits;
    }

    static bool sameBits (const Parameters& a, const Parameters& b) noexcept
    {
        return bitsOf (a.attack) == bitsOf (b.attack) && bitsOf (a.decay) == bitsOf (b.decay)
            && bitsOf (a.sustain) == bitsOf (b.sustain) && bitsOf (a.release) == bitsOf (b.release);
    }

    /** Level change per sample to cover distance in the time given; -1 for no time (the stage is
        skipped). The framework envelope's own formula, so its values come out bit for bit. */
    float rateOf (float distance, float seconds) const noexcept
    {
        return seconds > 0.0f ? (float) (distance / (seconds * sampleRate)) : -1.0f;
    }

    /** The release from the present level to 0 in the release time, or the end when there is none. */
    void startRelease() noexcept
    {
        releaseRate = rateOf (level, parameters.release);

        if (releaseRate > 0.0f)
            stage = Stage::release;
        else
            reset();
    }

    void goToNextStage() noexcept
    {
        if (stage == Stage::attack)
            stage = decayRate > 0.0f ? Stage::decay : Stage::sustain;
        else if (stage == Stage::decay)
            stage = Stage::sustain;
        else if (stage == Stage::release)
            reset();
    }

    float step() noexcept
    {
        switch (stage)
        {
            case Stage::idle:
                return 0.0f;

            case Stage::attack:
                level += attackRate;
                if (level >= 1.0f)
                {
                    level = 1.0f;
                    goToNextStage();
                }
                break;

            case Stage::decay:
                level -= decayRate;
                if (level <= parameters.sustain)
                {
                    level = parameters.sustain;
                    goToNextStage();
                }
                break;

            case Stage::sustain:
                level = parameters.sustain;
                break;

            case Stage::release:
                level -= releaseRate;
                if (level <= 0.0f)
                    goToNextStage();
                break;
        }

        return level;
    }

    void restartWatch() noexcept
    {
        steady = false;
        hasLastValue = false;
    }

    Parameters parameters;
    double sampleRate = 44100.0;
    Stage stage = Stage::idle;
    float level = 0.0f;
    float attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f; ///< level per sample
    float lastValue = 0.0f;
    bool hasLastValue = false;
    bool steady = false;
    bool ratesCurrent = false; ///< the stage rates were worked out at the present sample rate
};
} // namespace zelvane::dsp
