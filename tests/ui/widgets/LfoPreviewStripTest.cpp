/*
 * Tests the LFO preview strip from three sides: the rate and phase it works out from parameters,
 * the gestures its drag pad sends to a host, and the pixels it paints. A fixture holds a real
 * processor, while the missing-parameter case builds small parameter trees of its own. Time is
 * stepped by calling the strip's advance directly, so phase results need no running timer except
 * in the one check that pumps messages. Painting is judged by scanning a snapshot for the rows the
 * trace reaches.
 */
#include "ui/widgets/LfoPreviewStrip.h"

#include "processor/ZelvaneAudioProcessor.h"

#include "support/HostGestureLog.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeFixture.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>

namespace
{
using zelvane::test::HostGestureLog;
using zelvane::test::MouseDriver;
using zelvane::ui::widgets::LfoPreviewStrip;

/** The preview on a real processor, at its own size 280 x 96. */
struct LfoPreview : ::testing::Test
{
    ZelvaneAudioProcessor processor;
    // Declared after the processor because it is built on the processor's parameter tree; members
    // are destroyed in reverse, so the strip goes first.
    LfoPreviewStrip preview { processor.apvts };

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
    // setValueNotifyingHost takes 0 to 1, so the plain value goes through the parameter's own
    // range first.
    void setPlain (const char* id, float value) { parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value)); }

    void tick (int times)
    {
        for (int i = 0; i < times; ++i)
            preview.advance();
    }
};

/** Rows of the picture the trace reaches: pixels of the accent's hue (strong green, no blue). */
juce::Range<int> traceRows (const juce::Image& image, int minimumGreen)
{
    // With no matching pixel these start values give Range (height, 0), which juce::Range turns
    // into an empty range, so isEmpty tells whether a trace was found.
    int top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Green must beat blue by more than 30, which drops white and grey pixels however
            // bright they are: for 255, 255, 255 the test is 255 > 285.
            if (c.getGreen() >= minimumGreen && c.getGreen() > c.getBlue() + 30)
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
        }
    return { top, bottom + 1 };
}

// Builds a tree with chosen parameters left out. The sync choice is in each layout and a tempo
// parameter in none, so the synced cases have to fall back to a tempo.
juce::AudioProcessorValueTreeState::ParameterLayout layoutWith (bool rate, bool depth, bool synced)
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    if (rate)
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "lfo1Rate", 1 }, "rate",
                                                            juce::NormalisableRange<float> (0.0f, 8.0f), 2.0f));
    if (depth)
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "lfo1Depth", 1 }, "depth",
                                                            juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "lfo1Sync", 1 }, "sync",
                                                         juce::StringArray { "free", "sync" }, synced ? 1 : 0));
    return l;
}
} // namespace

//==================================================================================================
TEST_F (LfoPreview, MovesAtTheFreeRateOrAtTheSyncedDivisionOfTheTempo)
{
    // A synced rate is beats per second times cycles per beat: 1/1 at 120 BPM is 2 x 1/4 = 0.5 Hz,
    // 1/8 at 90 is 1.5 x 2 = 3 Hz, 1/32 at 240 is 4 x 8 = 32 Hz.
    const struct { bool synced; float rateNormalised, bpm, hz; const char* what; } cases[] = {
        { false, 0.5f, 120.0f, 1.0f, "free, knob centred: 1 Hz" },
        { true, 0.0f, 120.0f, 0.5f, "1/1 at 120 BPM" },
        { true, 0.5f, 90.0f, 3.0f, "1/8 at 90 BPM" },
        { true, 1.0f, 240.0f, 32.0f, "1/32 at 240 BPM" },
    };

    for (const auto& c : cases)
    {
        parameter ("lfo1Sync").setValueNotifyingHost (c.synced ? 1.0f : 0.0f);
        parameter ("lfo1Rate").setValueNotifyingHost (c.rateNormalised);
        setPlain ("lfoSyncBpm", c.bpm);
        EXPECT_NEAR (preview.previewRateHz(), c.hz, 1.0e-4f) << c.what;
    }

    // At 0.5 Hz one second (30 ticks) moves the trace by half a cycle.
    parameter ("lfo1Rate").setValueNotifyingHost (0.0f);
    // Sync is still on from the last case above, so a rate of 0 picks 1/1 and this tempo makes it
    // 0.5 Hz. Ending the cases on the free one would break this step.
    setPlain ("lfoSyncBpm", 120.0f);
    const auto start = preview.getPreviewPhase();
    tick (30);
    EXPECT_NEAR (preview.getPreviewPhase() - start, 0.5f, 1.0e-4f);

    // The phase wraps past 16 cycles.
    parameter ("lfo1Rate").setValueNotifyingHost (1.0f);
    setPlain ("lfoSyncBpm", 240.0f);
    // At 32 Hz one tick adds about 1.07 cycles, so 100 ticks cover some 107 and cross the wrap at
    // 16 several times.
    for (int i = 0; i < 100; ++i)
    {
        tick (1);
        ASSERT_GE (preview.getPreviewPhase(), 0.0f);
        ASSERT_LE (preview.getPreviewPhase(), LfoPreviewStrip::phaseWrapCycles);
    }

    // Its own timer drives it.
    const auto before = preview.getPreviewPhase();
    EXPECT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return ! juce::exactlyEqual (preview.getPreviewPhase(), before); }, 1000));
}

