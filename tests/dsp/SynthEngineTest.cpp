/*
 * Plays SynthEngine directly, without a host, and judges the audio by peak, RMS level or largest
 * sample difference. Parameters live in a processor's tree; an engine is bound to that tree,
 * prepared, given a note and then rendered into a buffer. Most comparisons use fresh engines on
 * the same tree, so that two runs differ only in block size, tempo, mod wheel or sample rate.
 */
#include "dsp/SynthEngine.h"
#include "processor/EngineBinding.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/ProcessorRender.h"
#include "tests/support/SignalAnalysis.h"
#include <gtest/gtest.h>
#include <limits>

using zelvane::dsp::SynthEngine;
using namespace zelvane::test;

namespace
{
constexpr double rate = 48000.0;

/** An engine of its own on a processor's parameter tree, driven directly. */
class EngineDirect : public ::testing::Test
{
protected:
    // Binds but does not prepare, which the first test needs in order to render with an unprepared
    // engine.
    EngineDirect() { engine.bind (zelvane::bindEngineParameters (processor.apvts)); }

    void set (const juce::String& id, float plainValue) { setParameter (processor, id, plainValue); }

    /** Renders numSamples in calls of callSize samples into a fresh stereo buffer. */
    juce::AudioBuffer<float> renderInCalls (SynthEngine& target, int numSamples, int callSize, int channels = 2)
    {
        juce::AudioBuffer<float> out (channels, numSamples);
        // The engine adds to what the buffer holds, and a new AudioBuffer is not zeroed, so
        // without this the result would include leftover memory.
        out.clear();
        for (int done = 0; done < numSamples; done += callSize)
            target.render (out, done, std::min (callSize, numSamples - done));
        return out;
    }

    // Declared before the engine so that it is built first and destroyed last: the tree exists
    // when the constructor binds to it and outlives the engine.
    ZelvaneAudioProcessor processor;
    SynthEngine engine;
};

// Channel and sample counts come from the first buffer, so the second must be at least as large.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float diff = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            diff = std::max (diff, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return diff;
}
} // namespace

TEST_F (EngineDirect, AddsNothingBeforePrepareWhileSilentOrWithoutChannels)
{
    // A constant 0.25 has both peak and RMS of 0.25, and its square is exact in binary, so the
    // checks can ask for equality and notice anything added.
    juce::AudioBuffer<float> buffer (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 256);

    engine.noteOn (69, 1.0f, false);
    engine.render (buffer, 0, 256); // never prepared
    EXPECT_EQ (peakLevel (buffer.getReadPointer (0), 0, 256), 0.25f);
    EXPECT_EQ (rmsLevel (buffer.getReadPointer (1), 0, 256), 0.25f);

    engine.prepare (rate, 256);
    engine.noteOff();
    EXPECT_EQ (engine.currentNote, -1);
    engine.noteOff(); // while silent: only currentNote changes
    EXPECT_EQ (engine.currentNote, -1);

    SynthEngine fresh;
    fresh.bind (zelvane::bindEngineParameters (processor.apvts));
    fresh.prepare (rate, 256);
    fresh.render (buffer, 0, 256);
    EXPECT_EQ (rmsLevel (buffer.getReadPointer (0), 0, 256), 0.25f);

    fresh.noteOn (69, 1.0f, false);
    // A sounding note is now held, so the unchanged buffer has to come from the missing channels
    // or the zero and negative lengths, not from silence.
    juce::AudioBuffer<float> noChannels (0, 256);
    fresh.render (noChannels, 0, 256);
    fresh.render (buffer, 0, 0);
    fresh.render (buffer, 0, -5);
    EXPECT_EQ (rmsLevel (buffer.getReadPointer (0), 0, 256), 0.25f);

    // Shows that the note was audible all along; otherwise the checks above would also pass with
    // an engine that never sounds.
    fresh.render (buffer, 0, 256);
    EXPECT_NE (rmsLevel (buffer.getReadPointer (0), 0, 256), 0.25f);
}

