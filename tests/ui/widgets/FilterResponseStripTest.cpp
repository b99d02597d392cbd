/*
 * Tests the filter response strip in three layers: the pure function that turns frequency, cutoff,
 * resonance and model into decibels, the curves and handles laid out from the parameters, and
 * mouse drags that write back to them. Parameter changes reach the curves through a rebuild posted
 * to the message thread, so most tests call rebuildCurves() by hand to see the new curves at once.
 * Handle and envelope point positions are read straight after a change. The remaining tests cover
 * awkward input: missing parameters, NaN, tiny sizes, and a strip destroyed while a rebuild is
 * pending.
 */
#include "ui/widgets/FilterResponseStrip.h"

#include "processor/ZelvaneAudioProcessor.h"

#include "support/HostGestureLog.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeFixture.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>
#include <cmath>
#include <thread>

namespace
{
using zelvane::test::HostGestureLog;
using zelvane::test::MouseDriver;
using zelvane::ui::widgets::FilterResponseStrip;
using zelvane::ui::widgets::filterResponseDb;
using Point = juce::Point<float>;

/** The strip at its own size (plot 8, 8, 564, 68) on a real processor. */
struct FilterStrip : ::testing::Test
{
    ZelvaneAudioProcessor processor;
    // Declared after the processor so that it is destroyed first, while the parameter tree it is
    // attached to still exists.
    FilterResponseStrip strip { processor.apvts };

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
    // Takes the value in the parameter's own unit, such as Hz or semitones, and normalises it,
    // because setValueNotifyingHost expects 0 to 1.
    void setPlain (const char* id, float value) { parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value)); }
    float plain (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    void drag (Point from, Point to)
    {
        // The press has to land on a handle for the drag to change anything; the single drag step
        // gives one value write per parameter held.
        MouseDriver mouse (strip);
        mouse.press (from);
        mouse.drag (to);
        mouse.release (to);
    }
};

// Reads x1, y1 of each path element, which is the end point only for moves and straight lines. If
// the curves were drawn with quadratic or cubic segments, this would return control points
// instead.
std::vector<Point> pointsOf (const juce::Path& path)
{
    std::vector<Point> points;
    for (juce::Path::Iterator it (path); it.next();)
        points.push_back ({ it.x1, it.y1 });
    return points;
}

} // namespace

//==================================================================================================
TEST (FilterResponse, LowPassModelsFallFromTheCutoffAndPeakWithResonance)
{
    // Without resonance the gain is 1 / sqrt (1 + ratio^8), so a ratio of 2 gives 1 / sqrt 257. At
    // the cutoff, full resonance adds a model-dependent term to 0.7071: for model 0 the gain is
    // 4.7071, and 20 * log10 of that is 13.4551 dB. At a ratio of 1000 the slope would reach about
    // -240 dB, so the result stops at -80.
    const struct { int model; float ratio, resonance, expectedDb; } cases[] = {
        { 0, 0.05f, 0.0f, 0.0f },
        { 0, 1.0f, 0.0f, -3.0103f },                 // 1 / sqrt 2
        { 0, 2.0f, 0.0f, -24.0993f },                // 1 / sqrt 257: 24 dB per octave
        { 0, 1.0f, 1.0f, 13.4551f },                 // ladder peak: 0.7071 + 4
        { 1, 1.0f, 1.0f, 15.1283f },                 // diode: + 5
        { 2, 1.0f, 1.0f, 11.9476f },                 // state: + 3.25
        { 0, 1000.0f, 0.0f, -80.0f },                // floor
    };

    for (const auto& c : cases)
        EXPECT_NEAR (filterResponseDb (1000.0f * c.ratio, 1000.0f, c.resonance, c.model), c.expectedDb, 1.0e-3f)
            << "model " << c.model << " at " << c.ratio << " x cutoff, resonance " << c.resonance;
}

TEST (FilterResponse, PhaseModelNotchesAtHalfOnceAndTwiceTheCutoff)
{
    const auto at = [] (float ratio) { return filterResponseDb (1000.0f * ratio, 1000.0f, 0.5f, 3); };

    // A notch has to be lower than its neighbours 10 % above and below, so 0.5 is compared with
    // 0.55 and about 0.455. This pins the position of the dip as well as its depth.
    for (const auto notch : { 0.5f, 1.0f, 2.0f })
    {
        EXPECT_LT (at (notch), -6.0f) << notch;
        EXPECT_LT (at (notch), at (notch * 1.1f)) << notch;
        EXPECT_LT (at (notch), at (notch / 1.1f)) << notch;
    }

    EXPECT_GT (at (0.02f), -0.5f);
    EXPECT_GT (at (50.0f), -0.5f);
}

