/*
 * Checks the drive card through its accessors and its painted pixels: the geometry of the row
 * shared by mode toggle and enable chip, the amount text, and the dimming that follows the
 * driveEnabled parameter. Each fixture test gets a new processor, builds a card on its parameter
 * tree and changes parameters through normalised values. The card takes up a change either when
 * the test calls refreshEnabledState() or when pumped messages let it notice by itself, and both
 * paths are covered. The last test writes pictures for viewing and compares none of them.
 */
#include "ui/widgets/DriveCard.h"

#include "dsp/ModulationTypes.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/Palette.h"

#include "support/MessagePump.h"
#include "support/SnapshotSheet.h"
#include "support/WiredKnobs.h"

#include <gtest/gtest.h>

namespace
{
namespace dsp = zelvane::dsp;
namespace palette = zelvane::ui::palette;
using zelvane::ui::widgets::DriveCard;

struct DriveCardFixture : ::testing::Test
{
    ZelvaneAudioProcessor processor;

    // The ID must be one the processor declares, as getParameter returns null for others.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
};

juce::Image snapshotOf (juce::Component& component)
{
    // A scale of 1 makes image pixels coincide with component coordinates, which the pixel probes
    // below depend on.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** True when the colours differ by at most the tolerance in every channel. */
bool closeTo (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

//==================================================================================================
TEST_F (DriveCardFixture, ChipRightAlignedAtTheRowEndAndToggleTakesTheRest)
{
    DriveCard card (processor.apvts, processor);
    auto& chip = card.getEnableChip();
    const auto w = juce::jmax (52, chip.getPreferredWidth());
    ASSERT_LE (w, 188);

    // The row starts at x = 8, is 188 wide and ends at 196. A chip of width 52 sits at 144, and
    // the toggle gets 188 - 52 - 4 = 132, ending at 140 with a gap of 4.
    EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (196 - w, 44, w, 44));
    ASSERT_NE (card.getModeToggle(), nullptr);
    EXPECT_EQ (card.getModeToggle()->getBounds(), juce::Rectangle<int> (8, 44, 188 - w - 4, 44));
    EXPECT_EQ (card.getModeToggle()->getNumCells(), 3);
    EXPECT_EQ (card.getAmountKnob()->getBounds().getCentreX(), 102);
    EXPECT_EQ (card.getAmountKnob()->getBottom(), 204);
    EXPECT_EQ (zelvane::test::wiredDestinationOf (card.getAmountKnob()), dsp::destDrive);

    // "OFF" is wider than "ON": the chip keeps to its text when the section is switched off.
    parameter ("driveEnabled").setValueNotifyingHost (0.0f);
    card.refreshEnabledState();
    const auto offWidth = juce::jmax (52, chip.getPreferredWidth());
    EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (196 - offWidth, 44, offWidth, 44));
}

TEST_F (DriveCardFixture, ChipWiderThanTheRowIsCentredOnItAndTheToggleGetsNoWidth)
{
    DriveCard card (processor.apvts, processor);
    auto& chip = card.getEnableChip();

    chip.setFormatter ([] (double) { return juce::String ("A SWITCH TEXT FAR TOO LONG FOR ITS ROW"); });
    card.resized();

    const auto w = chip.getPreferredWidth();
    ASSERT_GT (w, 188);
    // With w = 201, (188 - 201) / 2 gives -6, so the chip starts at 2 and sticks out at both ends
    // of the row.
    EXPECT_EQ (chip.getX(), 8 + (188 - w) / 2);   // the halving truncates towards zero
    EXPECT_EQ (chip.getWidth(), w);
    EXPECT_EQ (card.getModeToggle()->getWidth(), 0);
}

TEST (DriveCardTexts, AmountInDecibelsWithOneDecimal)
{
    // Rounds to the nearest tenth, so 23.96 carries over to 24.0.
    EXPECT_EQ (DriveCard::amountText (6.0), "6.0 dB");
    EXPECT_EQ (DriveCard::amountText (0.04), "0.0 dB");
    EXPECT_EQ (DriveCard::amountText (23.96), "24.0 dB");
}

TEST_F (DriveCardFixture, OffWhenBuiltIsDimmedWithAFadedBarFromTheFirstPaint)
{
    const auto barColourAt = [] (DriveCard& card) { return snapshotOf (card).getPixelAt (3, 100); };

    DriveCard bright (processor.apvts, processor);
    const auto onBar = barColourAt (bright);

    parameter ("driveEnabled").setValueNotifyingHost (0.0f);
    // Built after the parameter went off and probed without a refresh or pumping, so the
    // constructor itself has to read the state.
    DriveCard dim (processor.apvts, processor);

    EXPECT_FALSE (dim.isSectionEnabled());
    EXPECT_FLOAT_EQ (dim.getModeToggle()->getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ (dim.getAmountKnob()->getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ (dim.getEnableChip().getAlpha(), 1.0f);

    // The bar's pixel is orange laid over the panel fill at 95 % on, 35 % off.
    const auto fill = snapshotOf (dim).getPixelAt (10, 100);
    // The weights are the opacities as 8-bit alpha: 0.95 * 255 = 242.25 becomes 242, and 0.35 *
    // 255 = 89.25 becomes 89.
    EXPECT_TRUE (closeTo (onBar, fill.interpolatedWith (palette::orange, 242.0f / 255.0f))) << onBar.toDisplayString (true);
    EXPECT_TRUE (closeTo (barColourAt (dim), fill.interpolatedWith (palette::orange, 89.0f / 255.0f)))
        << barColourAt (dim).toDisplayString (true);

    // A host switching it back on is seen within a poll.
    parameter ("driveEnabled").setValueNotifyingHost (1.0f);
    ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return dim.isSectionEnabled(); }, 1000));
    EXPECT_FLOAT_EQ (dim.getAmountKnob()->getAlpha(), 1.0f);
}

TEST_F (DriveCardFixture, Snapshots)
{
    zelvane::ui::LookAndFeel lookAndFeel;
    zelvane::test::SnapshotSheet sheet (2.0f);

    DriveCard card (processor.apvts, processor);
    card.setLookAndFeel (&lookAndFeel);
    parameter ("drive").setValueNotifyingHost (parameter ("drive").convertTo0to1 (6.0f));
    sheet.add (card);

    parameter ("driveEnabled").setValueNotifyingHost (0.0f);
    card.refreshEnabledState();
    sheet.add (card);

    EXPECT_TRUE (sheet.write ("drive-card").existsAsFile());
    // The card does not own the look and feel, so it is detached before both go out of scope.
    card.setLookAndFeel (nullptr);
}
