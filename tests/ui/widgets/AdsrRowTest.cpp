/*
 * Checks an envelope row against a real processor: where it places knobs and graph, how parameter
 * values become handle positions, and how mouse drags on handles travel back into parameters as
 * host gestures. The row works from polled values, so tests set parameters, call pollParameters()
 * or let the row's timer run, and then read the handle positions. Drags start from those
 * positions, which makes the poll a necessary step before a press. HostGestureLog records gesture
 * begins, value writes and gesture ends as "b", "v" and "e"; created after the set-up writes, it
 * holds just the traffic of the drag.
 */
#include "ui/widgets/AdsrRow.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Palette.h"

#include "support/HostGestureLog.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>

namespace
{
using zelvane::test::HostGestureLog;
using zelvane::test::MouseDriver;
using zelvane::ui::widgets::AdsrRow;
using Point = juce::Point<float>;

/** A filter-envelope row of a real processor, with the parameters at chosen normalised values. */
struct FilterEnvelopeRow : ::testing::Test
{
    // Declared before the row, so it is built first and destroyed last; the row works on this
    // processor's parameter tree.
    ZelvaneAudioProcessor processor;
    AdsrRow row { processor.apvts, "filterAttack", "filterDecay", "filterSustain", "filterRelease" };

    // The id has to exist in the tree, since getParameter() gives null for an unknown one.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
    float normalised (const char* id) { return parameter (id).getValue(); }

    void setNormalised (float a, float d, float s, float r)
    {
        parameter ("filterAttack").setValueNotifyingHost (a);
        parameter ("filterDecay").setValueNotifyingHost (d);
        parameter ("filterSustain").setValueNotifyingHost (s);
        parameter ("filterRelease").setValueNotifyingHost (r);
    }

    std::vector<juce::AudioProcessorParameter*> envelopeParameters()
    {
        return { &parameter ("filterAttack"), &parameter ("filterDecay"),
                 &parameter ("filterSustain"), &parameter ("filterRelease") };
    }

    void drag (Point from, Point to)
    {
        MouseDriver mouse (row);
        mouse.press (from);
        mouse.drag (to);
        mouse.release (to);
    }
};

void expectNear (Point actual, Point expected, const char* what)
{
    EXPECT_NEAR (actual.x, expected.x, 1.0e-3f) << what;
    EXPECT_NEAR (actual.y, expected.y, 1.0e-3f) << what;
}
} // namespace

//==================================================================================================
TEST (AdsrRow, KnobsAndGraphAreLaidOutByRowSize)
{
    enum Form { plain, compactGraph, graphHidden };
    const struct Case
    {
        int width, height;
        Form form;
        // Left edges follow from 8 px outer margins and four equal cells with a knob centred in
        // each. At width 404 a cell is (404 - 16 - 3 * 4) / 4 = 94 px, so the first knob starts at
        // 8 + (94 - 52) / 2 = 29 and the next one 98 px further on.
        std::array<int, 4> knobX;
        // With a graph, the knobs are centred in what is left below it. At height 200 the graph
        // could take 200 - 96 - 3 * 8 = 80 px but stops at 72, so the knobs have 88..192 to sit in
        // and start at 92.
        int knobY, knobWidth, knobHeight;
        juce::Rectangle<float> graph;
    } cases[] = {
        // The panels' 80 px rows: no graph, 4 px between cells.
        { 404, 80, plain, { 29, 127, 225, 323 }, 0, 52, 80, {} },
        { 296, 80, plain, { 15, 86, 157, 228 }, 0, 52, 80, {} },
        // Default size and the tallest row without room for the graph: knobs centred, 96 px.
        { 280, 141, plain, { 13, 80, 147, 214 }, 22, 52, 96, {} },
        { 280, 167, plain, { 13, 80, 147, 214 }, 35, 52, 96, {} },
        // With the graph: 8 px margins and spacing, graph height within 48..72.
        { 280, 168, plain, { 12, 80, 148, 216 }, 64, 52, 96, { 8, 8, 264, 48 } },
        { 280, 200, plain, { 12, 80, 148, 216 }, 92, 52, 96, { 8, 8, 264, 72 } },
        { 280, 160, compactGraph, { 12, 80, 148, 216 }, 56, 52, 96, { 8, 8, 264, 40 } },
        { 280, 200, graphHidden, { 13, 80, 147, 214 }, 52, 52, 96, {} },
    };

    ZelvaneAudioProcessor processor;
    for (const auto& c : cases)
    {
        AdsrRow row (processor.apvts, "filterAttack", "filterDecay", "filterSustain", "filterRelease");
        // The form is chosen before setSize(), so the first layout at this size already uses it.
        if (c.form == compactGraph)
            row.useCompactGraph();
        if (c.form == graphHidden)
            row.hideGraph();
        row.setSize (c.width, c.height);

        const auto where = juce::String (c.width) + " x " + juce::String (c.height) + " form " + juce::String ((int) c.form);
        EXPECT_EQ (row.getGraphArea(), c.graph) << where;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (row.getKnob (i).getBounds(), juce::Rectangle<int> (c.knobX[(size_t) i], c.knobY, c.knobWidth, c.knobHeight))
                << where << " knob " << i;
            EXPECT_TRUE (row.getKnob (i).isVisible()) << where;
        }
    }
}