TEST_F (FilterStrip, CurveSpansTheFrequencyAxisAndTheLevelRange)
{
    EXPECT_EQ (strip.getPlotArea(), juce::Rectangle<int> (8, 8, 564, 68));

    setPlain ("filterCutoff", 1000.0f);
    strip.rebuildCurves();
    const auto points = pointsOf (strip.getCutoffCurve());
    ASSERT_EQ (points.size(), 96u);

    // 20 Hz at the plot's left edge near 0 dB; 20 kHz at its right edge, down at the -36 dB floor.
    EXPECT_FLOAT_EQ (points.front().x, 8.0f);
    // The tolerance leaves room for the filter's tiny loss at 20 Hz. At the other end the ratio is
    // 20, about -104 dB, which is far below the range and lands exactly on the bottom edge.
    EXPECT_NEAR (points.front().y, strip.yForLevel (0.0f), 0.1f);
    EXPECT_FLOAT_EQ (points.back().x, 572.0f);
    EXPECT_FLOAT_EQ (points.back().y, 76.0f);
    EXPECT_FLOAT_EQ (strip.yForLevel (12.0f), 8.0f);
    // The geometric mean of the axis ends, sqrt (20 * 20000) = 632.46, falls halfway along the
    // plot: 8 + 564 / 2 = 290.
    EXPECT_FLOAT_EQ (strip.xForFrequency (632.455532f), 290.0f);  // log middle
}

TEST_F (FilterStrip, EnvelopeCurveIsTheResponseAtTheCutoffMovedByTheAmount)
{
    setPlain ("filterReso", 0.8f);
    // The cutoff moves by 2^(semitones / 12): 12 semitones double 1000 to 2000, and -24 quarter it
    // to 250. 15000 would move to 30000 and 30 to 7.5, so both stop at the ends of the axis.
    const struct { float cutoff, semitones, movedCutoff; } cases[] = {
        { 1000.0f, 12.0f, 2000.0f },
        { 1000.0f, -24.0f, 250.0f },
        { 15000.0f, 12.0f, 20000.0f },   // clamped to the axis
        { 30.0f, -24.0f, 20.0f },
    };

    for (const auto& c : cases)
    {
        setPlain ("filterEnvAmount", 0.0f);
        setPlain ("filterCutoff", c.movedCutoff);
        strip.rebuildCurves();
        // The reference is the plain cutoff curve with the cutoff already moved. It is copied into
        // a vector here because the next rebuild replaces the path.
        const auto atMovedCutoff = pointsOf (strip.getCutoffCurve());

        setPlain ("filterCutoff", c.cutoff);
        setPlain ("filterEnvAmount", c.semitones);
        strip.rebuildCurves();
        const auto envelope = pointsOf (strip.getEnvelopeCurve());

        // Must hold before the loop, which indexes both vectors with one counter.
        ASSERT_EQ (envelope.size(), atMovedCutoff.size());
        for (size_t i = 0; i < envelope.size(); ++i)
            EXPECT_NEAR (envelope[i].y, atMovedCutoff[i].y, 0.02f) << c.cutoff << " moved by " << c.semitones << ", point " << i;
    }

    // Drawn only above 0.01 semitones of amount.
    const auto pictureAt = [this] (float semitones)
    {
        setPlain ("filterEnvAmount", semitones);
        strip.rebuildCurves();
        return strip.createComponentSnapshot (strip.getLocalBounds(), false, 1.0f);
    };
    // The loop above left the cutoff at 30 Hz, where a shift changes little of the visible curve's
    // shape; 1000 Hz puts the slope inside the plot.
    setPlain ("filterCutoff", 1000.0f);
    const auto none = pictureAt (0.0f);
    const auto tiny = pictureAt (0.005f);
    const auto octave = pictureAt (12.0f);
    const auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    EXPECT_FALSE (differs (none, tiny));
    EXPECT_TRUE (differs (none, octave));
}

