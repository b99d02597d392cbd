/*
 * Runs the canvas of sound panels against a real processor. The tests drive it by calling its
 * controls, by sending mouse events to a desktop window that holds it, and by loading state or
 * changing parameters behind its back. Results are read from the processor's parameters, a log of
 * host gestures, the panels themselves and the knob registry, which is filtered by processor.
 * Panels take up parameter changes through posted messages, so the tests pump the message loop
 * before they look at such effects.
 */
#include "ui/SingleCanvasView.h"

#include "dsp/ModulationTypes.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/Palette.h"
#include "ui/widgets/MatrixSlideOut.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/RoutingRow.h"

#include "support/HostGestureLog.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/SnapshotSheet.h"
#include "support/WiredKnobs.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <thread>

namespace
{
namespace dsp = zelvane::dsp;
namespace matrix = zelvane::ui::matrix;
namespace palette = zelvane::ui::palette;
using zelvane::ui::views::SingleCanvasView;

// GoogleTest builds a new fixture for each test, so one test's edits never reach the next. The
// processor is a fixture member and the canvases are locals of the test bodies, so a canvas is
// gone before the processor it refers to.
struct Canvas : ::testing::Test
{
    ZelvaneAudioProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    // Copies the processor's list into the vector a HostGestureLog takes. The pointers stay owned
    // by the processor.
    std::vector<juce::AudioProcessorParameter*> allParameters()
    {
        std::vector<juce::AudioProcessorParameter*> all;
        for (auto* p : processor.getParameters())
            all.push_back (p);
        return all;
    }
};

// The table the layout must match, with 12 px gutters between panels. Upper row: 0 + 420 + 12 =
// 432, + 96 + 12 = 540, + 420 + 12 = 972, + 96 + 12 = 1080, and the last panel ends at 1284. The
// lower row starts at 420 + 12 = 432 and ends at 636.
std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> expectedPanelBounds (const SingleCanvasView& canvas)
{
    return {
        { canvas.osc1Card.get(),    { 0, 0, 420, 420 } },
        { canvas.detuneBar.get(),   { 432, 0, 96, 420 } },
        { canvas.osc2Card.get(),    { 540, 0, 420, 420 } },
        { canvas.subStrip.get(),    { 972, 0, 96, 420 } },
        { canvas.noiseStrip.get(),  { 1080, 0, 204, 420 } },
        { canvas.filterPanel.get(), { 0, 432, 636, 204 } },
        { canvas.driveCard.get(),   { 648, 432, 204, 204 } },
        { canvas.lfoCard.get(),     { 864, 432, 420, 204 } },
    };
}

/** A window that is the drag container for the canvas, as the editor is, put on the desktop so
    that mouse events take the platform's road. */
struct CanvasWindow : juce::Component, juce::DragAndDropContainer
{
    // The canvas fills the window from its origin, so canvas and window coordinates are the same.
    // The constructor returns only after pumping messages, so that the first send() meets a window
    // already placed.
    explicit CanvasWindow (ZelvaneAudioProcessor& processor) : canvas (processor)
    {
        addAndMakeVisible (canvas);
        setBounds (0, 0, SingleCanvasView::width, SingleCanvasView::height);
        canvas.setBounds (getLocalBounds());
        // Done before the window appears: a real pointer resting over it could add mouse events of
        // its own to those the test sends.
        zelvane::test::parkSystemPointerOffTestWindows();
        addToDesktop (0);
        setVisible (true);
        // The window system maps and places the window asynchronously; drops are found by
        // screen position, so wait until it is on screen where it was put.
        zelvane::test::pumpMessagesUntil ([this] { return isShowing() && getScreenPosition() == juce::Point<int>(); });
        // Being shown at the right place does not mean the queue is empty. This lets late window
        // events pass before the first press.
        zelvane::test::pumpMessagesFor (100);
    }

    ~CanvasWindow() override
    {
        // A gesture cut short by a failed assertion must not leave the button held for the tests
        // that follow in this process.
        if (buttonHeld)
            send (lastSent, false);

        // Must follow the release above: send() goes through getPeer(), which is null once the
        // window has left the desktop.
        removeFromDesktop();
    }