TEST (AdsrRow, RowLowerThan44PixelsIsAllGraph)
{
    ZelvaneAudioProcessor processor;
    AdsrRow row (processor.apvts, "filterAttack", "filterDecay", "filterSustain", "filterRelease");
    row.hideGraph();  // a row this low shows its graph regardless
    row.setSize (280, 40);

    // The low form keeps 8 px at the sides but 4 px above and below: 40 - 2 * 4 = 32.
    EXPECT_EQ (row.getGraphArea(), juce::Rectangle<float> (8, 4, 264, 32));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE (row.getKnob (i).isVisible());
        EXPECT_TRUE (row.getKnob (i).getBounds().isEmpty());
    }
}

TEST_F (FilterEnvelopeRow, GraphDrawsFallbackShapeUntilTheFirstPollThenTheParameters)
{
    row.setSize (280, 200);
    setNormalised (0.2f, 0.3f, 0.5f, 0.5f);

    // Before any poll: 0.1, 0.1, 0.7, 0.2 over a total weight of 1.4 (sustain weighs 1).
    auto h = row.getHandlePositions();
    // Handles sit at the running sum of the weights over the total, scaled to the 264 px graph.
    // The second is at 8 + 0.2 / 1.4 * 264 = 45.7, and a sustain of 0.7 puts it 0.3 of 72 px below
    // the top.
    const auto t = 1.4f;
    expectNear (h[0], { 8 + 0.1f / t * 264, 8 }, "fallback attack peak");
    expectNear (h[1], { 8 + 0.2f / t * 264, 8 + 0.3f * 72 }, "fallback decay end");
    expectNear (h[2], { 8 + 1.2f / t * 264, 8 + 0.3f * 72 }, "fallback sustain end");
    expectNear (h[3], { 8 + 1.4f / t * 264, 80 }, "fallback release end");

    // The row's own timer polls within 50 ms; weights 0.2, 0.3, 1, 0.5 total 2.
    ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return row.getHandlePositions()[0] != h[0]; }, 1000));
    h = row.getHandlePositions();
    expectNear (h[0], { 34.4f, 8 }, "attack peak");
    // 8 + (0.2 + 0.3) / 2 * 264 = 74, and sustain 0.5 gives 8 + 0.5 * 72 = 44.
    expectNear (h[1], { 74.0f, 44 }, "decay end");
    expectNear (h[2], { 206.0f, 44 }, "sustain end");
    expectNear (h[3], { 272.0f, 80 }, "release end");
}

TEST (AdsrRow, PressGrabsTheNearestHandleWithin12PixelsAndTheLaterOneOnATie)
{
    // Four linear 0..1 parameters, so the handle positions come out exact.
    ZelvaneAudioProcessor processor;
    auto& tree = processor.apvts;
    AdsrRow row (tree, "osc1DcwDepth", "osc2DcwDepth", "filterSustain", "oscDrift");
    // Quarters and halves are exact in binary, as are the sums and quotients made from them here,
    // so the positions can be compared without a tolerance.
    tree.getParameter ("osc1DcwDepth")->setValueNotifyingHost (0.25f);
    tree.getParameter ("osc2DcwDepth")->setValueNotifyingHost (0.25f);
    tree.getParameter ("filterSustain")->setValueNotifyingHost (0.0f);
    tree.getParameter ("oscDrift")->setValueNotifyingHost (0.5f);
    // Width 80 leaves a 64 px graph, and sustain 0 puts the sustain end on the bottom edge, level
    // with the release end and 16 px from it, so their midpoint is within reach of both.
    row.setSize (80, 200);
    row.pollParameters();

    // Graph (8, 8, 64, 72), weights total 2: peak (16, 8), decay end (24, 80),
    // sustain end (56, 80), release end (72, 80).
    const auto h = row.getHandlePositions();
    ASSERT_EQ (h[0], Point (16, 8));
    ASSERT_EQ (h[2], Point (56, 80));
    ASSERT_EQ (h[3], Point (72, 80));

    EXPECT_EQ (row.handleAt ({ 16, 20 }), AdsrRow::attackPeak);      // 12 px
    EXPECT_EQ (row.handleAt ({ 16, 20.5f }), AdsrRow::none);         // 12.5 px from the nearest
    EXPECT_EQ (row.handleAt ({ 64, 80 }), AdsrRow::releaseEnd);      // 8 px from both ends
    EXPECT_EQ (row.handleAt ({ 25, 79 }), AdsrRow::decayEnd);
}

