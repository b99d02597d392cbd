#include "dsp/AdsrEnvelope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace zelvane::dsp;

namespace
{
std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}
} // namespace

TEST (AdsrEnvelope, GivesTheFrameworkEnvelopesValuesUntilTheKeyGoesUp)
{
    // Each case: parameters, then a script of calls between runs of samples. Zero times skip
    // stages; a very long decay leaves a rate too small to move the float (the value sticks
    // without reaching sustain); parameters change mid-stage, notes retrigger, the envelope is
    // reset and the rate changes. The release is the envelope's own (the next test).
    struct Case
    {
        juce::ADSR::Parameters parameters;
        double rate;
    };
    const Case cases[] = {
        { { 0.01f, 0.02f, 0.5f, 0.03f }, 48000.0 },
        { { 0.0f, 0.02f, 0.25f, 0.01f }, 44100.0 },
        { { 0.0f, 0.0f, 0.7f, 0.0f }, 96000.0 },
        { { 0.005f, 0.0f, 1.0f, 0.02f }, 48000.0 },
        { { 0.001f, 1.0e7f, 0.0f, 0.01f }, 48000.0 },
        { { 1.0e7f, 0.1f, 0.5f, 1.0e7f }, 48000.0 },
        { { 0.002f, 0.004f, 0.0f, 0.002f }, 192000.0 },
    };

    for (std::size_t c = 0; c < std::size (cases); ++c)
    {
        juce::ADSR reference;
        AdsrEnvelope envelope;
        reference.setSampleRate (cases[c].rate);
        envelope.setSampleRate (cases[c].rate);
        reference.setParameters (cases[c].parameters);
        envelope.setParameters (cases[c].parameters);

        // The engine sets the parameters again at every chunk, mostly unchanged: so does this,
        // every 32 samples, in every stage.
        auto current = cases[c].parameters;
        auto compare = [&] (int samples, const char* after)
        {
            for (int i = 0; i < samples; ++i)
            {
                if (i % 32 == 31)
                {
                    reference.setParameters (current);
                    envelope.setParameters (current);
                }
                ASSERT_EQ (bitsOf (envelope.getNextSample()), bitsOf (reference.getNextSample()))
                    << "case " << c << ", sample " << i << " after " << after;
            }
            ASSERT_EQ (envelope.isActive(), reference.isActive()) << "case " << c << " after " << after;
        };

        compare (50, "start");
        reference.noteOn(); envelope.noteOn();
        compare (3000, "note on");
        auto changed = cases[c].parameters;
        changed.sustain *= 0.5f;
        changed.release *= 2.0f;
        reference.setParameters (changed); envelope.setParameters (changed);
        current = changed;
        compare (3000, "new parameters");
        reference.noteOn(); envelope.noteOn();
        compare (200, "retrigger");
        reference.reset(); envelope.reset();
        compare (10, "reset");
        reference.noteOn(); envelope.noteOn();
        reference.setSampleRate (cases[c].rate * 2.0); envelope.setSampleRate (cases[c].rate * 2.0);
        reference.setParameters (cases[c].parameters); envelope.setParameters (cases[c].parameters);
        current = cases[c].parameters;
        compare (3000, "new rate");
    }
}

