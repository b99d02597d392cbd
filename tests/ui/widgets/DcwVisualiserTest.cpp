/*
 * Checks a wave display by comparing its two curves with values taken straight from the engine's
 * phaseDistortionWave(), one at depth 0 and one at the set depth. Parameter changes reach the
 * curves through refreshCurves(), called here directly, or through the display's own timer. A
 * depth change too small to draw leaves the last drawn depth and curve as they were. The remaining
 * tests cover missing parameters, non-finite values and the pixels of the painted result.
 */
#include "ui/widgets/DcwVisualiser.h"

#include "dsp/PhaseDistortion.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Palette.h"

#include "support/MessagePump.h"
#include "support/ParameterTreeFixture.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>

namespace
{
using zelvane::ui::widgets::DcwVisualiser;
namespace palette = zelvane::ui::palette;

/** Oscillator 2's display on a real processor. */
struct Oscillator2Display : ::testing::Test
{
    ZelvaneAudioProcessor processor;
    DcwVisualiser display { processor.apvts, 2 };

    void set (int wave, float depth)
    {
        auto* w = processor.apvts.getParameter ("osc2Wave");
        // The wave arrives as a choice index and must be converted to 0..1, while the depth is
        // handed over as a normalised value already.
        w->setValueNotifyingHost (w->convertTo0to1 ((float) wave));
        processor.apvts.getParameter ("osc2DcwDepth")->setValueNotifyingHost (depth);
    }
};
} // namespace

//==================================================================================================
TEST_F (Oscillator2Display, CurvesAreTheEnginesWaveWithoutAndWithTheDepth)
{
    const struct { int wave; float depth; } cases[] = {
        { 0, 0.0f }, { 0, 0.8f }, { 1, 0.5f }, { 5, 0.7f }, { 7, 1.0f }, { 8, 0.6f },
    };

    for (const auto& c : cases)
    {
        set (c.wave, c.depth);
        display.refreshCurves();
        ASSERT_EQ (display.getDcwCurve().size(), (size_t) DcwVisualiser::curvePoints);

        for (int i = 0; i < DcwVisualiser::curvePoints; ++i)
        {
            // The points cover one cycle without its end: phase runs from 0 to just below 1, so
            // the start of the next cycle is not repeated.
            const auto phase = (float) i / (float) DcwVisualiser::curvePoints;
            // Same function and same arguments on both sides, so exact equality is expected rather
            // than a tolerance.
            EXPECT_EQ (display.getPlainCurve()[(size_t) i], zelvane::dsp::phaseDistortionWave (c.wave, phase, 0.0f, 16.0f));
            EXPECT_EQ (display.getDcwCurve()[(size_t) i], zelvane::dsp::phaseDistortionWave (c.wave, phase, c.depth, 16.0f))
                << "wave " << c.wave << " depth " << c.depth << " point " << i;
        }
    }

    // At depth 0 the bent curve lies on the plain one; "pwm" draws as a plain square.
    set (0, 0.0f);
    display.refreshCurves();
    EXPECT_EQ (display.getDcwCurve(), display.getPlainCurve());
    set (8, 1.0f);
    display.refreshCurves();
    EXPECT_EQ (display.getDcwCurve().front(), 1.0f);
    EXPECT_EQ (display.getDcwCurve().back(), -1.0f);
}

TEST_F (Oscillator2Display, RedrawsOnlyForAWaveChangeOrADepthMoveOf0005)
{
    // Starting at 0 makes the third move exactly 0.005f, with no rounding from a subtraction. The
    // last case first has to come back from 0.306 to 0.3, a move of 0.006, which is drawn.
    const struct { int wave; float from, to; bool redraws; } cases[] = {
        { 0, 0.3f, 0.304f, false },
        { 0, 0.3f, 0.296f, false },
        { 0, 0.0f, 0.005f, true },
        { 0, 0.3f, 0.306f, true },
        { 3, 0.3f, 0.3f, true },  // same depth, other wave
    };

    for (const auto& c : cases)
    {
        set (0, c.from);
        display.refreshCurves();
        // A copy, since the refresh below may replace the curve.
        const auto before = display.getDcwCurve();

        set (c.wave, c.to);
        display.refreshCurves();
        EXPECT_EQ (display.getDrawnDepth(), c.redraws ? c.to : c.from) << c.from << " to " << c.to;
        EXPECT_EQ (display.getDcwCurve() != before, c.redraws) << c.from << " to " << c.to;
    }

    // Its own timer picks changes up.
    set (0, 0.9f);
    EXPECT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return juce::exactlyEqual (display.getDrawnDepth(), 0.9f); }, 1000));
}