    // Hands one mouse event to the window's peer, in window coordinates. Nothing here says press,
    // drag or release: JUCE works that out by comparing the button with the previous event, so a
    // gesture must be sent in order. The window must be on the desktop.
    void send (juce::Point<int> position, bool buttonDown)
    {
        const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        // Noted before the event goes out, so the destructor knows whether a release is still
        // owed, and where.
        buttonHeld = buttonDown;
        lastSent = position;
        getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::Time::currentTimeMillis());
        // Lets whatever the event posted or started run before the next event arrives.
        zelvane::test::pumpMessagesFor (15);
    }

    bool isUnderSystemPointer() const
    {
        return getScreenBounds().contains (juce::Desktop::getMousePosition());
    }

    // getLocalPoint() climbs through the parents, so a knob nested deep in a panel works as well
    // as a direct child.
    juce::Point<int> centreOf (const juce::Component& child) const
    {
        return getLocalPoint (&child, child.getLocalBounds().getCentre());
    }

    // Destroyed after the destructor's body has run, so it is still there to receive a late
    // release.
    SingleCanvasView canvas;

private:
    bool buttonHeld = false;
    juce::Point<int> lastSent;
};
} // namespace

//==================================================================================================
TEST_F (Canvas, PanelsSitOnTheGridAndATooSmallCanvasMovesNothing)
{
    SingleCanvasView canvas (processor);
    // No size was set: the constructor alone must give the full size, which is where the last
    // panels end, 1080 + 204 wide and 432 + 204 high.
    EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, 1284, 636));

    for (const auto& [panel, bounds] : expectedPanelBounds (canvas))
    {
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getBounds(), bounds);
        EXPECT_TRUE (panel->isVisible());
        EXPECT_EQ (panel->getParentComponent(), &canvas);
    }

    // Children in the order they were added: oscillator 1 first, the LFO card last.
    EXPECT_EQ (canvas.getChildComponent (0), canvas.osc1Card.get());
    // Child order is not grid order: the detune bar stands second from the left but has index 2.
    EXPECT_EQ (canvas.getChildComponent (2), canvas.detuneBar.get());
    EXPECT_EQ (canvas.getChildComponent (7), canvas.lfoCard.get());

    // Too narrow, too short, then empty. Each size differs from the one before, so the canvas is
    // laid out anew each time, yet the panels must keep their full-size bounds.
    for (auto [w, h] : { std::pair { 7, 636 }, std::pair { 1284, 7 }, std::pair { 0, 0 } })
    {
        canvas.setSize (w, h);
        for (const auto& [panel, bounds] : expectedPanelBounds (canvas))
            EXPECT_EQ (panel->getBounds(), bounds) << w << " x " << h;
    }
}

TEST_F (Canvas, RegistryHoldsTheTwelveWiredKnobsWhileTheCanvasLives)
{
    auto canvas = std::make_unique<SingleCanvasView> (processor);
    EXPECT_EQ (zelvane::test::countWiredKnobsOf (&processor), 12);

    // Entries are picked by processor because the registry is shared, and those whose knob is null
    // are passed over.
    std::vector<int> destinations;
    for (const auto& entry : matrix::knobRegistry())
        if (entry.processor == &processor && entry.knob != nullptr)
            destinations.push_back (entry.destination);
    std::sort (destinations.begin(), destinations.end());

    // destDrift stands here twice because two knobs serve it: twelve knobs, eleven destinations.
    // Sorted vectors keep that duplicate, where a set would lose it, and make registration order
    // irrelevant.
    const std::vector<int> expected { dsp::destCutoff, dsp::destDrive, dsp::destOsc1Dcw, dsp::destOsc2Dcw,
                                      dsp::destOsc1Level, dsp::destOsc2Level, dsp::destResonance, dsp::destFilterEnv,
                                      dsp::destDrift, dsp::destDrift, dsp::destLfo1Rate, dsp::destLfo1Depth };
    auto sorted = expected;
    std::sort (sorted.begin(), sorted.end());
    EXPECT_EQ (destinations, sorted);

    canvas.reset();
    // Destroying the canvas must take its knobs out of the registry, or the entries would outlive
    // them.
    EXPECT_EQ (zelvane::test::countWiredKnobsOf (&processor), 0);
}

