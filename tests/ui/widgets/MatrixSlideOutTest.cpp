/*
 * Tests the modulation matrix page against real processors. Changes go two ways: a control on a
 * row writes slot parameters, which a gesture log records as b, v and e, and a parameter write
 * from elsewhere queues a refresh that reaches the row once messages are pumped. That is why the
 * cases write, settle and then look at the row. The log is attached after the setup writes, so it
 * starts empty. The hover case puts a page on the desktop and feeds it mouse moves to see which
 * knobs flash. Slots are numbered from 1 in the helpers, while the page's own calls count rows
 * from 0.
 */
#include "ui/widgets/MatrixSlideOut.h"

#include "dsp/ModulationTypes.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/Palette.h"
#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/ModulationWiring.h"

#include "support/HostGestureLog.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>
#include <thread>

namespace zelvane::ui::widgets
{
/** Reaches the source menu as the source button builds it, and the handling of a chosen item,
    without opening a menu window. */
struct MatrixSlideOutTestAccess
{
    static juce::PopupMenu sourceMenu (MatrixSlideOut& page, int i) { return page.createSourceMenu (i); }
    // Item ids are the source index plus 1, because JUCE reports 0 for a menu that was dismissed.
    static void chooseSource (MatrixSlideOut& page, int i, int itemId) { page.handleSourceMenuResult (i, itemId); }
};
} // namespace zelvane::ui::widgets

namespace
{
namespace matrix = zelvane::ui::matrix;
namespace dsp = zelvane::dsp;
namespace palette = zelvane::ui::palette;
using zelvane::test::HostGestureLog;
using zelvane::test::MouseDriver;
using zelvane::test::pumpMessagesFor;
using zelvane::test::pumpMessagesUntil;
using zelvane::ui::widgets::KnobWidget;
using zelvane::ui::widgets::MatrixSlideOut;
using zelvane::ui::widgets::MatrixSlideOutTestAccess;
using zelvane::ui::widgets::RoutingRow;

juce::String slotId (int n, const char* suffix) { return "mod" + juce::String (n) + suffix; }
// The curve lives under another prefix than the rest of its slot: mod2Source, but matrix2Curve.
juce::String curveId (int n) { return "matrix" + juce::String (n) + "Curve"; }

/** Sets a slot the way a host would (each write a gesture), leaving the page's refresh queued. */
void setSlot (ZelvaneAudioProcessor& processor, int n, int source, int destination, float amount)
{
    matrix::setChoiceIndex (processor, slotId (n, "Source"), source);
    matrix::setChoiceIndex (processor, slotId (n, "Dest"), destination);
    matrix::setParameterValue (processor, slotId (n, "Amount"), amount);
}

std::vector<juce::AudioProcessorParameter*> slotParameters (ZelvaneAudioProcessor& processor)
{
    // Sixteen parameters, the curves included, so a write to a wrong slot or a wrong field shows
    // up in the log as well.
    std::vector<juce::AudioProcessorParameter*> parameters;
    for (int n = 1; n <= 4; ++n)
    {
        for (const char* suffix : { "Source", "Dest", "Amount" })
            parameters.push_back (processor.apvts.getParameter (slotId (n, suffix)));
        parameters.push_back (processor.apvts.getParameter (curveId (n)));
    }
    return parameters;
}

/** Button clicks are delivered as posted messages: click and let them run. */
void click (juce::Button& button)
{
    button.triggerClick();
    pumpMessagesFor (20);
}

/** A page for a processor, in the editor's look, with every posted refresh run. */
struct PageFixture : ::testing::Test
{
    ZelvaneAudioProcessor processor;
    zelvane::ui::LookAndFeel look;
    // Declared after the processor it is built on, so it is destroyed before it. The pointer lets
    // a test destroy the page early.
    std::unique_ptr<MatrixSlideOut> page = std::make_unique<MatrixSlideOut> (processor);

    PageFixture() { page->setLookAndFeel (&look); }

    ~PageFixture() override
    {
        // The page is null when a test has destroyed it already; that test has to detach the look
        // itself.
        if (page != nullptr)
            page->setLookAndFeel (nullptr);
    }

