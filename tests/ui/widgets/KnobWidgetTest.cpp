/*
 * Puts knobs through mouse, key, menu, clipboard and drop input and checks the value, the
 * callbacks and the widget state that result. Tests about the value use a BoundKnob, in which a
 * parameter and the knob's slider follow each other through an attachment; tests of menus, drops,
 * timers and painting mostly need just a bare knob. Menu choices are delivered by item id, and
 * menus are compared as flat lists of lines. Closing the text field and the timed effects show
 * only after the message loop has been pumped. Where host gestures are checked, the starting value
 * is set before the log is attached, so the log holds only the writes of the action under test.
 */
#include "ui/widgets/KnobWidget.h"

#include "support/HostGestureLog.h"
#include "support/ParameterTreeFixture.h"
#include "support/KnobWidgetTestAccess.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/SnapshotSheet.h"
#include "ui/LookAndFeel.h"
#include "ui/TextStyle.h"

#include <gtest/gtest.h>


namespace
{
using zelvane::test::HostGestureLog;
using zelvane::test::MouseDriver;
using zelvane::ui::widgets::KnobWidget;
using Access = zelvane::ui::widgets::KnobWidgetTestAccess;

/** The parameters the knobs bind to. */
juce::AudioProcessorValueTreeState::ParameterLayout knobParameters()
{
    // All three ranges are linear, so a given step is the same amount anywhere on the knob: 1 % of
    // cutoff is 199.8, whether from 1000 or from 5000.
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "level",
                                                        juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cutoff", 1 }, "cutoff",
                                                        juce::NormalisableRange<float> (20.0f, 20000.0f), 1000.0f));
    // Symmetric around a default of 0, the value at which a bipolar knob shows a dash instead of a
    // number.
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "detune", 1 }, "detune",
                                                        juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f));
    return l;
}

/** A small knob bound to one parameter, as a panel builds it. */
struct BoundKnob
{
    // Members are built in the order they are declared below, whatever order this list has: host
    // first, since parameter is looked up in it, and attachment last, since it joins parameter and
    // knob. Destruction runs backwards, so the attachment lets go while both still exist. Keep
    // that order when adding members.
    explicit BoundKnob (const juce::String& parameterId, bool bipolar = false)
        : knob (KnobWidget::small, bipolar, false),
          parameter (*host.apvts.getParameter (parameterId)),
          attachment (parameter, knob)
    {
    }

    // Takes the parameter's own units, while the host call wants 0 to 1: for cutoff, 5000 becomes
    // (5000 - 20) / 19980, about 0.249. The write has no gesture around it, so a log that checks
    // gestures must be attached afterwards.
    void setPlain (float plain) { parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain)); }
    float plain() const { return parameter.convertFrom0to1 (parameter.getValue()); }

    zelvane::test::ParameterTreeProcessor host { knobParameters() };
    KnobWidget knob;
    juce::RangedAudioParameter& parameter;
    juce::SliderParameterAttachment attachment;
};

// Small knob: 52 px square at the top, centre (26, 26), ring radius 25.
const juce::Point<float> centre { 26.0f, 26.0f };
const juce::Point<float> onRingEdge { 26.0f, 6.0f };   // 20 px from the centre: 5 px inside the ring
const juce::Point<float> offRingEdge { 26.0f, 7.0f };  // 19 px: 6 px inside

/** The menu flattened to lines: "# header", "---", "text >" for submenus, else "text". */
std::vector<juce::String> linesOf (const juce::PopupMenu& menu)
{
    std::vector<juce::String> lines;
    // The iterator does not descend into submenus by default, so a submenu adds one line and its
    // items none.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.push_back ("---");
        else if (item.isSectionHeader)
            lines.push_back ("# " + item.text);
        else if (item.subMenu != nullptr)
            lines.push_back (item.text + " >");
        else
            lines.push_back (item.text);
    }
    return lines;
}

// The last three bytes are a small right-pointing triangle in UTF-8. They go through fromUTF8
// because juce::String's plain constructor expects ASCII only.
const juce::String modulateFrom = juce::String::fromUTF8 ("Modulate from \xe2\x96\xb8");