TEST_F (FilterEnvelopeRow, DraggingHandlesWritesTheirParametersInsideOneGestureEach)
{
    row.setSize (280, 200);
    setNormalised (0.2f, 0.3f, 0.5f, 0.5f);
    row.pollParameters();
    const auto h = row.getHandlePositions();

    {
        // Decay end: a tenth of the graph's width right and half its height up.
        HostGestureLog log (envelopeParameters());
        // A full graph width stands for the whole parameter range, whatever the weights: 26.4 of
        // 264 px adds 0.1 to the decay, and 36 of 72 px upward adds 0.5 to the sustain.
        drag (h[1], h[1] + Point (26.4f, -36.0f));

        EXPECT_NEAR (normalised ("filterDecay"), 0.4f, 1.0e-4f);
        EXPECT_NEAR (normalised ("filterSustain"), 1.0f, 1.0e-4f);
        EXPECT_NEAR (normalised ("filterAttack"), 0.2f, 1.0e-4f);
        EXPECT_NEAR (normalised ("filterRelease"), 0.5f, 1.0e-4f);
        // Each parameter's gesture opens with its first write, and both stay open until the
        // release, so the two ends come last.
        EXPECT_EQ (log.kinds(), "bvbvee");
        EXPECT_TRUE (log.writesAreInsideGestures());
    }

    // The drag has moved sustain to 1 and lengthened the decay, so the sustain end must be read
    // from a new poll before it can be pressed.
    row.pollParameters();
    {
        // Sustain end: only the release follows, and only horizontally.
        HostGestureLog log (envelopeParameters());
        const auto s = row.getHandlePositions()[2];
        // Leftward shortens the release: 26.4 of 264 px takes 0.5 to 0.4.
        drag (s, s + Point (-26.4f, -30.0f));

        EXPECT_NEAR (normalised ("filterRelease"), 0.4f, 1.0e-4f);
        EXPECT_NEAR (normalised ("filterSustain"), 1.0f, 1.0e-4f);
        EXPECT_EQ (log.kinds(), "bve");
    }
}