TEST_F (Canvas, GuttersShowTheBackgroundAndTheDefaultSoundIsSnapshot)
{
    // Declared before the canvas, so it is destroyed after it.
    zelvane::ui::LookAndFeel lookAndFeel;
    SingleCanvasView canvas (processor);
    canvas.setLookAndFeel (&lookAndFeel);
    zelvane::test::pumpMessagesFor (120);   // displays take their first values

    const auto image = canvas.createComponentSnapshot (canvas.getLocalBounds(), true, 1.0f);
    // One point in each gutter: x = 425 lies between 420 and 432, y = 426 between the two rows, x
    // = 858 between 852 and 864. At scale 1 image pixels equal canvas coordinates.
    const juce::Point<int> gutters[] { { 425, 200 }, { 534, 10 }, { 965, 410 }, { 1074, 300 },
                                       { 200, 426 }, { 1200, 426 }, { 642, 500 }, { 858, 630 } };
    for (auto p : gutters)
        EXPECT_EQ (image.getPixelAt (p.x, p.y), palette::background) << p.toString();

    // The sheet is for looking at: the test asks only that the file was written.
    zelvane::test::SnapshotSheet sheet (1.0f);
    sheet.add (canvas);
    EXPECT_TRUE (sheet.write ("main-canvas").existsAsFile());
    canvas.setLookAndFeel (nullptr);
}

TEST_F (Canvas, DraggingTheLfoChipOntoCutoffRoutesItInAFreeSlotShownOnRingAndPage)
{
    // Page and canvas share nothing here but the processor, so the row can learn of the drop only
    // through it.
    zelvane::ui::widgets::MatrixSlideOut page (processor);
    CanvasWindow window (processor);
    auto& chip = window.canvas.lfoCard->getSourceChip();
    auto* cutoff = window.canvas.filterPanel->getCutoffKnob();
    ASSERT_NE (cutoff, nullptr);

    const auto routesBefore = matrix::countActiveRoutes (processor);
    // 0 means no slot, so slots count from 1.
    ASSERT_EQ (matrix::findSlotForDestination (processor, dsp::destCutoff), 0) << "the default sound has no cutoff route";

    // Press on the chip, move off it in steps to the knob, release there.
    ASSERT_FALSE (window.isUnderSystemPointer());
    const auto from = window.centreOf (chip);
    const auto to = window.centreOf (*cutoff);
    window.send (from, true);
    // Multiplying before dividing keeps the integer steps even: 95 px at step 3 gives 285 / 10 =
    // 28, not 9 * 3 = 27. Step 10 lands exactly on the knob.
    for (int step = 1; step <= 10; ++step)
        window.send (from + (to - from) * step / 10, true);
    // Checked with the button still down: without a running drag the release would drop nothing.
    ASSERT_TRUE (window.isDragAndDropActive());
    window.send (to, false);
    ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return matrix::findSlotForDestination (processor, dsp::destCutoff) > 0; }, 1000));

    const auto slot = matrix::findSlotForDestination (processor, dsp::destCutoff);
    EXPECT_EQ (matrix::choiceIndexOf (processor.apvts, "mod" + juce::String (slot) + "Source"), dsp::sourceLfo1);
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("mod" + juce::String (slot) + "Amount")->load(), 0.35f, 1.0e-6f);
    EXPECT_EQ (matrix::countActiveRoutes (processor), routesBefore + 1);

    // The ring appears with the editor's next refresh; the page's row follows its listeners.
    matrix::refreshModulationRings (processor);
    EXPECT_TRUE (cutoff->getHasRouting());
    // Rows count from 0, slots from 1.
    auto& row = page.getRow (slot - 1);
    // Box ids are the destination plus one, since a JUCE combo box keeps id 0 for "nothing
    // selected".
    ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return row.getDestinationBox().getSelectedId() == dsp::destCutoff + 1; }, 1000));
    EXPECT_EQ (row.getSourceButton().getButtonText(), "LFO1");
    EXPECT_TRUE (row.getSourceButton().isVisible());
}