// Wires everything the full menu depends on. The counters are captured by reference, so they must
// outlive every menu choice made on the knob; calling this again on the same knob gives it a new
// description.
void giveModulationCallbacks (KnobWidget& knob, juce::String description, int& assigned, int& removed, int& learns)
{
    // A source's number is its place in this list counted from one: LFO 1 stands fifth, so
    // choosing it hands 5 to the assign callback.
    knob.setModulationSources ({ "Velocity", "Key", "Mod wheel", "Aftertouch", "LFO 1", "DCW env osc 1", "DCW env osc 2" },
                               [&assigned] (int source) { assigned = source; });
    // The description is captured by value because the knob asks for it later, when this
    // function's parameter is gone.
    knob.setModulationDescription ([description] { return description; }, [&removed] { ++removed; });
    knob.setMidiLearnHandler ([&learns] { ++learns; });
    knob.setRevealHandler ([] {});
}
} // namespace

//==================================================================================================
TEST (KnobWidget, SizeFollowsItsKind)
{
    // Kind 9 is not one of the four known kinds and must come out with the measurements of kind 1.
    const struct { int kind; int width; int height; float ring; } cases[] = {
        { 0, 52, 96, 50.0f }, { 1, 56, 100, 54.0f }, { 2, 64, 108, 62.0f }, { 3, 96, 132, 88.0f }, { 9, 56, 100, 54.0f },
    };

    for (const auto& c : cases)
    {
        KnobWidget knob (c.kind, false, false);
        EXPECT_EQ (knob.getWidth(), c.width) << c.kind;
        EXPECT_EQ (knob.getHeight(), c.height) << c.kind;
        EXPECT_FLOAT_EQ (KnobWidget::geometryFor (c.kind).ring, c.ring) << c.kind;
    }
}

TEST (KnobWidget, ValueDragMovesAWholeRangeOver250PixelsInsideOneGesture)
{
    // Half of the 250 px is dragged upwards, so the value rises by half the range: 0.25 + 125 /
    // 250 = 0.75.
    BoundKnob b ("level");
    b.setPlain (0.25f);
    HostGestureLog recorder (b.parameter);
    MouseDriver mouse (b.knob);

    mouse.press (centre);
    mouse.drag (centre.translated (0.0f, -125.0f));
    mouse.release (centre.translated (0.0f, -125.0f));

    EXPECT_NEAR (b.plain(), 0.75f, 1.0e-4f);
    // However many writes the drag makes, the host must see a single gesture begin.
    EXPECT_EQ (recorder.count ('b'), 1);
    EXPECT_TRUE (recorder.writesAreInsideGestures());
}

TEST (KnobWidget, RingDragChangesTheAmountOnlyWithinItsHitBand)
{
    struct Case { juce::Point<float> press; int dy; int mods; float expectedAmount; bool ringDrag; };
    // 40 px upwards adds 0.4 to the starting 0.2, so 100 px is worth 1.0; with shift the same drag
    // adds 0.1, a quarter of that. A drag of 500 px would add or take 5.0 and stops at 1 or -1.
    // The last case starts 1 px nearer the centre, outside the hit band, so it turns the value and
    // leaves the amount at 0.2.
    const Case cases[] = {
        { onRingEdge, -40, 0, 0.6f, true },
        { onRingEdge, -40, juce::ModifierKeys::shiftModifier, 0.3f, true },
        { onRingEdge, -500, 0, 1.0f, true },
        { onRingEdge, 500, 0, -1.0f, true },
        { offRingEdge, -40, 0, 0.2f, false },
    };

    for (const auto& c : cases)
    {
        BoundKnob b ("level");
        // Stands in for the stored amount: the knob reads it through the first handler and writes
        // it through the third, so the checks below see just what the knob handed out.
        float amount = 0.2f;
        int begins = 0, ends = 0;
        b.knob.setHasRouting (true);
        b.knob.setModulationAmountHandlers ([&] { return amount; }, [&] { ++begins; },
                                            [&] (float a) { amount = a; }, [&] { ++ends; });
        MouseDriver mouse (b.knob);
        const auto target = c.press.translated (0.0f, (float) c.dy);

        mouse.press (c.press, MouseDriver::left (c.mods));
        // Checked between press and drag, because the press alone decides which of the two drags
        // this is.
        EXPECT_EQ (b.knob.isRingDragging(), c.ringDrag);
        mouse.drag (target, MouseDriver::left (c.mods));
        mouse.release (target, MouseDriver::left (c.mods));

        EXPECT_NEAR (amount, c.expectedAmount, 1.0e-5f) << c.press.y << " " << c.dy;
        EXPECT_EQ (begins, c.ringDrag ? 1 : 0);
        // Each begin needs its end, and a value drag must call neither.
        EXPECT_EQ (ends, begins);
        // A ring drag leaves the knob's own value alone; a value drag moves it.
        EXPECT_EQ (juce::approximatelyEqual (b.plain(), 0.5f), c.ringDrag);
    }
}

