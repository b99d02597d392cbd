#include "dsp/DspHelpers.h"
#include "dsp/HalfBandDownsampler.h"

#include <gtest/gtest.h>
#include <random>

using namespace zelvane::dsp;

TEST (HalfBandDownsampler, GivesTheFrameworkOversamplersWayDownBitForBit)
{
    juce::dsp::Oversampling<float> framework { 2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false };
    constexpr int capacity = 512;
    framework.initProcessing (capacity);
    framework.reset();

    HalfBandDownsampler ours;
    ours.reset();

    // The framework's way down reads its own 2x buffer, which processSamplesUp hands out.
    juce::AudioBuffer<float> host (2, capacity), expected (2, capacity), got (2, capacity);
    host.clear();
    juce::dsp::AudioBlock<float> hostBlock (host);
    auto up = framework.processSamplesUp (hostBlock);

    std::mt19937 random (7);
    std::uniform_real_distribution<float> loud (-1.0f, 1.0f), tiny (-1.0e-7f, 1.0e-7f);

    // Chunks of several lengths, loud and then tiny enough for the states to snap to zero.
    int chunk = 0;
    for (int length : { 512, 1, 77, 300, 64, 512, 13, 256 })
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 2 * length; ++i)
                up.setSample ((size_t) ch, (size_t) i, chunk < 5 ? loud (random) : tiny (random));

        juce::AudioBuffer<float> input (2, 2 * length);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 2 * length; ++i)
                input.setSample (ch, i, up.getSample ((size_t) ch, (size_t) i));

        juce::dsp::AudioBlock<float> expectedBlock (expected);
        auto target = expectedBlock.getSubBlock (0, (size_t) length);
        framework.processSamplesDown (target);
        ours.process (input.getReadPointer (0), input.getReadPointer (1), got.getWritePointer (0), got.getWritePointer (1), length);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_TRUE (exactlyEqual (got.getSample (ch, i), expected.getSample (ch, i)))
                    << "chunk " << chunk << " channel " << ch << " sample " << i;
        ++chunk;
    }

    // Its latency is the way down's share of the framework's, which counts both ways.
    EXPECT_GT (ours.getLatencyInHostSamples(), 0.5);
    EXPECT_LT (ours.getLatencyInHostSamples(), framework.getLatencyInSamples());
}