    RoutingRow& row (int n) const { return page->getRow (n - 1); }
    int source (int n) { return matrix::choiceIndexOf (processor.apvts, slotId (n, "Source")); }
    int destination (int n) { return matrix::choiceIndexOf (processor.apvts, slotId (n, "Dest")); }
    int curve (int n) { return matrix::choiceIndexOf (processor.apvts, curveId (n)); }
    float amount (int n) { return processor.apvts.getRawParameterValue (slotId (n, "Amount"))->load(); }

    void settle() { pumpMessagesFor (30); }
};

// What a row should show. The bar's text is compared even when the bar is hidden, the source text
// only when the row has a source, and EXP is expected to be the opposite of linLit.
struct RowLook
{
    bool empty;
    const char* sourceText;
    const char* destinationText;
    const char* barText;
    bool linLit;
};

void expectRow (RoutingRow& row, const RowLook& expected)
{
    SCOPED_TRACE ("row " + std::to_string (row.getSlotNumber()));
    EXPECT_EQ (row.isEmpty(), expected.empty);
    EXPECT_EQ (row.getSourceButton().isVisible(), ! expected.empty);
    EXPECT_EQ (row.getAmountBar().isVisible(), ! expected.empty);
    if (! expected.empty)
    {
        EXPECT_EQ (row.getSourceButton().getButtonText(), expected.sourceText);
    }
    EXPECT_EQ (row.getDestinationBox().getText(), expected.destinationText);
    if (expected.empty)
    {
        EXPECT_EQ (row.getDestinationBox().getSelectedId(), 0);
    }
    EXPECT_EQ (zelvane::ui::widgets::BipolarBar::formatAmount (row.getAmountBar().getValue()), expected.barText);
    EXPECT_EQ (row.getLinCell().getToggleState(), expected.linLit);
    EXPECT_EQ (row.getExpCell().getToggleState(), ! expected.linLit);
}

/** Whether the row paints its activity dot (blue in the middle of the dot column). */
bool showsDot (RoutingRow& row)
{
    const auto image = row.createComponentSnapshot (row.getLocalBounds(), false);
    // The sample point is x 62, halfway down the row. Blue and red may each differ from the
    // palette's blue by up to 19.
    const auto pixel = image.getPixelAt (12 + 44 + 6, row.getHeight() / 2);
    return std::abs ((int) pixel.getBlue() - (int) palette::blue.getBlue()) < 20
        && std::abs ((int) pixel.getRed() - (int) palette::blue.getRed()) < 20;
}
} // namespace

//==================================================================================================
TEST_F (PageFixture, RowsReflectTheDefaultPatch)
{
    expectRow (row (1), { false, "VEL", "amp", "+50 %", true });
    EXPECT_TRUE (showsDot (row (1)));

    for (int n = 2; n <= 4; ++n)
    {
        expectRow (row (n), { true, "", "--", "0 %", true });
        EXPECT_FALSE (showsDot (row (n)));
        EXPECT_EQ (row (n).getSlotNumber(), n);
    }

    // The box lists every destination in the choice order, item id = index + 1.
    auto& box = row (1).getDestinationBox();
    ASSERT_EQ (box.getNumItems(), dsp::numModDestinations);
    EXPECT_EQ (box.getItemText (0), "off");
    EXPECT_EQ (box.getItemText (dsp::destCutoff), "cutoff");
    EXPECT_EQ (box.getItemId (dsp::destOsc2PulseWidth), dsp::destOsc2PulseWidth + 1);
}