TEST (KnobWidget, RingDragInterruptedByDestructionStillEnds)
{
    // Declared outside the inner scope because the end handler is called while the knob is being
    // destroyed and still has to find them.
    int begins = 0, ends = 0;
    {
        KnobWidget knob (KnobWidget::small, false, true);
        knob.setModulationAmountHandlers ([] { return 0.0f; }, [&] { ++begins; }, [] (float) {}, [&] { ++ends; });
        // Pressed and never released, so only the knob's destruction can end the drag.
        MouseDriver (knob).press (onRingEdge);
        ASSERT_TRUE (knob.isRingDragging());
    }
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
}

TEST (KnobWidget, WritesOfItsOwnAreHostGestures)
{
    // Each action the knob performs without the slider's drag machinery must still reach the
    // host framed by a gesture.
    struct Case { const char* name; std::function<void (BoundKnob&)> act; float expected; float start = 1000.0f; };
    // An arrow key moves by 1 % of the range, 199.8 either way from 1000. The two resets start at
    // 5000 because from the default of 1000 a reset would change nothing that could be seen. Menu
    // item 3 is the reset and 5 the paste, which reads "2.5 kHz" as 2500.
    const Case cases[] = {
        { "up arrow", [] (BoundKnob& b) { b.knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)); }, 1199.8f },
        { "left arrow", [] (BoundKnob& b) { b.knob.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)); }, 800.2f },
        { "alt click", [] (BoundKnob& b) { MouseDriver (b.knob).press (centre, MouseDriver::left (juce::ModifierKeys::altModifier)); }, 1000.0f, 5000.0f },
        { "menu reset", [] (BoundKnob& b) { Access::choose (b.knob, 3); }, 1000.0f, 5000.0f },
        { "paste", [] (BoundKnob& b) { juce::SystemClipboard::copyTextToClipboard ("2.5 kHz"); Access::choose (b.knob, 5); }, 2500.0f },
        { "inline commit", [] (BoundKnob& b)
          {
              b.knob.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
              b.knob.getInlineEditor()->setText ("750 Hz");
              b.knob.getInlineEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
              // The text field posts its return key as a message, so the commit happens only once
              // the loop has run.
              zelvane::test::pumpMessagesFor (20);
          }, 750.0f },
    };

    for (const auto& c : cases)
    {
        BoundKnob b ("cutoff");
        b.setPlain (c.start);
        // Attached after the starting value is set, since that write lies outside any gesture and
        // would fail the check below.
        HostGestureLog recorder (b.parameter);
        c.act (b);

        EXPECT_NEAR (b.plain(), c.expected, 0.01f) << c.name;
        // At least one write must be logged, so the new value is known to have reached the host
        // and not just the slider.
        EXPECT_GE (recorder.count ('v'), 1) << c.name;
        EXPECT_TRUE (recorder.writesAreInsideGestures()) << c.name;
    }
}