TEST (DcwVisualiser, WithoutItsParametersDrawsOnlyItsFrame)
{
    zelvane::test::ParameterTreeProcessor bare;
    DcwVisualiser display (bare.apvts, 1);
    display.refreshCurves();
    EXPECT_TRUE (display.getDcwCurve().empty());
    // -1 lies outside the 0..1 depths and means that nothing has been drawn yet.
    EXPECT_EQ (display.getDrawnDepth(), -1.0f);

    // An oscillator number the tree does not have behaves the same.
    ZelvaneAudioProcessor processor;
    DcwVisualiser third (processor.apvts, 3);
    EXPECT_TRUE (third.getPlainCurve().empty());

    const auto image = third.createComponentSnapshot (third.getLocalBounds(), false, 1.0f);
    // With curves present, a centre line crosses the display at the height read below; plain
    // background there shows that it is left out as well.
    ASSERT_TRUE (image.isValid());
    for (int x = 4; x < 92; ++x)
        EXPECT_EQ (image.getPixelAt (x, 48), palette::well) << x;
}

TEST_F (Oscillator2Display, PaintsAtEverySizeAndWritesSnapshots)
{
    for (const auto& [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 11, 11 }, { 12, 12 }, { 300, 20 } })
        EXPECT_TRUE (zelvane::test::paintsAtSize (display, w, h)) << w << " x " << h;

    const struct { int wave; float depth; } pictures[] = {
        { 0, 0.0f }, { 0, 0.8f }, { 1, 0.6f }, { 5, 0.7f }, { 7, 0.5f },
    };

    zelvane::test::SnapshotSheet sheet (2.0f);
    for (const auto& p : pictures)
    {
        set (p.wave, p.depth);
        display.refreshCurves();
        display.setSize (96, 96);
        sheet.add (display);
        display.setSize (188, 80);  // the oscillator card's size
        sheet.add (display);
    }
    EXPECT_TRUE (sheet.write ("dcw-visualiser").existsAsFile());

    // Both curves start at value 1, 0.85 of the half height above the centre line: y = 48 - 37.4.
    display.setSize (96, 96);
    // The half height is 44 px, 48 less a 4 px inset, and 0.85 of it is 37.4, so the curves start
    // at y 10.6, close to the pixel row 11 read below.
    set (0, 0.8f);
    display.refreshCurves();
    const auto image = display.createComponentSnapshot (display.getLocalBounds(), false, 1.0f);
    EXPECT_EQ (image.getPixelAt (48, 2), palette::well);
    EXPECT_EQ (image.getPixelAt (48, 48), palette::line);  // centre line, drawn last
    EXPECT_EQ (image.getPixelAt (4, 11).getGreen(), palette::accent.getGreen());
}

TEST_F (Oscillator2Display, NonFiniteValuesFromAHostKeepTheLastDrawing)
{
    set (1, 0.4f);
    display.refreshCurves();
    const auto before = display.getDcwCurve();

    processor.apvts.getParameter ("osc2DcwDepth")->setValue (std::numeric_limits<float>::quiet_NaN());
    // Both the parameter and the atomic that the tree hands out for reading are given NaN, so the
    // display meets it whichever of the two it reads.
    processor.apvts.getRawParameterValue ("osc2DcwDepth")->store (std::numeric_limits<float>::quiet_NaN());
    display.refreshCurves();
    EXPECT_EQ (display.getDcwCurve(), before);
    EXPECT_EQ (display.getDrawnDepth(), 0.4f);
}