TEST_F (PageFixture, LayoutPlacesRowsAndTheirControls)
{
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 1284, 460));
    EXPECT_EQ (page->getCloseButton().getBounds(), juce::Rectangle<int> (1224, 16, 44, 44));
    EXPECT_EQ (page->getTitleLabel().getBounds(), juce::Rectangle<int> (16, 16, 1208, 44));
    EXPECT_EQ (page->getTitleLabel().getText(), "MODULATION MATRIX");

    int closes = 0;
    page->onClose = [&closes] { ++closes; };
    click (page->getCloseButton());
    EXPECT_EQ (closes, 1);
    // Rows are 88 high with 8 between them, so their tops fall at 68, 164, 260 and 356, and the
    // last one ends at 444, 16 above the page's bottom.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (page->getRow (i).getBounds(), juce::Rectangle<int> (16, 68 + 96 * i, 1252, 88)) << i;

    auto& r = row (1);
    // Columns are 8 apart: 68 + 132 + 8 = 208, 208 + 132 + 8 = 348, 348 + 272 + 8 = 628. LIN and
    // EXP touch, 628 + 44 = 672. The bar is 44 high instead of 64 but keeps the same centre line,
    // y 44.
    EXPECT_EQ (r.getSourceButton().getBounds(), juce::Rectangle<int> (68, 12, 132, 64));
    EXPECT_EQ (r.getDestinationBox().getBounds(), juce::Rectangle<int> (208, 12, 132, 64));
    EXPECT_EQ (r.getAmountBar().getBounds(), juce::Rectangle<int> (348, 22, 272, 44));
    EXPECT_EQ (r.getLinCell().getBounds(), juce::Rectangle<int> (628, 12, 44, 64));
    EXPECT_EQ (r.getExpCell().getBounds(), juce::Rectangle<int> (672, 12, 44, 64));
    EXPECT_EQ (r.getClearButton().getBounds(), juce::Rectangle<int> (724, 12, 44, 64));

    // A short page gives the last rows what remains; a narrow row cuts its right end.
    page->setSize (1284, 300);
    // The rows stop 16 above the bottom, at 284: the third starts at 260 and gets 24, the fourth
    // would start at 356 and gets 0.
    const int heights[] = { 88, 88, 24, 0 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (page->getRow (i).getHeight(), heights[i]) << i;

    RoutingRow narrow;
    // The content ends 12 short of the right edge, at 692, so EXP keeps 692 - 672 = 20 px and the
    // clear button, due at 724, gets none.
    EXPECT_EQ (narrow.getBounds(), juce::Rectangle<int> (0, 0, 704, 88));
    EXPECT_EQ (narrow.getExpCell().getBounds(), juce::Rectangle<int> (672, 12, 20, 64));
    EXPECT_EQ (narrow.getClearButton().getWidth(), 0);

    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (40, 460) })
    {
        // There is nothing to compare here: layout and painting just have to get through a page
        // with no room for its rows.
        page->setSize (size.x, size.y);
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        page->paintEntireComponent (g, false);
    }
}

TEST_F (PageFixture, ClearKeepsTheDestinationAndTheKnobReusesTheSlot)
{
    setSlot (processor, 2, dsp::sourceLfo1, dsp::destCutoff, 0.6f);
    settle();
    expectRow (row (2), { false, "LFO1", "cutoff", "+60 %", true });

    HostGestureLog log (slotParameters (processor));
    click (row (2).getClearButton());

    EXPECT_EQ (log.kinds(), "bvebve");  // source, then amount: one gesture each
    EXPECT_TRUE (log.writesAreInsideGestures());
    EXPECT_EQ (source (2), dsp::sourceOff);
    EXPECT_FLOAT_EQ (amount (2), 0.0f);
    EXPECT_EQ (destination (2), dsp::destCutoff);
    settle();
    expectRow (row (2), { true, "", "--", "0 %", true });

    // Clearing a clear slot sends nothing.
    log.clear();
    click (row (2).getClearButton());
    EXPECT_TRUE (log.events().empty());

    // Dropping the LFO on the cutoff again reuses slot 2.
    EXPECT_TRUE (matrix::assignSource (processor, dsp::sourceLfo1, dsp::destCutoff));
    // The kept destination makes slot 2 match. Its amount was cleared to 0, so the assignment puts
    // in 0.35; the 0.6 from before is not restored.
    settle();
    expectRow (row (2), { false, "LFO1", "cutoff", "+35 %", true });
    EXPECT_EQ (source (3), dsp::sourceOff);
}