TEST (KnobWidget, ValueFieldHoldsItsTextInsideTheKnobAtEveryHeight)
{
    // Text height and the 2 px focused outline above and below it.
    const auto needed = (int) std::ceil (zelvane::ui::fontForStyle (zelvane::ui::TextStyle::value).getHeight()) + 4;

    // Each kind at its own height, then lower: the envelope rows' 80 px and what a row squeezed
    // down to its least height (44 px) leaves, down to a knob lower than the field.
    for (const auto kind : { 0, 1, 2, 3 })
    {
        for (const auto height : { KnobWidget::componentSizeFor (kind).y, 80, 60, 44, 14 })
        {
            // A fresh knob for each height, so no field left open at the last size can affect this
            // one.
            KnobWidget knob (kind, false, false);
            knob.setSize (knob.getWidth(), height);
            knob.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            auto* field = knob.getInlineEditor();
            ASSERT_NE (field, nullptr);

            SCOPED_TRACE ("kind " + juce::String (kind) + ", height " + juce::String (height));
            // At 14 px the knob is lower than the text needs, so the field may shrink to the
            // knob's height but no further. Together with the check that it stays inside, it must
            // then fill the knob from top to bottom.
            EXPECT_GE (field->getHeight(), juce::jmin (needed, height));
            EXPECT_TRUE (knob.getLocalBounds().contains (field->getBounds())) << field->getBounds().toString();

            // A knob with room for its square and two full text rows keeps the field on the value row.
            const auto side = juce::jmin (height, (int) KnobWidget::geometryFor (kind).box);
            // The two text rows are 22 px each, hence 44. A small knob at its own height just
            // qualifies: 52 + 44 = 96, which puts the field at y 74, 48 px wide and ending on the
            // knob's lower edge. At 80 px it no longer does, and only the checks above apply.
            if (height >= side + 44)
            {
                EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (2, side + 22, knob.getWidth() - 4, 22));
            }
        }
    }
}

TEST (KnobWidget, KeysOpenTheEditorOrStepButIgnoreModifiedArrows)
{
    BoundKnob b ("cutoff");

    // A key the knob has no use for must return false, so that JUCE offers it to the parent
    // components; the value must stay where it was as well.
    EXPECT_FALSE (b.knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (b.knob.keyPressed (juce::KeyPress ('a')));
    EXPECT_FLOAT_EQ (b.plain(), 1000.0f);

    // Shift with return opens the field too, so modifiers matter for the arrows but not here.
    const juce::KeyPress openers[] = { juce::KeyPress (juce::KeyPress::returnKey),
                                       juce::KeyPress (juce::KeyPress::spaceKey),
                                       juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0) };
    for (const auto& key : openers)
    {
        EXPECT_TRUE (b.knob.keyPressed (key));
        ASSERT_NE (b.knob.getInlineEditor(), nullptr);
        EXPECT_EQ (b.knob.getInlineEditor()->getText(), "1000.00");   // the default text, as shown
        // Escape closes the field through a posted message, so the knob has no field again only
        // after the pump. The next key then starts from a closed one.
        b.knob.getInlineEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        zelvane::test::pumpMessagesFor (20);
        EXPECT_EQ (b.knob.getInlineEditor(), nullptr);
    }
}

TEST (KnobWidget, DoubleClickOpensTheEditorWithoutResetting)
{
    BoundKnob b ("cutoff");
    // Away from the default, since a JUCE slider can reset itself on a double click and at 1000
    // that would go unnoticed.
    b.setPlain (5000.0f);
    MouseDriver (b.knob).doubleClick (centre);

    EXPECT_NE (b.knob.getInlineEditor(), nullptr);
    EXPECT_NEAR (b.plain(), 5000.0f, 0.01f);
}