TEST_F (EngineDirect, ChunkingAndCallSizesAreInaudible)
{
    // A patch that moves per sample: glide, LFO on the cutoff, a filter envelope.
    set ("glideTime", 0.05f);
    set ("lfo1Depth", 1.0f);
    set ("lfo1Rate", 5.0f);
    set ("mod2Source", 5.0f);
    set ("mod2Dest", 1.0f);
    set ("mod2Amount", 0.3f);
    set ("filterCutoff", 800.0f);
    set ("filterEnvAmount", 24.0f);
    set ("osc1DcwDepth", 0.7f);

    // The second note arrives without a note-off, so pitch glides from 45 to 57 across calls. Both
    // parts together make 10000 samples.
    auto play = [] (SynthEngine& target, int prepared, int callSize, auto& fixture)
    {
        target.prepare (rate, prepared);
        target.noteOn (45, 0.8f, false);
        auto first = fixture.renderInCalls (target, 4000, callSize);
        target.noteOn (57, 0.8f, false);
        auto second = fixture.renderInCalls (target, 6000, callSize);
        return concatenate (first, second);
    };

    SynthEngine reference;

    reference.bind (zelvane::bindEngineParameters (processor.apvts));
    const auto expected = play (reference, 512, 512, *this);
    // Two silent renders would agree perfectly, so the reference must be clearly audible before
    // anything is compared with it.
    ASSERT_GT (peakLevel (expected.getReadPointer (0), 0, 10000), 0.1f);

    // Calls are larger than, equal to and smaller than the prepared size. Some do not divide the
    // length: 4000 samples in calls of 7 make 571 full calls and one of 3, while calls of 4096
    // render each part in one shortened call.
    struct Case { int prepared, callSize; };
    for (const auto& c : { Case { 256, 600 }, Case { 32, 64 }, Case { 32, 1000 }, Case { 512, 1 }, Case { 512, 7 },
                           Case { 4096, 4096 } })
    {
        SynthEngine other;
        other.bind (zelvane::bindEngineParameters (processor.apvts));
        const auto got = play (other, c.prepared, c.callSize, *this);
        EXPECT_LT (largestDifference (expected, got), 1.0e-5f) << "prepared " << c.prepared << " calls " << c.callSize;
    }

    // Re-preparing for a larger block re-sizes the engine's buffers.
    SynthEngine grown;
    grown.bind (zelvane::bindEngineParameters (processor.apvts));
    // Only this first preparation is small; play() prepares the same engine again for 4096 before
    // its first note.
    grown.prepare (rate, 64);
    const auto got = play (grown, 4096, 4096, *this);
    EXPECT_LT (largestDifference (expected, got), 1.0e-5f);
}

TEST_F (EngineDirect, DamagedTempoRunsTheSyncedLfoAt120Bpm)
{
    // Square LFO synced to "1/4" on the output level: 2 Hz at 120 BPM.
    set ("lfo1Sync", 1.0f);
    set ("lfo1Shape", 2.0f);
    set ("lfo1Depth", 1.0f);
    // set() takes a plain value, so the normalised position 3/9 is first converted through the
    // parameter's own range.
    set ("lfo1Rate", processor.apvts.getParameter ("lfo1Rate")->convertFrom0to1 (3.0f / 9.0f));
    set ("mod2Source", 5.0f);
    set ("mod2Dest", 19.0f);
    set ("mod2Amount", 0.5f);

    auto play = [this] (float tempo)
    {
        SynthEngine target;
        target.bind (zelvane::bindEngineParameters (processor.apvts));
        target.prepare (rate, 512);
        target.tempoBpm = tempo;
        target.noteOn (57, 1.0f, false);
        return renderInCalls (target, 48000, 512);
    };

    const auto at120 = play (120.0f);

    // The LFO really runs: level alternates every quarter second.
    const auto* left = at120.getReadPointer (0);
    // At 2 Hz a half-cycle lasts 12000 samples. The first window lies inside the first half and
    // the second inside the next, both clear of the switches at 12000 and 24000.
    const auto loud = rmsLevel (left, 6000, 11000);
    const auto quiet = rmsLevel (left, 18000, 23000);
    EXPECT_GT (loud, 4.0f * quiet);

    for (float tempo : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, -90.0f })
    {
        const auto got = play (tempo);
        // Needed beside the difference check: std::max (diff, NaN) keeps diff, so
        // largestDifference would not report NaN samples.
        EXPECT_TRUE (allFinite (got)) << tempo;
        EXPECT_LT (largestDifference (at120, got), 1.0e-6f) << tempo;
    }
}

// If make-up counted the wheel's extra 24 dB, it would turn the level down for gain the stage
// never added, and the run with the wheel up would be quieter. Equal levels show that it uses the
// drive after clamping.
TEST_F (EngineDirect, AutoMakeUpFollowsTheClampedDrive)
{
    // Drive at the 24 dB ceiling; the mod wheel pushes another 24 dB that the stage cannot apply.
    set ("drive", 24.0f);
    set ("driveAutoMakeup", 1.0f);
    set ("mod2Source", 3.0f);
    set ("mod2Dest", 2.0f);
    set ("mod2Amount", 1.0f);

    auto play = [this] (float wheel)
    {
        SynthEngine target;
        target.bind (zelvane::bindEngineParameters (processor.apvts));
        target.prepare (rate, 512);
        target.modWheel = wheel;
        target.noteOn (57, 1.0f, false);
        return renderInCalls (target, 9600, 512);
    };

    const auto atCeiling = play (0.0f);
    const auto beyond = play (1.0f);
    // Measures the second half only, which leaves out the note's onset.
    const auto expected = rmsLevel (atCeiling.getReadPointer (0), 4800, 9600);
    ASSERT_GT (expected, 0.05f);
    EXPECT_NEAR (rmsLevel (beyond.getReadPointer (0), 4800, 9600) / expected, 1.0f, 0.01f);
}

TEST_F (EngineDirect, BadSampleRateKeepsTheEngineSilent)
{
    // NaN needs its own case because every ordered comparison with it is false, so a plain "rate
    // <= 0" test would let it through.
    for (double badRate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SynthEngine target;
        target.bind (zelvane::bindEngineParameters (processor.apvts));
        target.prepare (badRate, 512);
        target.noteOn (69, 1.0f, false);
        const auto out = renderInCalls (target, 1024, 512);
        EXPECT_EQ (peakLevel (out.getReadPointer (0), 0, 1024), 0.0f) << badRate;
    }
}
