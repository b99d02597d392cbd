#include "dsp/AdsrEnvelope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

TEST (AdsrEnvelope, GivesTheFrameworkEnvelopesValuesThroughEveryStageAndChange)
{
    // Each case: parameters, then a script of calls between runs of samples. Zero times skip
    // stages; a very long decay leaves a rate too small to move the float (the value sticks
    // without reaching sustain); parameters change mid-stage, notes retrigger and release early.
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
        // every 32 samples, in every stage (a release restarts at its standard rate).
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
        reference.noteOff(); envelope.noteOff();
        compare (8000, "note off");
        reference.noteOn(); envelope.noteOn();
        compare (100, "note on again");
        reference.reset(); envelope.reset();
        compare (10, "reset");
        reference.noteOn(); envelope.noteOn();
        reference.setSampleRate (cases[c].rate * 2.0); envelope.setSampleRate (cases[c].rate * 2.0);
        reference.setParameters (cases[c].parameters); envelope.setParameters (cases[c].parameters);
        current = cases[c].parameters;
        compare (3000, "new rate");
    }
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