TEST (KnobWidget, InlineEditorCommitsCancelsAndRejects)
{
    struct Case { const char* text; juce::KeyPress key; bool loseFocus; float expected; };
    // Text without a number leaves the value alone, and escape drops even a readable text. Losing
    // the focus commits just as return does, and 99999 is held to the top of the range, 20000.
    const Case cases[] = {
        { "abc", juce::KeyPress (juce::KeyPress::returnKey), false, 1000.0f },
        { "2.5k", juce::KeyPress (juce::KeyPress::escapeKey), false, 1000.0f },
        { "2.5k", {}, true, 2500.0f },
        { "99999", juce::KeyPress (juce::KeyPress::returnKey), false, 20000.0f },
    };

    for (const auto& c : cases)
    {
        BoundKnob b ("cutoff");
        b.knob.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        auto* editor = b.knob.getInlineEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getParentComponent(), &b.knob);
        EXPECT_GT (editor->getWidth(), 0);

        editor->setText (c.text);
        // The callback is called directly, so the case needs no window that really holds the
        // keyboard focus.
        if (c.loseFocus)
            editor->focusLost (juce::Component::focusChangedByMouseClick);
        else
            editor->keyPressed (c.key);
        // Return, escape and focus loss all reach the knob as posted messages. Neither the closed
        // field nor the new value can be checked before they have run.
        zelvane::test::pumpMessagesFor (20);

        EXPECT_EQ (b.knob.getInlineEditor(), nullptr) << c.text;
        EXPECT_NEAR (b.plain(), c.expected, 0.01f) << c.text;
    }
}

TEST (KnobWidget, MenuOfAnUnwiredKnobHoldsTheValueItemsAndThePanelsAdditions)
{
    // Without modulation sources or handlers the menu must offer nothing about modulation or MIDI
    // learn.
    KnobWidget knob (KnobWidget::small, false, false);
    const std::vector<juce::String> valueItems { "Reset to default", "Copy value", "Paste value", "Enter value..." };
    EXPECT_EQ (linesOf (Access::menu (knob)), valueItems);

    // The separator belongs to the additions: it is expected only now that a panel adds an item.
    knob.setExtraMenuItems ([] (juce::PopupMenu& m) { m.addItem (900, "Sub mode"); });
    auto withExtras = valueItems;
    withExtras.insert (withExtras.end(), { "---", "Sub mode" });
    EXPECT_EQ (linesOf (Access::menu (knob)), withExtras);
}

TEST (KnobWidget, MenuOfAWiredKnobFollowsRoutingAndLearnState)
{
    KnobWidget knob (KnobWidget::small, false, false);
    int assigned = 0, removed = 0, learns = 0;

    // An empty description means nothing is routed, so the menu has neither the heading nor the
    // item that removes the modulation.
    giveModulationCallbacks (knob, {}, assigned, removed, learns);
    EXPECT_EQ (linesOf (Access::menu (knob)),
               (std::vector<juce::String> { modulateFrom + " >", "MIDI learn", "Reset to default", "Copy value",
                                            "Paste value", "Enter value...", "---", "Reveal in matrix" }));

    const auto description = juce::String::fromUTF8 ("Modulating: LFO 1 \xc2\xb7 +35 %");
    giveModulationCallbacks (knob, description, assigned, removed, learns);
    // Arming changes only the wording of the learn item, which then offers to cancel.
    knob.setLearnArmed (true);
    EXPECT_EQ (linesOf (Access::menu (knob)),
               (std::vector<juce::String> { "# " + description, modulateFrom + " >", "Remove modulation", "---",
                                            "Cancel MIDI learn", "Reset to default", "Copy value", "Paste value",
                                            "Enter value...", "---", "Reveal in matrix" }));

    // The submenu offers every source, item 101 + i for source i + 1.
    const auto menu = Access::menu (knob);
    // Both iterators walk items owned by the menu, so it is kept in a local variable and not
    // passed as a temporary.
    juce::PopupMenu::MenuItemIterator it (menu);
    // Runs past the heading with the description and stops on the first item that has a submenu.
    while (it.next() && it.getItem().subMenu == nullptr) {}
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
        ids.push_back (sub.getItem().itemID);
    EXPECT_EQ (ids, (std::vector<int> { 101, 102, 103, 104, 105, 106, 107 }));

    // Item 105 is source 5, as 100 is taken off the id. Choosing it also marks the knob as routed,
    // and item 8 undoes that.
    Access::choose (knob, 105);
    EXPECT_EQ (assigned, 5);
    EXPECT_TRUE (knob.getHasRouting());
    Access::choose (knob, 8);
    EXPECT_EQ (removed, 1);
    EXPECT_FALSE (knob.getHasRouting());
    Access::choose (knob, 2);
    EXPECT_EQ (learns, 1);
    // Zero is what JUCE reports for a menu closed without a choice. The sum must stay at 5 + 1 + 1
    // = 7, so no callback ran again.
    Access::choose (knob, 0);
    EXPECT_EQ (assigned + removed + learns, 7);
}

