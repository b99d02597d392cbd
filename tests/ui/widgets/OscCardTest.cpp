/*
 * Exercises the oscillator card and its wave cells against a real processor: layout, parameter
 * binding, radio groups, click gestures, cross-thread refresh, lifetime and snapshots. Tests write
 * parameters through the host-facing call and then read the card back. A refresh of the lit cell
 * after a parameter change arrives through the message queue, so tests either pump messages until
 * the expected cell lights or call the refresh directly. HostGestureLog records what reaches a
 * parameter, with "bve" standing for one begin, value, end sequence. Card groups and knob wiring
 * are counted across cards, so several tests build cards for oscillators 1 and 2 side by side.
 */
#include "ui/widgets/OscCard.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/widgets/ModulationWiring.h"

#include "support/HostGestureLog.h"
#include "support/MessagePump.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace
{
using zelvane::test::HostGestureLog;
using zelvane::test::pumpMessagesUntil;
using zelvane::ui::widgets::KnobWidget;
using zelvane::ui::widgets::OscCard;
using zelvane::ui::widgets::WaveCell;
using Rect = juce::Rectangle<int>;

struct OscCards : ::testing::Test
{
    // gtest builds a new fixture for each test, so every test starts with its own processor. Cards
    // are locals of the test body and are destroyed before it, which they need because they hold
    // on to its parameters.
    ZelvaneAudioProcessor processor;

    juce::AudioParameterChoice& wave (int oscillator)
    {
        // The id is assembled from the number, so 2 gives "osc2Wave". It must name an existing
        // choice parameter, since the cast result is dereferenced directly.
        return *dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("osc" + juce::String (oscillator) + "Wave"));
    }

    void setWave (int oscillator, int index)
    {
        auto& p = wave (oscillator);
        // The host-facing setter takes a normalised 0 to 1 value, so the choice index is converted
        // first. Passing the raw index would select the wrong wave.
        p.setValueNotifyingHost (p.convertTo0to1 ((float) index));
    }

    static std::vector<int> litCells (OscCard& card)
    {
        // Returns every lit index rather than the first, so a comparison also catches two cells
        // lit at once, and an empty result means that no cell is lit.
        std::vector<int> lit;
        for (int i = 0; i < OscCard::numWaveCells; ++i)
            if (card.getWaveCell (i).getToggleState())
                lit.push_back (i);
        return lit;
    }

    /** Parameter id to destination of every live knob wired to this processor. */
    std::map<juce::String, std::vector<int>> wiredKnobs()
    {
        std::map<juce::String, std::vector<int>> wired;
        // The registry can hold entries of other processors and entries whose knob is null, so
        // both are filtered out. Destinations are collected in a vector, not a set, to keep
        // duplicates visible: two DRIFT knobs must show up as { 16, 16 }.
        for (const auto& entry : zelvane::ui::matrix::knobRegistry())
            if (entry.processor == &processor && entry.knob != nullptr)
                wired[entry.parameterId].push_back (entry.destination);
        return wired;
    }
};
} // namespace

//==================================================================================================
TEST_F (OscCards, ChildrenSitAtTheirFixedBounds)
{
    OscCard card (processor, 1);
    // The card has its size straight after construction, with no parent and no resize call. The
    // numbers below are in its own coordinates, so the knob row ends exactly at the lower edge:
    // 324 + 96 = 420.
    EXPECT_EQ (card.getBounds(), Rect (0, 0, 420, 420));

    EXPECT_EQ (card.getDcwDisplay().getBounds(), Rect (116, 8, 188, 80));
    EXPECT_EQ (card.getEnvelopeRow().getBounds(), Rect (8, 224, 404, 80));
    EXPECT_EQ (card.getDcwKnob().getBounds(), Rect (40, 324, 52, 96));
    EXPECT_EQ (card.getVolumeKnob().getBounds(), Rect (184, 324, 52, 96));
    EXPECT_EQ (card.getDriftKnob().getBounds(), Rect (328, 324, 52, 96));

    // Two columns of 44 px cells, listed row by row. Columns are 8 px apart (324 + 44 + 8 = 376)
    // and end at the right edge (376 + 44 = 420). The gap between rows is 8 px, except for 12 px
    // between the second and third (52 + 44 + 12 = 108).
    const Rect cells[] { { 324, 0, 44, 44 }, { 376, 0, 44, 44 }, { 324, 52, 44, 44 }, { 376, 52, 44, 44 },
                         { 324, 108, 44, 44 }, { 376, 108, 44, 44 }, { 324, 160, 44, 44 }, { 376, 160, 44, 44 } };
    for (int i = 0; i < OscCard::numWaveCells; ++i)
    {
        EXPECT_EQ (card.getWaveCell (i).getBounds(), cells[i]) << "cell " << i;
        EXPECT_EQ (card.getWaveCell (i).getWaveIndex(), i) << "cells show waves 0..7, pwm has none";
        EXPECT_TRUE (card.getWaveCell (i).isVisible());
    }
}