TEST_F (LfoPreview, DragPadSetsRateAcrossAndDepthUpInsideGestures)
{
    parameter ("lfo1Rate").setValueNotifyingHost (0.25f);
    parameter ("lfo1Depth").setValueNotifyingHost (0.2f);
    HostGestureLog rateLog (parameter ("lfo1Rate"));
    HostGestureLog bothLog ({ &parameter ("lfo1Rate"), &parameter ("lfo1Depth") });

    MouseDriver mouse (preview);
    mouse.press ({ 100, 50 });
    mouse.drag ({ 160, 40 });
    mouse.drag ({ 220, 0 });     // 120 px right, 50 px up
    mouse.release ({ 220, 0 });

    // A full range is 240 px across and 200 px up: 0.25 + 120 / 240 = 0.75 and 0.2 + 50 / 200 =
    // 0.45.
    EXPECT_NEAR (parameter ("lfo1Rate").getValue(), 0.75f, 1.0e-5f);
    EXPECT_NEAR (parameter ("lfo1Depth").getValue(), 0.45f, 1.0e-5f);
    EXPECT_EQ (rateLog.kinds(), "bvve");
    EXPECT_TRUE (bothLog.writesAreInsideGestures());

    // 240 px right and 200 px up cover the whole ranges; values stop at the ends.
    mouse.press ({ 10, 90 });
    mouse.drag ({ 250, -110 });
    mouse.release ({ 250, -110 });
    EXPECT_EQ (parameter ("lfo1Rate").getValue(), 1.0f);
    EXPECT_EQ (parameter ("lfo1Depth").getValue(), 1.0f);

    // A click that moves nothing sends nothing.
    bothLog.clear();
    // The press alone must not open a gesture, or a begin and an end would show up in the log.
    mouse.press ({ 50, 50 });
    mouse.release ({ 50, 50 });
    EXPECT_EQ (bothLog.kinds(), "");
}

TEST (LfoPreviewStrip, MissingParametersUseFallbacksAndLeaveThePadInert)
{
    const struct { bool rate, depth, synced; float hz; bool padLive; const char* what; } cases[] = {
        { false, false, false, 1.0f, false, "nothing: 1 Hz" },
        { false, true, true, 4.0f, false, "synced without rate: half a beat at 120 BPM" },
        { true, true, true, 2.0f, true, "synced without tempo: 120 BPM, 1/4 at a quarter of the range" },
    };

    for (const auto& c : cases)
    {
        zelvane::test::ParameterTreeProcessor host (layoutWith (c.rate, c.depth, c.synced));
        LfoPreviewStrip preview (host.apvts);
        if (c.rate)
            host.apvts.getParameter ("lfo1Rate")->setValueNotifyingHost (1.0f / 3.0f);  // index 3: "1/4"
        EXPECT_NEAR (preview.previewRateHz(), c.hz, 1.0e-4f) << c.what;

        std::vector<juce::AudioProcessorParameter*> present;
        for (auto* p : host.getParameters())
            present.push_back (p);
        HostGestureLog log (present);
        MouseDriver mouse (preview);
        mouse.press ({ 100, 50 });
        mouse.drag ({ 200, 0 });
        mouse.release ({ 200, 0 });
        // The log covers the whole tree, so in the second case a write to depth alone would be
        // caught too: the pad stays dead when the rate is missing.
        EXPECT_EQ (log.count ('v') > 0, c.padLive) << c.what;

        EXPECT_TRUE (zelvane::test::paintsAtSize (preview, 280, 96));
    }

    // With no parameters at all: a sine at depth 0.5 reaches 0.2 of the plot height, 16 px.
    zelvane::test::ParameterTreeProcessor bare;
    LfoPreviewStrip preview (bare.apvts);
    const auto rows = traceRows (preview.createComponentSnapshot (preview.getLocalBounds(), false, 1.0f), 200);
    EXPECT_NEAR (rows.getStart(), 48 - 16, 2);
    EXPECT_NEAR (rows.getEnd(), 48 + 16, 2);
}