TEST (KnobWidget, CopyWritesAtMostSixSignificantDigits)
{
    // 1234.567 has seven digits and is cut to six, 1234.57, while shorter values get no padding.
    // This also hides the noise a float picks up on its way through the 0 to 1 range.
    const struct { const char* id; float value; const char* text; } cases[] = {
        { "level", 0.35f, "0.35" }, { "cutoff", 20000.0f, "20000" }, { "cutoff", 1234.567f, "1234.57" },
    };
    for (const auto& c : cases)
    {
        BoundKnob b (c.id);
        b.setPlain (c.value);
        Access::choose (b.knob, 4);
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), juce::String (c.text));
    }
}

TEST (KnobWidget, DropsAcceptSourceIdentifiersAndIndicesOnlyWhenModulatable)
{
    KnobWidget knob (KnobWidget::small, false, false);
    // A source may arrive by name or by number, and "lfo1" and 5 mean the same one. Names are
    // case-sensitive, and 8 lies past the seven sources.
    const juce::DragAndDropTarget::SourceDetails byName (juce::var ("lfo1"), nullptr, {});
    const juce::DragAndDropTarget::SourceDetails byIndex (juce::var (5), nullptr, {});
    const juce::DragAndDropTarget::SourceDetails unknown (juce::var ("LFO1"), nullptr, {});
    const juce::DragAndDropTarget::SourceDetails outOfRange (juce::var (8), nullptr, {});

    // The same name is accepted further down, so it is the missing setModulatable call that
    // refuses it here.
    EXPECT_FALSE (knob.isInterestedInDragSource (byName));

    std::vector<int> dropped;
    bool accept = false;
    knob.setModulatable();
    knob.setDropAssignHandler ([&] (int s) { dropped.push_back (s); return accept; });

    EXPECT_TRUE (knob.isInterestedInDragSource (byName));
    EXPECT_TRUE (knob.isInterestedInDragSource (byIndex));
    EXPECT_FALSE (knob.isInterestedInDragSource (unknown));
    EXPECT_FALSE (knob.isInterestedInDragSource (outOfRange));

    knob.itemDragEnter (byName);
    EXPECT_TRUE (knob.isDropHovering());
    // The handler returns false this time: the drop still ends the hover, but the knob must not
    // claim a routing that was turned down.
    knob.itemDropped (byName);
    EXPECT_FALSE (knob.isDropHovering());
    EXPECT_FALSE (knob.getHasRouting());

    accept = true;
    knob.itemDropped (byIndex);
    EXPECT_TRUE (knob.getHasRouting());
    // The refused drop is in the list too, since the handler is asked first and its answer
    // decides. Name and number both arrive as source 5.
    EXPECT_EQ (dropped, (std::vector<int> { 5, 5 }));
}

TEST (KnobWidget, LearnPulseRunsOnlyWhileArmed)
{
    KnobWidget knob (KnobWidget::small, false, false);
    knob.setLearnArmed (true);
    // The pulse moves with time, so the loop has to run before the phase can leave zero.
    zelvane::test::pumpMessagesFor (150);
    EXPECT_GT (knob.getPulsePhase(), 0.0f);

    knob.setLearnArmed (false);
    EXPECT_FLOAT_EQ (knob.getPulsePhase(), 0.0f);
    // Disarming sets the phase back at once; waiting again shows that nothing is left running to
    // move it.
    zelvane::test::pumpMessagesFor (80);
    EXPECT_FLOAT_EQ (knob.getPulsePhase(), 0.0f);
}

