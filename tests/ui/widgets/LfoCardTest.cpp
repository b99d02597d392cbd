/*
 * Checks the LFO card against a real processor's parameters: where its controls sit, which
 * modulation destinations its knobs are wired to, and how the rate text switches between hertz and
 * note divisions with the sync parameter. One test swaps in a small parameter tree with pieces
 * missing or of another type, to show which controls the card then leaves out. Parameters are
 * written through the host call, and the card's texts are read back straight afterwards.
 */
#include "ui/widgets/LfoCard.h"

#include "dsp/ModulationTypes.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/widgets/ValueText.h"

#include "support/MessagePump.h"
#include "support/ParameterTreeFixture.h"
#include "support/SnapshotSheet.h"
#include "support/WiredKnobs.h"

#include <gtest/gtest.h>

namespace
{
namespace dsp = zelvane::dsp;
using zelvane::ui::widgets::LfoCard;

// Gives each test a new processor, so parameters start at their defaults. Both helpers dereference
// the lookup and need an id that exists. setPlain takes the parameter's own units, whereas a
// direct setValueNotifyingHost takes 0 to 1.
struct LfoCardFixture : ::testing::Test
{
    ZelvaneAudioProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
    void setPlain (const char* id, float value) { parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value)); }
};
} // namespace

//==================================================================================================
TEST_F (LfoCardFixture, PlacesItsControlsAndWiresRateAndDepth)
{
    LfoCard card (processor.apvts, processor);

    // Bounds are relative to the card. The chip ends at 320 + 92 = 412 and the knobs at 108 + 96 =
    // 204, which fits the 420 by 204 size painted further down.
    const struct { juce::Component* child; juce::Rectangle<int> bounds; } expected[] {
        { &card.getSourceChip(),   { 320, 8, 92, 80 } },
        { card.getShapeToggle(),   { 116, 8, 188, 80 } },
        { &card.getPreviewStrip(), { 116, 116, 80, 80 } },
        { card.getSyncToggle(),    { 8, 152, 80, 44 } },
        { card.getRateKnob(),      { 238, 108, 52, 96 } },
        { card.getDepthKnob(),     { 346, 108, 52, 96 } },
    };
    for (const auto& e : expected)
    {
        ASSERT_NE (e.child, nullptr);
        EXPECT_EQ (e.child->getBounds(), e.bounds);
    }

    EXPECT_EQ (card.getSourceChip().getSourceId(), "lfo1");
    EXPECT_EQ (card.getSourceChip().getLabel(), "LFO");
    EXPECT_EQ (card.getShapeToggle()->getNumCells(), 4);
    EXPECT_EQ (card.getSyncToggle()->getNumCells(), 2);
    EXPECT_EQ (zelvane::test::wiredDestinationOf (card.getRateKnob()), dsp::destLfo1Rate);
    EXPECT_EQ (zelvane::test::wiredDestinationOf (card.getDepthKnob()), dsp::destLfo1Depth);
}

TEST_F (LfoCardFixture, RateReadsHertzWhenFreeAndTheDivisionWhenSynced)
{
    // Two decimals below 10 Hz and one from there on, so 9.99 and 10.0 take up the same width in
    // characters.
    const struct { double hertz; const char* text; } free[] {
        { 1.0, "1.00 Hz" }, { 0.05, "0.05 Hz" }, { 9.99, "9.99 Hz" }, { 10.0, "10.0 Hz" }, { 12.5, "12.5 Hz" },
    };
    for (const auto& c : free)
        EXPECT_EQ (LfoCard::rateText (processor.apvts, c.hertz), juce::String (c.text)) << c.hertz;

    parameter ("lfo1Sync").setValueNotifyingHost (1.0f);
    // When synced, the same hertz value picks a division by its place in the range: the low end,
    // 0.05, gives the longest and the high end, 20, the shortest.
    EXPECT_EQ (LfoCard::rateText (processor.apvts, 0.05), "1/1");
    EXPECT_EQ (LfoCard::rateText (processor.apvts, 0.0), "1/1");      // below the range: snapped to it
    EXPECT_EQ (LfoCard::rateText (processor.apvts, 20.0), "1/32");

    EXPECT_EQ (LfoCard::depthText (0.25), "25 %");
    EXPECT_EQ (LfoCard::depthText (1.0), "100 %");
}

TEST_F (LfoCardFixture, ClickingSyncChangesTheRateKnobsText)
{
    LfoCard card (processor.apvts, processor);
    setPlain ("lfo1Rate", 1.0f);
    EXPECT_EQ (card.getRateKnob()->getValueText(), "1.00 Hz");

    // The rate itself is not touched, so only the sync change can alter the text. The label is
    // looked up from the parameter's 0 to 1 value, not from its hertz.
    card.getSyncToggle()->selectIndex (1);
    EXPECT_EQ (card.getRateKnob()->getValueText(),
               juce::String (zelvane::ui::widgets::syncDivisionLabel (parameter ("lfo1Rate").getValue())));

    setPlain ("lfo1Depth", 0.25f);
    EXPECT_EQ (card.getDepthKnob()->getValueText(), "25 %");
}

TEST (LfoCardParameters, MissingDepthLeavesRateUnplacedAndPlainChoicesLeaveTogglesOut)
{
    // There is no depth and no shape here, and sync is a float instead of a choice. It defaults to
    // 1, so a card that looked only at the number would take it as on.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "lfo1Rate", 1 }, "rate",
                                                             juce::NormalisableRange<float> (0.05f, 20.0f), 1.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "lfo1Sync", 1 }, "sync",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 1.0f));
    zelvane::test::ParameterTreeProcessor odd (std::move (layout));
    ZelvaneAudioProcessor processor;

    LfoCard card (odd.apvts, processor);
    EXPECT_EQ (card.getDepthKnob(), nullptr);
    EXPECT_EQ (card.getShapeToggle(), nullptr);
    EXPECT_EQ (card.getSyncToggle(), nullptr);
    ASSERT_NE (card.getRateKnob(), nullptr);
    // Rate and depth are placed together: with no depth knob, the rate knob exists but stays at
    // the origin.
    EXPECT_EQ (card.getRateKnob()->getPosition(), juce::Point<int> (0, 0));
    // A sync switch that is not a choice never selects divisions.
    EXPECT_EQ (LfoCard::rateText (odd.apvts, 1.0), "1.00 Hz");
    // Painting must cope with the controls that are null.
    EXPECT_TRUE (zelvane::test::paintsAtSize (card, 420, 204));
}

TEST_F (LfoCardFixture, Snapshots)
{
    zelvane::ui::LookAndFeel lookAndFeel;
    zelvane::test::SnapshotSheet sheet (2.0f);

    LfoCard card (processor.apvts, processor);
    card.setLookAndFeel (&lookAndFeel);
    setPlain ("lfo1Depth", 0.25f);
    sheet.add (card);

    parameter ("lfo1Sync").setValueNotifyingHost (1.0f);
    // In 0 to 1 terms, 1 selects the last choice, so the second picture shows the fourth shape
    // with sync on.
    parameter ("lfo1Shape").setValueNotifyingHost (1.0f);
    // Lets updates still waiting in the message loop reach the card before it is drawn.
    zelvane::test::pumpMessagesFor (50);
    sheet.add (card);

    EXPECT_TRUE (sheet.write ("lfo-card").existsAsFile());
    card.setLookAndFeel (nullptr);
}