TEST_F (PageFixture, SourceMenuTicksTheCurrentTagAndWritesOneGesture)
{
    auto menu = MatrixSlideOutTestAccess::sourceMenu (*page, 0);
    juce::StringArray texts, ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.add (it.getItem().text);
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
        EXPECT_TRUE (it.getItem().isEnabled);
    }
    EXPECT_EQ (texts.joinIntoString (","), "OFF,VEL,KEY,MWHL,AT,LFO1,DCW1,DCW2");
    EXPECT_EQ (ticked, juce::StringArray ("VEL"));

    HostGestureLog log (slotParameters (processor));

    // Picking the current source, or dismissing the menu, sends nothing.
    MatrixSlideOutTestAccess::chooseSource (*page, 0, 1 + dsp::sourceVelocity);
    MatrixSlideOutTestAccess::chooseSource (*page, 0, 0);
    EXPECT_TRUE (log.events().empty());

    MatrixSlideOutTestAccess::chooseSource (*page, 0, 1 + dsp::sourceDcwEnvOsc2);
    EXPECT_EQ (log.kinds(), "bve");
    EXPECT_EQ (source (1), dsp::sourceDcwEnvOsc2);
    settle();
    expectRow (row (1), { false, "DCW2", "amp", "+50 %", true });

    // OFF hides the source button and the bar; the destination stays.
    MatrixSlideOutTestAccess::chooseSource (*page, 0, 1 + dsp::sourceOff);
    // The log was not cleared, so the first pick's bve is still at the front and OFF adds one
    // gesture, for the source.
    EXPECT_EQ (log.kinds(), "bvebve");
    EXPECT_TRUE (log.writesAreInsideGestures());
    settle();
    // The hidden bar still holds +50 %: picking OFF leaves the amount alone, whereas the clear
    // button sets it to 0.
    expectRow (row (1), { true, "", "--", "+50 %", true });
    EXPECT_FALSE (showsDot (row (1)));
    EXPECT_EQ (destination (1), dsp::destAmp);
}

TEST_F (PageFixture, CurveCellsSwitchTheCurveOnlyWhenItChanges)
{
    HostGestureLog log (slotParameters (processor));

    // Row 3 has no source, so this case also shows that the curve can be set on an empty slot. LIN
    // is lit already, and a click on the lit cell must neither write nor turn it off.
    click (row (3).getLinCell());
    EXPECT_TRUE (log.events().empty());
    EXPECT_TRUE (row (3).getLinCell().getToggleState());

    click (row (3).getExpCell());
    EXPECT_EQ (log.kinds(), "bve");
    EXPECT_EQ (curve (3), 1);
    settle();
    EXPECT_FALSE (row (3).getLinCell().getToggleState());
    EXPECT_TRUE (row (3).getExpCell().getToggleState());
    EXPECT_EQ (curve (2), 0);

    click (row (3).getExpCell());
    EXPECT_EQ (log.count ('v'), 1);

    // The host switching the curve back relights LIN.
    matrix::setChoiceIndex (processor, curveId (3), 0);
    settle();
    EXPECT_TRUE (row (3).getLinCell().getToggleState());
    EXPECT_FALSE (row (3).getExpCell().getToggleState());
    // This takes in the host's write as well, since setChoiceIndex wraps its value in a gesture.
    EXPECT_TRUE (log.writesAreInsideGestures());
}

TEST_F (PageFixture, DestinationBoxWritesOneGestureAndEmptySlotsKeepShowingDashes)
{
    HostGestureLog log (slotParameters (processor));

    // With sendNotificationSync the box calls its handler before setSelectedId returns, so the log
    // can be read without pumping messages.
    row (1).getDestinationBox().setSelectedId (1 + dsp::destDrive, juce::sendNotificationSync);
    EXPECT_EQ (log.kinds(), "bve");
    EXPECT_EQ (destination (1), dsp::destDrive);

    // A pick in an empty slot is stored, and the box shows "--" again.
    log.clear();
    row (4).getDestinationBox().setSelectedId (1 + dsp::destResonance, juce::sendNotificationSync);
    EXPECT_EQ (log.kinds(), "bve");
    EXPECT_EQ (destination (4), dsp::destResonance);
    settle();
    EXPECT_EQ (row (4).getDestinationBox().getText(), "--");
    EXPECT_EQ (source (4), dsp::sourceOff);
}