TEST (KnobWidget, BipolarValueTextShowsADashAtZero)
{
    BoundKnob bipolar ("detune", true);
    // The three bytes are a long dash in UTF-8. It stands for zero on a bipolar knob, while 0.25
    // is shown as a number.
    EXPECT_EQ (bipolar.knob.getValueText(), juce::String::fromUTF8 ("\xe2\x80\x94"));
    EXPECT_TRUE (bipolar.knob.isAtReference());
    bipolar.setPlain (0.25f);
    EXPECT_EQ (bipolar.knob.getValueText(), "0.25");

    BoundKnob unipolar ("level");
    unipolar.knob.setValueFormatter ([] (double v) { return juce::String (juce::roundToInt (v * 100)) + "%"; });
    EXPECT_EQ (unipolar.knob.getValueText(), "50%");
    // The level is at 0.5, its default, so a unipolar knob's reference here is the default and not
    // the low end of the range.
    EXPECT_TRUE (unipolar.knob.isAtReference());
}

TEST (KnobWidget, PositionDotIsPaintedWhereTheModulationPoints)
{
    KnobWidget knob (KnobWidget::small, false, true);
    // Reads the opacity of one pixel on the ring. Angles run clockwise from the top, so x takes
    // the sine and y the negative cosine: 2.75 pi lands on pixel (44, 44) at the lower right, 1.25
    // pi on (8, 44) at the lower left and 2 pi at the top.
    const auto alphaAt = [&knob] (float angle)
    {
        const auto image = knob.createComponentSnapshot (knob.getLocalBounds(), false, 1.0f);
        const auto p = centre + juce::Point<float> (25.0f * std::sin (angle), -25.0f * std::cos (angle));
        return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y)).getAlpha();
    };
    const auto pi = juce::MathConstants<float>::pi;

    // Position 1 is the end of the sweep and 0.5 its middle. The second check of each pair reads a
    // place without the dot, where the ring alone must stay fainter; after the move that is the
    // dot's old place.
    knob.setModulationPosition (1.0);
    EXPECT_GT (alphaAt (2.75f * pi), 200);
    EXPECT_LT (alphaAt (1.25f * pi), 160);

    knob.setModulationPosition (0.5);
    EXPECT_GT (alphaAt (2.0f * pi), 200);
    EXPECT_LT (alphaAt (2.75f * pi), 160);
}

TEST (KnobWidget, MenuResultAfterTheKnobIsGoneDoesNothing)
{
    int learns = 0;
    auto knob = std::make_unique<KnobWidget> (KnobWidget::small, false, false);
    knob->setMidiLearnHandler ([&learns] { ++learns; });
    // Taken while the knob exists but able to outlive it, as a menu's result can arrive after its
    // panel has closed.
    const auto deliver = Access::menuResult (*knob);

    deliver (2);
    EXPECT_EQ (learns, 1);

    knob.reset();
    // The same choice that counted a moment ago must now do nothing, and must not reach into the
    // destroyed knob.
    deliver (2);
    EXPECT_EQ (learns, 1);
}

TEST (KnobWidget, FlashEndsAtTheFirstRepaintAfterOneSecond)
{
    KnobWidget knob (KnobWidget::small, false, false);
    knob.flashHighlight();
    // Taking a snapshot paints the knob. A paint inside the first second must leave the flash on.
    knob.createComponentSnapshot (knob.getLocalBounds());
    EXPECT_TRUE (knob.isFlashing());

    zelvane::test::pumpMessagesFor (1020);
    // Time alone does not end the flash: 20 ms past the second it is still on, because nothing has
    // painted the knob since. The snapshot on the next line does, and that paint clears it.
    EXPECT_TRUE (knob.isFlashing());
    knob.createComponentSnapshot (knob.getLocalBounds());
    EXPECT_FALSE (knob.isFlashing());
}

TEST (KnobWidget, SnapshotWithTheInlineEditorOpen)
{
    // Declared before the knob so that it is destroyed after it; the knob only refers to the look
    // and does not own it.
    zelvane::ui::LookAndFeel lookAndFeel;
    zelvane::test::SnapshotSheet sheet;
    BoundKnob b ("cutoff");
    b.knob.setLookAndFeel (&lookAndFeel);
    b.knob.setLabel ("cutoff");
    sheet.add (b.knob);
    b.knob.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_NE (b.knob.getInlineEditor(), nullptr);
    sheet.add (b.knob);
    EXPECT_TRUE (sheet.write ("knob-inline-editor").existsAsFile());
    // Lets go of the look while both still exist.
    b.knob.setLookAndFeel (nullptr);
}