TEST_F (OscCards, KnobsBindTheirOscillatorAndAreWiredAsItsDestinations)
{
    OscCard first (processor, 1);
    OscCard second (processor, 2);

    const std::map<juce::String, std::vector<int>> expected {
        { "osc1DcwDepth", { 4 } }, { "osc1Level", { 8 } },
        { "osc2DcwDepth", { 5 } }, { "osc2Level", { 9 } },
        { "oscDrift", { 16, 16 } },   // one DRIFT knob per card
    };
    // Comparing the whole map also fails on an unexpected extra knob or on a destination
    // registered twice.
    EXPECT_EQ (wiredKnobs(), expected);

    auto& level = *processor.apvts.getParameter ("osc2Level");
    // The level is given in its plain unit and normalised for the host. Only the second card's
    // knob may follow, which shows that each card binds the parameter of its own oscillator.
    level.setValueNotifyingHost (level.convertTo0to1 (-12.0f));
    EXPECT_NEAR (second.getVolumeKnob().getValue(), -12.0, 1.0e-4);
    EXPECT_NE (first.getVolumeKnob().getValue(), -12.0);

    // Both DRIFT knobs edit the one drift parameter.
    first.getDriftKnob().setValue (0.45, juce::sendNotificationSync);
    // No messages are pumped here: the synchronous notification writes the parameter, and the
    // other card's knob has followed by the time setValue returns.
    EXPECT_NEAR (second.getDriftKnob().getValue(), 0.45, 1.0e-4);
    EXPECT_EQ (second.getDriftKnob().getValueText(), "45%");
    EXPECT_EQ (first.getDcwKnob().getValueText(), "0%");
}

TEST_F (OscCards, EachCardTakesTheNextRadioGroupForItsOwnCells)
{
    OscCard first (processor, 1);
    OscCard second (processor, 2);

    // Only a lower bound and the step between the cards are checked, because cards built by
    // earlier tests in the same process have already used up ids.
    EXPECT_GT (first.getRadioGroupId(), 4000);
    EXPECT_EQ (second.getRadioGroupId(), first.getRadioGroupId() + 1);
    for (int i = 0; i < OscCard::numWaveCells; ++i)
    {
        EXPECT_EQ (first.getWaveCell (i).getRadioGroupId(), first.getRadioGroupId());
        EXPECT_EQ (second.getWaveCell (i).getRadioGroupId(), second.getRadioGroupId());
    }

    // Lighting a cell of one card leaves the other card's lit cell alone.
    setWave (2, 5);
    // Refreshing by hand relights the cells at once, so this test does not have to pump the
    // message queue.
    second.refreshWaveCells();
    // Switching on a button with a radio group makes JUCE switch off its siblings with the same
    // id. That is why the first card must end with cell 3 alone while cell 5 of the second stays
    // lit.
    first.getWaveCell (3).setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (litCells (second), std::vector<int> { 5 });
    EXPECT_EQ (litCells (first), std::vector<int> { 3 });
}

// Run alone in its own process (its own CTest entry): only there is it the first card built.
TEST_F (OscCards, DISABLED_FirstCardsOfTheProgramTakeGroups4001And4002)
{
    // Construction order decides the ids, so the first card must be built before the second. The
    // DISABLED_ prefix keeps gtest from running this test unless disabled tests are asked for.
    OscCard first (processor, 1);
    OscCard second (processor, 2);
    EXPECT_EQ (first.getRadioGroupId(), 4001);
    EXPECT_EQ (second.getRadioGroupId(), 4002);
}

TEST_F (OscCards, CellClickWritesItsWaveInOneGestureAndTheLitCellFollows)
{
    OscCard card (processor, 1);
    HostGestureLog log (wave (1));

    // pwm, reachable only from presets, states and the host, has no cell.
    setWave (1, 8);
    // Starting with no lit cell means the click below has to change both the parameter and the
    // cells. The log already holds the write of wave 8 and is cleared afterwards.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return litCells (card).empty(); }));

    log.clear();
    // triggerClick only posts the click, so the parameter changes once messages are pumped.
    card.getWaveCell (3).triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return wave (1).getIndex() == 3; }));
    EXPECT_EQ (log.kinds(), "bve");
    EXPECT_EQ (litCells (card), std::vector<int> { 3 });

    // The lit cell again: nothing written, no gesture.
    log.clear();
    // Calls the card directly instead of clicking, so the result can be checked at once: wave 3 is
    // already current and the call must return without touching the parameter.
    card.selectWave (3);
    EXPECT_TRUE (log.events().empty());

    // The last cell carries wave 7, never pwm.
    card.selectWave (7);
    EXPECT_EQ (wave (1).getIndex(), 7);
    EXPECT_EQ (log.kinds(), "bve");
}

TEST_F (OscCards, AutomationRelightsTheCellsOnTheMessageThreadOnly)
{
    OscCard card (processor, 2);
    // A new card shows the current parameter value without any pumping.
    EXPECT_EQ (litCells (card), std::vector<int> { 0 });

    // The write comes from a plain thread, as host automation may. Joining it makes sure the write
    // is finished, while the queued refresh still cannot run because this thread has not
    // dispatched messages yet.
    std::thread automation ([this] { setWave (2, 6); });
    automation.join();

    EXPECT_EQ (litCells (card), std::vector<int> { 0 }) << "no control is touched off the message thread";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return litCells (card) == std::vector<int> { 6 }; }));
}