TEST_F (PageFixture, TheBarOnlyShowsTheAmount)
{
    // 0.004 is 0.4 percent and rounds to 0, which is written without a sign.
    const struct { float amount; const char* text; } cases[] = { { -0.2f, "-20 %" }, { 0.004f, "0 %" }, { 1.0f, "+100 %" } };
    for (const auto& c : cases)
    {
        matrix::setParameterValue (processor, slotId (1, "Amount"), c.amount);
        settle();
        EXPECT_NEAR (row (1).getAmount(), c.amount, 1.0e-6f);
        EXPECT_EQ (zelvane::ui::widgets::BipolarBar::formatAmount (row (1).getAmountBar().getValue()), c.text);
    }

    // Dragging across the bar writes nothing.
    HostGestureLog log (slotParameters (processor));
    MouseDriver mouse (row (1).getAmountBar());
    mouse.press ({ 88.0f, 22.0f });
    mouse.drag ({ 150.0f, 22.0f });
    mouse.release ({ 150.0f, 22.0f });
    EXPECT_TRUE (log.events().empty());
}

TEST_F (PageFixture, ChangesFromAnotherThreadArriveOnTheMessageThread)
{
    // These writes do not come from the message thread, so the page must not touch its components
    // in the callback and has to leave the refresh to a message. The amount runs from -1 to 1, so
    // -0.25 is (-0.25 + 1) / 2 = 0.375.
    std::thread host ([this]
                      {
                          // An automation ramp of the amount from 0 to -0.25 (normalised 0.5 to 0.375).
                          for (int step = 0; step <= 100; ++step)
                              processor.apvts.getParameter (slotId (3, "Amount"))->setValueNotifyingHost (0.5f - (float) step / 100.0f * 0.125f);
                          matrix::setChoiceIndex (processor, slotId (3, "Source"), dsp::sourceKey);
                      });
    // Joining first means the whole ramp and the source are written before messages are pumped, so
    // the row is brought up to date from what was queued.
    host.join();

    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! row (3).isEmpty(); }));
    settle();
    // The kept destination "off" shows once the slot has a source.
    expectRow (row (3), { false, "KEY", "off", "-25 %", true });
    EXPECT_EQ (row (3).getDestinationBox().getSelectedId(), 1);
}

TEST_F (PageFixture, DestroyingThePageWithRefreshesQueuedDoesNothing)
{
    // A source menu open on screen, and refreshes queued for every slot.
    page->addToDesktop (0);
    page->setVisible (true);
    // The click is posted and the menu opens later, so the test waits until JUCE counts a modal
    // component before it goes on.
    row (1).getSourceButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    for (int n = 1; n <= 4; ++n)
        setSlot (processor, n, dsp::sourceAftertouch, dsp::destDrive, -0.4f);

    // Starts after the slot writes above, so anything in this log would have come from a callback
    // that outlived the page.
    HostGestureLog log (slotParameters (processor));
    page->setLookAndFeel (nullptr);
    page.reset();
    juce::PopupMenu::dismissAllActiveMenus();  // the menu's result now reaches a page that is gone
    // Pumping delivers what was queued for the page. A callback that held a bare pointer to it
    // would now use freed memory.
    pumpMessagesFor (50);
    EXPECT_TRUE (log.events().empty());

    // The processor goes on without the page.
    matrix::setChoiceIndex (processor, slotId (1, "Source"), dsp::sourceOff);
    pumpMessagesFor (20);
    EXPECT_EQ (source (1), dsp::sourceOff);
}