TEST_F (FilterEnvelopeRow, DragValuesStayWithinTheRangeAndStillDragsSendNothing)
{
    row.setSize (280, 200);
    setNormalised (0.2f, 0.3f, 0.5f, 0.5f);
    row.pollParameters();
    // Stays valid for both cases, because the loop restores the same four values before each drag.
    const auto decayEnd = row.getHandlePositions()[1];

    const struct { Point to; float decay, sustain; } cases[] = {
        { decayEnd + Point (5000, -5000), 1.0f, 1.0f },
        { decayEnd + Point (-5000, 5000), 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        setNormalised (0.2f, 0.3f, 0.5f, 0.5f);
        row.pollParameters();
        drag (decayEnd, c.to);
        EXPECT_EQ (normalised ("filterDecay"), c.decay);
        EXPECT_EQ (normalised ("filterSustain"), c.sustain);
    }

    // Pressed and released on a handle without moving, or moved along an edge the value sits
    // at already: the host hears nothing.
    HostGestureLog log (envelopeParameters());
    row.pollParameters();
    // The last case left decay and sustain at 0, so this handle sits on the bottom edge, and
    // moving left and down can only ask for values below 0.
    const auto atZero = row.getHandlePositions()[1];
    drag (atZero, atZero);
    drag (atZero, atZero + Point (-40, 30));
    EXPECT_EQ (log.kinds(), "");
}

TEST_F (FilterEnvelopeRow, WithoutAGraphHandlesSitAtTheOriginAndDragsChangeNothing)
{
    const struct { int height; bool hide; } cases[] = { { 200, true }, { 141, false } };

    for (const auto& c : cases)
    {
        if (c.hide)
            row.hideGraph();
        row.setSize (280, c.height);
        row.pollParameters();

        EXPECT_TRUE (row.getGraphArea().isEmpty());
        for (const auto& p : row.getHandlePositions())
            EXPECT_EQ (p, Point());

        HostGestureLog log (envelopeParameters());
        // The press is about 1.4 px from the origin where the handles are reported, well within
        // the grab distance, so the empty log shows that no handle can be grabbed without a graph.
        drag ({ 1, 1 }, { 200, -100 });
        EXPECT_EQ (log.kinds(), "") << c.height;
    }
}

TEST (AdsrRow, MissingParameterReadsZeroAndIsSkippedByDrags)
{
    ZelvaneAudioProcessor processor;
    // The log watches sustain, the one existing parameter that the dragged handle drives.
    auto& sustain = *processor.apvts.getParameter ("filterSustain");
    AdsrRow row (processor.apvts, "filterAttack", "noSuchDecay", "filterSustain", "filterRelease");
    row.setSize (280, 200);
    row.pollParameters();

    const auto h = row.getHandlePositions();
    EXPECT_FLOAT_EQ (h[1].x, h[0].x);  // the missing decay reads as 0

    HostGestureLog log (sustain);
    MouseDriver mouse (row);
    mouse.press (h[1]);
    mouse.drag (h[1] + Point (50, -10));
    mouse.release (h[1] + Point (50, -10));
    EXPECT_EQ (log.kinds(), "bve");
}

TEST (AdsrRow, DestroyedMidDragClosesItsGestures)
{
    ZelvaneAudioProcessor processor;
    auto& attack = *processor.apvts.getParameter ("filterAttack");
    // Declared outside the block so that it is still listening when the row is destroyed.
    HostGestureLog log (attack);
    {
        AdsrRow row (processor.apvts, "filterAttack", "filterDecay", "filterSustain", "filterRelease");
        row.setSize (280, 200);
        row.pollParameters();
        MouseDriver mouse (row);
        const auto peak = row.getHandlePositions()[0];
        mouse.press (peak);
        // No release follows: the block ends with the button down, and closing the open gesture
        // falls to the row.
        mouse.drag (peak + Point (30, 0));
    }
    EXPECT_EQ (log.kinds(), "bve");
}

TEST (AdsrRow, PaintsAtEverySizeAndWritesSnapshots)
{
    ZelvaneAudioProcessor processor;
    AdsrRow row (processor.apvts, "osc1DcwAttack", "osc1DcwDecay", "osc1DcwSustain", "osc1DcwRelease");

    for (const auto& [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 280, 141 }, { 10, 200 }, { 280, 20 } })
        EXPECT_TRUE (zelvane::test::paintsAtSize (row, w, h)) << w << " x " << h;

    zelvane::test::SnapshotSheet sheet (2.0f);
    row.pollParameters();
    row.setCaptions ("A", "D", "S", "R");
    row.setSize (296, 80);  // the filter panel's row
    sheet.add (row);

    AdsrRow cardRow (processor.apvts, "osc2DcwAttack", "osc2DcwDecay", "osc2DcwSustain", "osc2DcwRelease");
    cardRow.setCaptions ("A", "D", "S", "R");
    cardRow.useCompactGraph();
    cardRow.setBounds (8, 224, 404, 80);  // as the oscillator card places it
    sheet.add (cardRow);

    row.setCaptions ("ATTACK", "DECAY", "SUSTAIN", "RELEASE");
    row.setSize (280, 200);
    sheet.add (row);
    // Taken at scale 1, so a handle's coordinates serve directly as pixel indices, and taken
    // together with the handles before the row shrinks to 40 px.
    const auto graph = row.createComponentSnapshot (row.getLocalBounds(), false, 1.0f);
    const auto handles = row.getHandlePositions();
    row.setSize (280, 40);
    sheet.add (row);
    EXPECT_TRUE (sheet.write ("adsr-row").existsAsFile());

    // The plate, and blue handle dots where the row says they are.
    ASSERT_TRUE (graph.isValid());
    // The knobs end at 92 + 96 = 188, so y 195 lies in the strip below them, where the plate
    // shows.
    EXPECT_EQ (graph.getPixelAt (140, 195), zelvane::ui::palette::panel);
    for (const auto& p : handles)
        EXPECT_EQ (graph.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y)), zelvane::ui::palette::blue) << p.toString();
}