TEST_F (OscCards, CardGoneBeforeItsQueuedRefreshIsSafe)
{
    // Held by pointer so that the card can be destroyed between the parameter change and the
    // delivery of its refresh.
    auto card = std::make_unique<OscCard> (processor, 1);
    setWave (1, 2);
    card.reset();
    // Delivers whatever the change queued. A callback that still reached for the destroyed card
    // would fail here.
    zelvane::test::pumpMessagesFor (30);
    EXPECT_EQ (wave (1).getIndex(), 2);
}

//==================================================================================================
TEST (WaveCell, IconsFitTheCellWithTwoPixelMargins)
{
    const auto transform = WaveCell::iconTransform (WaveCell::size, WaveCell::size);

    // Nine waves have an icon although the card has only eight cells, so pwm at index 8 is checked
    // too.
    for (int waveIndex = 0; waveIndex < 9; ++waveIndex)
    {
        const auto box = WaveCell::iconPath (waveIndex).getBounds();
        EXPECT_GE (box.getX(), 0.0f) << waveIndex;
        EXPECT_LE (box.getRight(), WaveCell::iconWidth) << waveIndex;
        // The small tolerance absorbs float rounding on paths that touch the 0.5 and 8.5 limits.
        EXPECT_GE (box.getY(), 0.5f - 1.0e-4f) << waveIndex;
        EXPECT_LE (box.getBottom(), 8.5f + 1.0e-4f) << waveIndex;

        // Every icon spans the box's full width, x 2 to 42 in a 44 px cell.
        const auto drawn = WaveCell::iconPath (waveIndex).getBoundsTransformed (transform);
        EXPECT_NEAR (drawn.getX(), 2.0f, 1.0e-3f) << waveIndex;
        EXPECT_NEAR (drawn.getRight(), 42.0f, 1.0e-3f) << waveIndex;
    }

    // Indexes without an icon of their own draw the saw.
    for (int other : { -1, 9, 100 })
        EXPECT_EQ (&WaveCell::iconPath (other), &WaveCell::iconPath (0)) << other;

    // A cell too small for any margin still gets a finite transform.
    const auto tiny = WaveCell::iconTransform (0, 0);
    // mat02 and mat12 are the translation terms of the transform, checked here for a cell of zero
    // size.
    EXPECT_TRUE (std::isfinite (tiny.mat02) && std::isfinite (tiny.mat12));
}

TEST (WaveCell, NamedAndDescribedByItsWaveAndNotLitByItsOwnClick)
{
    WaveCell cell (5);
    EXPECT_EQ (cell.getTooltip(), WaveCell::describeWave (5));
    EXPECT_EQ (cell.getTitle(), "Resonant saw");
    EXPECT_TRUE (WaveCell::describeWave (9).isEmpty());
    EXPECT_TRUE (WaveCell::describeWave (-1).isEmpty());

    // The cell stands alone, without a card. Its click must not toggle it, because the lit state
    // follows the parameter and is set by the card.
    cell.triggerClick();
    zelvane::test::pumpMessagesFor (20);
    EXPECT_FALSE (cell.getToggleState());
}

TEST_F (OscCards, SnapshotsOfBothCards)
{
    // Declared before the cards, so it is destroyed after them, as JUCE components keep only a
    // reference to their look and feel.
    zelvane::ui::LookAndFeel lookAndFeel;
    OscCard first (processor, 1);
    OscCard second (processor, 2);
    first.setLookAndFeel (&lookAndFeel);
    second.setLookAndFeel (&lookAndFeel);

    setWave (2, 5);
    auto& depth = *processor.apvts.getParameter ("osc2DcwDepth");
    // Already a normalised value, so no conversion is needed here.
    depth.setValueNotifyingHost (0.7f);
    // The sheet draws the card as it stands, so the queued refresh has to land first, or the image
    // would show the old lit cell.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return litCells (second) == std::vector<int> { 5 }; }));
    second.getDcwDisplay().refreshCurves();
    // Forces a hovered and a disabled cell next to the lit one, so a single image covers all these
    // looks.
    second.getWaveCell (2).setState (juce::Button::buttonOver);
    second.getWaveCell (7).setEnabled (false);

    {
        zelvane::test::SnapshotSheet sheet (2.0f);
        sheet.add (first);
        EXPECT_TRUE (sheet.write ("osc-card-1-default").existsAsFile());
    }
    {
        zelvane::test::SnapshotSheet sheet (2.0f);
        sheet.add (second);
        EXPECT_TRUE (sheet.write ("osc-card-2-ressaw").existsAsFile());
    }

    // Detached before the locals go out of scope, so no card still refers to the look and feel
    // when it is destroyed.
    first.setLookAndFeel (nullptr);
    second.setLookAndFeel (nullptr);
}