TEST_F (Canvas, EveryWriteTheUserMakesReachesTheHostInsideAGesture)
{
    SingleCanvasView canvas (processor);
    // Created after the canvas, so writes made while building it are not counted.
    zelvane::test::HostGestureLog log (allParameters());

    canvas.osc1Card->selectWave (3);
    canvas.detuneBar->getModeToggle()->selectIndex (1);   // converts the detune into Hz
    canvas.filterPanel->getModelToggle()->selectIndex (2);
    canvas.driveCard->getModeToggle()->selectIndex (2);
    canvas.lfoCard->getShapeToggle()->selectIndex (1);
    canvas.lfoCard->getSyncToggle()->selectIndex (1);

    zelvane::test::MouseDriver (canvas.filterPanel->getEnableChip()).press ({ 40.0f, 22.0f });
    zelvane::test::MouseDriver (canvas.driveCard->getEnableChip()).press ({ 30.0f, 22.0f });

    for (auto* knob : { canvas.filterPanel->getCutoffKnob(), canvas.driveCard->getAmountKnob(), canvas.lfoCard->getDepthKnob() })
    {
        zelvane::test::MouseDriver mouse (*knob);
        mouse.press ({ 26.0f, 26.0f });
        mouse.drag ({ 26.0f, 6.0f });
        mouse.release ({ 26.0f, 6.0f });
    }

    // Dropped directly, without a drag: the description "lfo1" alone names the source.
    const juce::DragAndDropTarget::SourceDetails lfoDrop { "lfo1", nullptr, {} };
    canvas.driveCard->getAmountKnob()->itemDropped (lfoDrop);

    // Twelve actions: one wave, five toggles, two chips, three knobs and one drop. It is a lower
    // bound because an action may write several parameters, as a drop does.
    EXPECT_GE (log.count ('v'), 12);
    EXPECT_TRUE (log.writesAreInsideGestures());
}

TEST_F (Canvas, AStateLoadIsShownAsLoadedAndLeavesTheSoundUnedited)
{
    // Built before the load, so its panels are listening when the values change.
    SingleCanvasView canvas (processor);

    auto state = processor.getStateXml();
    // Values that show up a write-back: both detunes are given, so converting one into the other
    // on the mode change would spoil it, and 999.6 would become 1000 if the knob stored its
    // rounded text.
    const std::map<juce::String, double> loaded { { "detuneMode", 1 }, { "osc2Detune", 30 }, { "osc2DetuneHz", 7.5 },
                                                  { "filterEnabled", 0 }, { "driveEnabled", 0 }, { "filterModel", 3 },
                                                  { "lfo1Sync", 1 }, { "osc1Wave", 8 }, { "filterCutoff", 999.6 } };
    for (auto* p : state->getChildWithTagNameIterator ("PARAM"))
        if (const auto it = loaded.find (p->getStringAttribute ("id")); it != loaded.end())
            p->setAttribute ("value", it->second);

    zelvane::test::HostGestureLog log (allParameters());
    processor.applyStateXml (*state);
    // The load itself may write, so counting starts after it.
    const auto loadWrites = log.events().size();

    // Posted refreshes, rebindings and two enable polls later, nothing was written back.
    zelvane::test::pumpMessagesFor (200);
    EXPECT_EQ (log.events().size(), loadWrites);
    EXPECT_FALSE (processor.isPresetDirty());
    for (const auto& [id, value] : loaded)
        EXPECT_NEAR (processor.apvts.getRawParameterValue (id)->load(), value, 1.0e-3) << id;

    EXPECT_FALSE (canvas.filterPanel->isSectionEnabled());
    EXPECT_FALSE (canvas.driveCard->isSectionEnabled());
    EXPECT_EQ (canvas.filterPanel->getCutoffKnob()->getValueText(), "1000 Hz");
    EXPECT_TRUE (canvas.filterPanel->getModelToggle()->getCell (3).getToggleState());
    EXPECT_EQ (canvas.detuneBar->getBoundDetuneId(), "osc2DetuneHz");
    for (int cell = 0; cell < zelvane::ui::widgets::OscCard::numWaveCells; ++cell)
        EXPECT_FALSE (canvas.osc1Card->getWaveCell (cell).getToggleState()) << "pulse width has no cell";
}

TEST_F (Canvas, GoneWithChangesStillQueuedIsSafe)
{
    auto canvas = std::make_unique<SingleCanvasView> (processor);

    // Automation and a load from other threads post refreshes to every panel.
    std::thread host ([this]
    {
        // Mirrors the normalised value, 0.2 to 0.8, so it changes unless it was exactly 0.5.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (1.0f - p->getValue());
    });
    host.join();

    // This thread has not pumped since the changes, so what they posted is still queued when the
    // canvas goes. The pump below then delivers it with the panels already destroyed.
    canvas.reset();
    zelvane::test::pumpMessagesFor (150);
    EXPECT_EQ (zelvane::test::countWiredKnobsOf (&processor), 0);
}