//==================================================================================================
/** Moves the mouse over a component on the desktop the way the platform layer reports it. */
void moveMouseOver (juce::Component& topLevel, juce::Point<float> position)
{
    // Goes through the window's peer, so the component must be on the desktop. The empty modifiers
    // mean that no button is down, which makes this a move and not a drag. A failed assertion
    // leaves this helper but not the calling test.
    auto* peer = topLevel.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

TEST (MatrixSlideOutHover, FlashesOnlyTheKnobsAndHookOfItsOwnProcessor)
{
    ZelvaneAudioProcessor first, second;
    MatrixSlideOut firstPage (first), secondPage (second);
    KnobWidget firstCutoff (KnobWidget::small, false, false), secondCutoff (KnobWidget::small, false, false);
    KnobWidget firstDrive (KnobWidget::small, false, false);
    matrix::wireKnob (firstCutoff, first, "filterCutoff", dsp::destCutoff);
    matrix::wireKnob (firstDrive, first, "drive", dsp::destDrive);
    matrix::wireKnob (secondCutoff, second, "filterCutoff", dsp::destCutoff);
    // Both processors get the same route in the same slot, so a hover that crossed over would find
    // a knob to flash on the other side.
    setSlot (first, 2, dsp::sourceLfo1, dsp::destCutoff, 0.5f);
    setSlot (second, 2, dsp::sourceLfo1, dsp::destCutoff, 0.5f);

    int firstEditor = 0, secondEditor = 0;
    std::vector<int> firstHovers, secondHovers;
    // The address of a local int serves as the owner's token; the clear at the end has to pass the
    // same one.
    matrix::routeHoverHook (first).set (&firstEditor, [&] (int d) { firstHovers.push_back (d); });
    matrix::routeHoverHook (second).set (&secondEditor, [&] (int d) { secondHovers.push_back (d); });

    zelvane::test::parkSystemPointerOffTestWindows();
    firstPage.addToDesktop (0);
    firstPage.setVisible (true);
    pumpMessagesFor (50);

    // Row 2 spans y 164..252; move over its source button, a child of the row.
    moveMouseOver (firstPage, { 100.0f, 200.0f });
    // In page coordinates the source button covers x 84 to 216 and y 176 to 240, so both points
    // fall on it; the row has to notice moves over its children.
    moveMouseOver (firstPage, { 110.0f, 201.0f });

    EXPECT_TRUE (firstCutoff.isFlashing());
    EXPECT_FALSE (firstDrive.isFlashing());
    EXPECT_FALSE (secondCutoff.isFlashing());
    ASSERT_GE (firstHovers.size(), 2u);
    EXPECT_EQ (firstHovers.back(), dsp::destCutoff);
    EXPECT_TRUE (secondHovers.empty());

    // A cleared slot still flashes the knobs of its kept destination; row 3 (dest off) nothing.
    matrix::removeModulation (first, dsp::destCutoff);
    // removeModulation turns the source off but leaves the cutoff stored, and that stored
    // destination is what the hover goes by.
    pumpMessagesFor (30);
    firstHovers.clear();
    moveMouseOver (firstPage, { 700.0f, 210.0f });
    ASSERT_FALSE (firstHovers.empty());
    for (const auto d : firstHovers)
        EXPECT_EQ (d, dsp::destCutoff);

    const auto hoversInRow2 = firstHovers.size();
    // y 300 lies in row 3, which spans 260 to 348 and has no destination, so the count must not
    // grow.
    moveMouseOver (firstPage, { 700.0f, 300.0f });
    EXPECT_EQ (firstHovers.size(), hoversInRow2);

    firstPage.removeFromDesktop();
    // The hooks hold lambdas that refer to the local vectors, so they are emptied while those
    // still exist.
    matrix::routeHoverHook (first).clear (&firstEditor);
    matrix::routeHoverHook (second).clear (&secondEditor);
}

//==================================================================================================
TEST_F (PageFixture, SnapshotWithTwoRoutes)
{
    setSlot (processor, 2, dsp::sourceLfo1, dsp::destCutoff, -0.2f);
    matrix::setChoiceIndex (processor, curveId (2), 1);
    setSlot (processor, 3, dsp::sourceOff, dsp::destDrive, 0.0f);
    settle();

    zelvane::test::SnapshotSheet pageSheet (1.0f);
    pageSheet.add (*page);
    EXPECT_TRUE (pageSheet.write ("MatrixSlideOut").existsAsFile());

    // Rows close up: a live route, a route with the EXP curve, and a cleared slot.
    zelvane::test::SnapshotSheet rowSheet (2.0f);
    for (int n = 1; n <= 3; ++n)
        rowSheet.add (row (n));
    EXPECT_TRUE (rowSheet.write ("MatrixSlideOutRows").existsAsFile());
}