TEST_F (FilterStrip, HandlesSitAtTheCutoffTheResonanceAndTheEnvelopeShape)
{
    setPlain ("filterCutoff", 2000.0f);
    setPlain ("filterReso", 0.25f);
    // 2000 Hz is two of the three decades from 20 Hz to 20 kHz, so x = 8 + 376 = 384. The
    // resonance maps linearly upwards from the bottom edge: 76 - 17 = 59.
    EXPECT_NEAR (strip.getCutoffHandlePosition().x, 8.0f + 564.0f * 2.0f / 3.0f, 1.0e-3f);
    EXPECT_NEAR (strip.getCutoffHandlePosition().y, 76.0f - 68.0f * 0.25f, 1.0e-3f);

    // Linear sustain, log times: the outline follows the normalised values.
    for (const auto* id : { "filterAttack", "filterDecay", "filterRelease" })
        parameter (id).setValueNotifyingHost (0.5f);
    setPlain ("filterSustain", 0.75f);
    // The width is shared out by weight: the three times count with their normalised values and
    // the sustain stretch with a fixed 1. With all times at 0.5 the total is 2.5, the attack takes
    // a fifth of 564 px and the sustain two fifths. The values are read back because a range may
    // snap what was set.
    const auto total = (float) (parameter ("filterAttack").getValue() + parameter ("filterDecay").getValue() + 1.0f
                                + parameter ("filterRelease").getValue());
    const auto p = strip.getEnvelopePoints();
    EXPECT_NEAR (p[0].x, 8.0f + 564.0f * 0.5f / total, 1.0e-3f);
    EXPECT_FLOAT_EQ (p[0].y, 8.0f);
    EXPECT_NEAR (p[1].y, 8.0f + 68.0f * 0.25f, 1.0e-3f);
    EXPECT_NEAR (p[2].x - p[1].x, 564.0f / total, 1.0e-3f);
    EXPECT_FLOAT_EQ (p[3].y, 76.0f);
    EXPECT_NEAR (p[3].x, 572.0f, 1.0e-3f);
}

TEST_F (FilterStrip, CutoffHandleDragsCutoffAndResonanceInsideGestures)
{
    setPlain ("filterCutoff", 2000.0f);
    setPlain ("filterReso", 0.25f);
    strip.rebuildCurves();
    const auto handle = strip.getCutoffHandlePosition();

    HostGestureLog cutoffLog (parameter ("filterCutoff"));
    HostGestureLog bothLog ({ &parameter ("filterCutoff"), &parameter ("filterReso") });
    MouseDriver mouse (strip);
    // The handle takes on the pointer's position and does not keep the grab offset: pressed 6 px
    // to the right and 5 px below, it still ends on the exact values for (290, 42).
    mouse.press (handle + Point (6, 5));                 // 7.8 px away
    EXPECT_EQ (strip.getDragTarget(), FilterResponseStrip::cutoffHandle);
    mouse.drag ({ 200, 30 });
    mouse.drag ({ 290, 42 });                            // log middle, half height
    mouse.release ({ 290, 42 });

    EXPECT_NEAR (plain ("filterCutoff"), 632.456f, 0.05f);
    EXPECT_NEAR (plain ("filterReso"), 0.5f, 1.0e-5f);
    // One begin, one value per drag step, one end. A host records automation between begin and
    // end, so splitting the drag into several gestures would break the recording up.
    EXPECT_EQ (cutoffLog.kinds(), "bvve");               // one gesture over the whole drag
    EXPECT_TRUE (bothLog.writesAreInsideGestures());
    EXPECT_EQ (bothLog.count ('b'), 2);

    // Beyond the plot: the ends of the range.
    drag (strip.getCutoffHandlePosition(), { 900, -50 });
    EXPECT_FLOAT_EQ (plain ("filterCutoff"), 20000.0f);
    EXPECT_FLOAT_EQ (plain ("filterReso"), 1.0f);
}

TEST_F (FilterStrip, EnvelopePointsMoveTheirParameterVertically)
{
    parameter ("filterDecay").setValueNotifyingHost (0.3f);
    const auto decayPoint = strip.getEnvelopePoints()[1];

    {
        HostGestureLog log (parameter ("filterDecay"));
        // Unlike the cutoff handle, the point moves by the distance dragged: 100 px up adds 0.5,
        // taking 0.3 to 0.8, so the offset of the press does not matter.
        drag (decayPoint + Point (6, 8), decayPoint + Point (6, -92));  // pressed 10 px away, 100 px up
        EXPECT_NEAR (parameter ("filterDecay").getValue(), 0.8f, 1.0e-5f);
        EXPECT_EQ (log.kinds(), "bve");
    }

    // Pressing 13 px from every point (and away from the cutoff handle) grabs nothing.
    HostGestureLog log ({ &parameter ("filterAttack"), &parameter ("filterDecay"), &parameter ("filterSustain"),
                          &parameter ("filterRelease"), &parameter ("filterCutoff"), &parameter ("filterReso") });
    const auto points = strip.getEnvelopePoints();
    // Together with the press 10 px away above, this brackets the grab radius between 10 and 13
    // px.
    const auto away = Point (points[2].x - 13.0f, points[2].y);
    for (const auto& p : points)
        ASSERT_GE (away.getDistanceFrom (p), 13.0f);
    drag (away, away + Point (0, -100));
    EXPECT_EQ (log.kinds(), "");
}