TEST (AdsrEnvelope, ReleaseFallsLinearlyFromTheKeyUpLevelInTheReleaseTimeWhateverTheRefreshes)
{
    // The engine hands every envelope its parameters again at each chunk (here every 256
    // samples): the amplitude and DCW envelopes the raw values, the filter envelope its
    // smoothers' values, so a release time changed there arrives as a 5 ms ramp, chunk by chunk.
    constexpr double rate = 48000.0;
    constexpr int chunk = 256;
    constexpr float release = 0.5f;

    struct Case
    {
        const char* name;
        juce::ADSR::Parameters parameters;
        double keyUpSeconds;
        float newRelease = 0.0f; ///< set half way through the release; 0 keeps it
        bool ramped = false;     ///< the new release time arrives as the filter's 5 ms ramp
    };
    const Case cases[] = {
        { "attack, sustain 0", { 0.2f, 0.3f, 0.0f, release }, 0.1 },
        { "attack, sustain 0.6", { 0.2f, 0.3f, 0.6f, release }, 0.1 },
        { "decay, sustain 0", { 0.01f, 0.3f, 0.0f, release }, 0.1 },
        { "decay, sustain 0.6", { 0.01f, 0.3f, 0.6f, release }, 0.1 },
        { "sustain 0.6", { 0.01f, 0.1f, 0.6f, release }, 0.5 },
        { "decay, release shortened", { 0.01f, 2.0f, 0.0f, release }, 0.3, 0.1f },
        { "sustain, release lengthened", { 0.01f, 0.1f, 0.6f, release }, 0.3, 1.5f },
        { "decay, release ramped longer", { 0.01f, 2.0f, 0.2f, release }, 0.3, 1.2f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AdsrEnvelope envelope;
        envelope.setSampleRate (rate);
        envelope.setParameters (c.parameters);
        envelope.noteOn();

        const auto keyUp = (int) (c.keyUpSeconds * rate);
        auto parameters = c.parameters;
        int sample = 0;
        float level = 0.0f;
        auto next = [&]
        {
            if (sample % chunk == 0)
                envelope.setParameters (parameters);
            level = envelope.getNextSample();
            ++sample;
            return level;
        };

        while (sample < keyUp)
            next();
        const auto keyUpLevel = level;
        envelope.noteOff();

        // Where the release should be: from the key-up level down to 0 in the release time, or
        // from half way on, from the level there in the new time.
        const auto releaseSamples = (double) release * rate;
        const auto changeAt = c.newRelease > 0.0f ? (int) (releaseSamples / 2) : std::numeric_limits<int>::max();
        double expectedEnd = releaseSamples;
        float changeLevel = keyUpLevel;
        float worstError = 0.0f, largestStep = 0.0f, previous = keyUpLevel;
        int end = -1;

        for (int k = 1; k < (int) (3.0 * rate) && end < 0; ++k)
        {
            if (k == changeAt)
            {
                changeLevel = level;
                expectedEnd = k + (double) c.newRelease * rate;
                if (! c.ramped)
                {
                    // A chunk starts here.
                    parameters.release = c.newRelease;
                    envelope.setParameters (parameters);
                }
            }
            if (c.ramped && k >= changeAt)
            {
                // The smoother's value, as each chunk start reads it.
                const auto ramp = juce::jmin (1.0f, (float) (k - changeAt) / 240.0f);
                parameters.release = release + (c.newRelease - release) * ramp;
            }

            const auto value = next();
            const auto expected = k < changeAt ? keyUpLevel * (float) (1.0 - k / releaseSamples)
                                               : changeLevel * (float) (1.0 - (k - changeAt) / (expectedEnd - changeAt));
            worstError = std::max (worstError, std::abs (value - juce::jmax (0.0f, expected)));
            largestStep = std::max (largestStep, std::abs (value - previous));
            previous = value;
            if (! envelope.isActive())
                end = k;
        }

        ASSERT_GT (keyUpLevel, 0.05f);
        EXPECT_NEAR ((double) end, expectedEnd, c.ramped ? 2 * chunk + 240 : chunk) << "the release ends at " << end / rate << " s";
        // While the ramped release time moves (5 ms, read at chunk starts) the slope lies between
        // the two, so the level may stray a little from the new straight line.
        EXPECT_LT (worstError, c.ramped ? 0.05f * changeLevel : 2.0e-3f) << "level off the straight line";
        EXPECT_LT (largestStep, 1.5f * keyUpLevel / (float) (juce::jmin (release, c.newRelease > 0 ? c.newRelease : release) * rate) + 1.0e-6f)
            << "a step in the release";
    }
}

TEST (AdsrEnvelope, ANoteOffDuringTheReleaseAndANoteOnFromItCarryOnFromThePresentLevel)
{
    AdsrEnvelope envelope;
    envelope.setSampleRate (1000.0);
    envelope.setParameters ({ 0.1f, 0.1f, 0.5f, 0.1f });
    envelope.noteOn();
    for (int i = 0; i < 300; ++i)
        envelope.getNextSample();

    envelope.noteOff();
    for (int i = 0; i < 40; ++i)
        envelope.getNextSample();
    const auto beforeSecondOff = envelope.getNextSample(); // 0.5 x 59/100 left

    // Another note-off (all notes off, say) does not start the release over.
    envelope.noteOff();
    EXPECT_NEAR (envelope.getNextSample(), beforeSecondOff - 0.005f, 1.0e-5f);

    // A new note attacks from where the release is, at the attack's own rate.
    envelope.noteOn();
    EXPECT_NEAR (envelope.getNextSample(), beforeSecondOff - 0.005f + 0.01f, 1.0e-5f);

    // A release time of 0 set during a release ends it at once.
    envelope.noteOff();
    envelope.getNextSample();
    envelope.setParameters ({ 0.1f, 0.1f, 0.5f, 0.0f });
    EXPECT_FALSE (envelope.isActive());
    EXPECT_EQ (envelope.getNextSample(), 0.0f);
}

TEST (AdsrEnvelope, StopsSteppingOnlyOnceItsOutputRepeats)
{
    AdsrEnvelope envelope;
    envelope.setSampleRate (1000.0);
    envelope.setParameters ({ 0.004f, 0.004f, 0.5f, 0.004f });
    envelope.noteOn();

    std::vector<float> values;
    while (! envelope.isSteady() && values.size() < 100)
        values.push_back (envelope.getNextSample());

    // Four attack steps, decay to the sustain level, then one repeat of it.
    ASSERT_GE (values.size(), 3u);
    EXPECT_EQ (values.back(), 0.5f);
    EXPECT_EQ (values[values.size() - 2], 0.5f);
    EXPECT_NE (values[values.size() - 3], 0.5f);

    envelope.noteOff();
    EXPECT_FALSE (envelope.isSteady());
    EXPECT_LT (envelope.getNextSample(), 0.5f);
}