TEST_F (LfoPreview, TraceScalesWithDepthAndFadesBelow002)
{
    // Plot height 80 around y 48: full depth reaches 0.4 x 80 = 32 px, a faint trace 0.22 of that.
    const struct { float depth; int reach; int minimumGreen; } cases[] = {
        { 1.0f, 32, 200 },
        { 0.5f, 16, 200 },
        { 0.01f, 7, 60 },
    };

    // The last case shows that a faint trace keeps a fixed height: 0.22 x 32 is about 7 px, where
    // scaling by a depth of 0.01 would give a third of a pixel. The check after the loop relies on
    // that case running last.
    for (const auto& c : cases)
    {
        parameter ("lfo1Depth").setValueNotifyingHost (c.depth);
        const auto image = preview.createComponentSnapshot (preview.getLocalBounds(), false, 1.0f);
        const auto rows = traceRows (image, c.minimumGreen);
        EXPECT_NEAR (rows.getStart(), 48 - c.reach, 2) << c.depth;
        EXPECT_NEAR (rows.getEnd(), 48 + c.reach, 2) << c.depth;
    }

    // The faint trace is dim: nothing in it comes near the accent's brightness.
    EXPECT_TRUE (traceRows (preview.createComponentSnapshot (preview.getLocalBounds(), false, 1.0f), 160).isEmpty());
}

TEST_F (LfoPreview, PaintsAtEverySizeAndWritesSnapshots)
{
    // At a height of 96 the plot takes 80 and leaves 16, so heights of 16 and 17 sit right where a
    // plot would shrink to nothing.
    for (const auto& [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 16, 16 }, { 17, 10 }, { 400, 17 } })
        EXPECT_TRUE (zelvane::test::paintsAtSize (preview, w, h)) << w << " x " << h;

    const struct { int shape; float depth; } pictures[] = {
        { 0, 1.0f }, { 1, 0.6f }, { 2, 0.8f }, { 3, 0.7f }, { 0, 0.01f },
    };

    // At its own size, then at the LFO panel's.
    zelvane::test::SnapshotSheet sheet (2.0f);
    for (const auto& size : { juce::Point<int> (280, 96), juce::Point<int> (80, 80) })
    {
        preview.setSize (size.x, size.y);
        for (const auto& p : pictures)
        {
            setPlain ("lfo1Shape", (float) p.shape);
            parameter ("lfo1Depth").setValueNotifyingHost (p.depth);
            sheet.add (preview);
        }
    }
    EXPECT_TRUE (sheet.write ("lfo-preview-strip").existsAsFile());
}

TEST_F (LfoPreview, NonFiniteValuesFromAHostDrawLikeMissingOnes)
{
    parameter ("lfo1Sync").setValueNotifyingHost (1.0f);
    // A NaN rate counts as 0 and gives the slowest division, unlike a missing rate parameter,
    // which gives 4 Hz in sync. Sync itself was set to a finite value first and stays on.
    for (const auto* id : { "lfo1Rate", "lfo1Depth", "lfo1Shape", "lfoSyncBpm" })
        parameter (id).setValue (std::numeric_limits<float>::quiet_NaN());

    // Synced at the slowest division (rate read as 0) at the fallback 120 BPM.
    EXPECT_NEAR (preview.previewRateHz(), 0.5f, 1.0e-4f);
    // The phase adds up from tick to tick, so a single NaN would stay in it for good.
    tick (10);
    EXPECT_TRUE (std::isfinite (preview.getPreviewPhase()));

    const auto rows = traceRows (preview.createComponentSnapshot (preview.getLocalBounds(), false, 1.0f), 200);
    EXPECT_NEAR (rows.getStart(), 48 - 16, 2);  // depth 0.5
}