TEST_F (FilterStrip, ListenerRebuildsForChangesFromAnyThreadAndNothingOnceTheStripIsGone)
{
    strip.rebuildCurves();
    const auto before = pointsOf (strip.getCutoffCurve());

    // Joined before any message is pumped, so the parameter listener has already run on the other
    // thread and only the posted rebuild is outstanding.
    std::thread automation ([this] { setPlain ("filterCutoff", 500.0f); });
    automation.join();
    EXPECT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return pointsOf (strip.getCutoffCurve()) != before; }, 1000));

    // A change posts a rebuild; the strip goes before the post is delivered.
    auto doomed = std::make_unique<FilterResponseStrip> (processor.apvts);
    setPlain ("filterCutoff", 700.0f);
    // No messages are pumped between the change and the reset, so the rebuild is still queued when
    // its target goes. Nothing is asserted afterwards: a callback into the destroyed strip would
    // show up as a crash.
    doomed.reset();
    zelvane::test::pumpMessagesFor (150);
    setPlain ("filterCutoff", 800.0f);  // no listener left behind
    zelvane::test::pumpMessagesFor (50);
}

TEST (FilterResponseStrip, WithoutItsParametersDrawsFallbacksAndIgnoresDrags)
{
    zelvane::test::ParameterTreeProcessor bare;
    FilterResponseStrip strip (bare.apvts);
    strip.rebuildCurves();

    // 0.1, 0.2, 0.6, 0.3 over a weight of 1.6.
    const auto p = strip.getEnvelopePoints();
    // The weight is 0.1 + 0.2 + 1 + 0.3, with the sustain stretch again counting as 1. The sustain
    // level of 0.6 sets only the height, 0.4 of the plot below its top.
    EXPECT_NEAR (p[0].x, 8.0f + 564.0f * 0.1f / 1.6f, 1.0e-3f);
    EXPECT_NEAR (p[1].y, 8.0f + 68.0f * 0.4f, 1.0e-3f);
    EXPECT_NEAR (p[3].x, 572.0f, 1.0e-3f);

    MouseDriver mouse (strip);
    // Both spots are valid grab positions, so the presses reach the drag code although no
    // parameter stands behind them.
    for (const auto& from : { strip.getCutoffHandlePosition(), p[1] })
    {
        mouse.press (from);
        mouse.drag (from + Point (40, -40));
        mouse.release (from + Point (40, -40));
    }
    zelvane::test::SnapshotSheet sheet;
    sheet.add (strip);
    sheet.write ("filter-strip-missing-parameters");
}

TEST_F (FilterStrip, PaintsAtEverySizeAndWritesSnapshots)
{
    for (const auto& [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 16, 16 }, { 17, 29 }, { 100, 30 } })
    {
        strip.setSize (w, h);
        strip.rebuildCurves();
        EXPECT_TRUE (zelvane::test::paintsAtSize (strip, w, h)) << w << " x " << h;
    }
    // The plot keeps 8 px free on the left and right, so a width of 16 leaves nothing between
    // them.
    strip.setSize (16, 40);
    EXPECT_TRUE (strip.getPlotArea().isEmpty());

    const struct { int model; float cutoff, resonance, semitones; } pictures[] = {
        { 0, 20000.0f, 0.0f, 0.0f },
        { 0, 1000.0f, 0.6f, 12.0f },
        { 1, 400.0f, 1.0f, 24.0f },
        { 2, 3000.0f, 0.3f, -12.0f },
        { 3, 1000.0f, 0.7f, 0.0f },
    };

    // At its own size, then at the filter panel's.
    zelvane::test::SnapshotSheet sheet (2.0f);
    for (const auto& size : { juce::Point<int> (580, 96), juce::Point<int> (188, 80) })
    {
        strip.setSize (size.x, size.y);
        for (const auto& p : pictures)
        {
            setPlain ("filterModel", (float) p.model);
            setPlain ("filterCutoff", p.cutoff);
            setPlain ("filterReso", p.resonance);
            setPlain ("filterEnvAmount", p.semitones);
            strip.rebuildCurves();
            sheet.add (strip);
        }
    }
    EXPECT_TRUE (sheet.write ("filter-response-strip").existsAsFile());
}

TEST_F (FilterStrip, NonFiniteValuesFromAHostDrawLikeMissingOnes)
{
    for (const auto* id : { "filterCutoff", "filterReso", "filterEnvAmount", "filterModel",
                            "filterAttack", "filterDecay", "filterSustain", "filterRelease" })
        parameter (id).setValue (std::numeric_limits<float>::quiet_NaN());
    strip.rebuildCurves();

    for (const auto& curve : { &strip.getCutoffCurve(), &strip.getEnvelopeCurve() })
        for (const auto& p : pointsOf (*curve))
            ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));

    EXPECT_EQ (strip.getCutoffHandlePosition(), Point (8, 76));  // 20 Hz, no resonance
    EXPECT_NEAR (strip.getEnvelopePoints()[0].x, 8.0f + 564.0f * 0.1f / 1.6f, 1.0e-3f);
    EXPECT_TRUE (zelvane::test::paintsAtSize (strip, 580, 96));
}
