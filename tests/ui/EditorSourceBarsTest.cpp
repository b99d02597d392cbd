#include "ui/Editor.h"

#include "dsp/ModulationTypes.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Palette.h"
#include "ui/SingleCanvasView.h"
#include "ui/widgets/ModulationAssignment.h"
#include "support/MessagePump.h"
#include "support/Snapshot.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
namespace dsp = zelvane::dsp;
namespace palette = zelvane::ui::palette;
using zelvane::ui::Editor;
using zelvane::ui::widgets::KnobWidget;
using zelvane::ui::widgets::ValueChip;

juce::DragAndDropTarget::SourceDetails dragOf (const juce::String& sourceId)
{
    return { sourceId, nullptr, {} };
}

/** The colour painted where a chip's source bar runs along its bottom edge, at a fraction of its
    width. */
juce::Colour barColourOf (ValueChip& chip, float fraction = 0.5f)
{
    const auto image = chip.createComponentSnapshot (chip.getLocalBounds());
    return image.getPixelAt (juce::roundToInt ((float) (chip.getWidth() - 1) * fraction), chip.getHeight() - 1);
}

/** A real processor with its editor, as the host shows it: the header's MASTER chip and the
    filter's CUTOFF knob are the two kinds of modulation display. */
struct EditorSourceBars : ::testing::Test
{
    ZelvaneAudioProcessor processor;
    std::unique_ptr<Editor> editor = std::make_unique<Editor> (processor);

    ValueChip& master() { return editor->getHeader().masterChip; }

    KnobWidget& cutoff()
    {
        auto& canvas = dynamic_cast<zelvane::ui::views::SingleCanvasView&> (editor->getCanvas());
        return *canvas.filterPanel->getCutoffKnob();
    }

    /** What the message loop does between two user actions: queued parameter changes arrive,
        and the editor's refresh runs once. */
    void settle()
    {
        zelvane::test::pumpMessagesFor (60);
        editor->timerCallback();
    }

    void clearSlotOnMatrixPage (int slot)
    {
        editor->showPage (Editor::matrixPage);
        editor->getMatrixPage().getRow (slot - 1).getClearButton().triggerClick();
        settle();
        editor->showPage (Editor::mainPage);
    }

    void restartEditor()
    {
        editor = nullptr;
        editor = std::make_unique<Editor> (processor);
        settle();
    }

    void expectRoutes (bool toMaster, bool toCutoff)
    {
        if (toMaster)
            EXPECT_EQ (barColourOf (master()), palette::sourceLfo);
        else
            EXPECT_NE (barColourOf (master()), palette::sourceLfo);

        EXPECT_EQ (cutoff().getHasRouting(), toCutoff);
    }
};
} // namespace

TEST_F (EditorSourceBars, FollowTheRoutesThroughClearLoadsAndRestart)
{
    // The LFO chip dropped on MASTER (slot 2, output) and on CUTOFF (slot 3).
    master().itemDropped (dragOf ("lfo1"));
    cutoff().itemDropped (dragOf ("lfo1"));
    settle();
    ASSERT_EQ (zelvane::ui::matrix::findSlotForDestination (processor, dsp::destOutput), 2);
    ASSERT_EQ (zelvane::ui::matrix::findSlotForDestination (processor, dsp::destCutoff), 3);
    {
        SCOPED_TRACE ("dropped");
        expectRoutes (true, true);
    }

    juce::MemoryBlock routedState;
    processor.getStateInformation (routedState);
    zelvane::test::TemporaryFolder folder;
    const auto routedPreset = folder / "routed.xml";
    ASSERT_TRUE (processor.getStateXml()->writeTo (routedPreset));

    clearSlotOnMatrixPage (2);
    clearSlotOnMatrixPage (3);
    {
        SCOPED_TRACE ("cleared on the matrix page");
        expectRoutes (false, false);
    }

    processor.setStateInformation (routedState.getData(), (int) routedState.getSize());
    settle();
    {
        SCOPED_TRACE ("state loaded");
        expectRoutes (true, true);
    }

    // The first factory preset routes only velocity to the amp.
    ASSERT_TRUE (editor->getPresetActions().loadFactoryPresetAt (1).wasOk());
    settle();
    {
        SCOPED_TRACE ("factory preset loaded");
        expectRoutes (false, false);
    }

    ASSERT_TRUE (editor->getPresetActions().loadPresetFile (routedPreset).wasOk());
    settle();
    {
        SCOPED_TRACE ("user preset loaded");
        expectRoutes (true, true);
    }

    // Quit and start again: a new editor on a processor whose state holds the routes.
    restartEditor();
    {
        SCOPED_TRACE ("restarted");
        expectRoutes (true, true);
    }

    clearSlotOnMatrixPage (2);
    restartEditor();
    {
        SCOPED_TRACE ("restarted after a clear");
        expectRoutes (false, true);
    }
}

TEST_F (EditorSourceBars, ChipShowsEveryRouteToItsDestinationInSlotOrder)
{
    namespace matrix = zelvane::ui::matrix;
    auto& tree = processor.apvts;

    // Two slots on the output: the bar's halves take the two sources' colours.
    matrix::assignSource (tree, dsp::sourceLfo1, dsp::destOutput);
    matrix::setChoiceIndex (tree, "mod3Source", dsp::sourceKey);
    matrix::setChoiceIndex (tree, "mod3Dest", dsp::destOutput);
    settle();
    EXPECT_EQ (barColourOf (master(), 0.25f), palette::sourceLfo);
    EXPECT_EQ (barColourOf (master(), 0.75f), palette::sourceKey);
    zelvane::test::writeSnapshot (master(), "master-chip-two-routes");

    // The slot's source changed on the matrix page: the bar takes the new colour.
    matrix::setChoiceIndex (tree, "mod2Source", dsp::sourceVelocity);
    settle();
    EXPECT_EQ (barColourOf (master(), 0.25f), palette::sourceVelocity);

    // A slot moved to another destination leaves the bar; a source of 0 is no route.
    matrix::setChoiceIndex (tree, "mod2Dest", dsp::destDrive);
    matrix::setChoiceIndex (tree, "mod3Source", dsp::sourceOff);
    settle();
    EXPECT_NE (barColourOf (master(), 0.25f), palette::sourceVelocity);
    EXPECT_NE (barColourOf (master(), 0.75f), palette::sourceKey);

    // The glide chip is no destination and never shows a bar.
    editor->getHeader().glideChip.itemDropped (dragOf ("key"));
    settle();
    EXPECT_NE (barColourOf (editor->getHeader().glideChip), palette::sourceKey);
}
