/*
 * Tests a chip that stands for one modulation source and assigns it to a destination, either from
 * a popup menu or by being dragged. SourceChipTestAccess reaches the menu and its result handler
 * directly, so the routing tests need no open menu: they pass an item id in and read the "mod<n>"
 * slot parameters of a real processor. The mouse and key tests do open menus, and close them again
 * before going on. Dragging needs a real desktop window, which DragWindow provides along with a
 * target that records drops.
 */
#include "ui/widgets/SourceChip.h"

#include "dsp/ModulationTypes.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/Palette.h"
#include "ui/widgets/ModulationAssignment.h"

#include "support/HostGestureLog.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/SnapshotSheet.h"
#include "support/SourceChipTestAccess.h"

#include <gtest/gtest.h>

namespace
{
namespace dsp = zelvane::dsp;
namespace matrix = zelvane::ui::matrix;
using zelvane::test::HostGestureLog;
using zelvane::test::MouseDriver;
using zelvane::ui::widgets::SourceChip;
using Access = zelvane::ui::widgets::SourceChipTestAccess;

// A comparable form of a menu entry, so that a whole menu can be checked with one EXPECT_EQ on
// vectors.
struct MenuLine
{
    int itemId;
    juce::String text;
    bool operator== (const MenuLine& other) const { return itemId == other.itemId && text == other.text; }
};

// Lets GoogleTest print readable lines when two menus differ. It has to be in the same namespace
// as MenuLine to be found by argument-dependent lookup.
std::ostream& operator<< (std::ostream& os, const MenuLine& line)
{
    return os << line.itemId << " " << line.text;
}

/** Headers as id 0. */
std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    // The iterator starts before the first item, so next() has to run before getItem(). It does
    // not go into submenus by default.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_TRUE (item.isSectionHeader || (item.isEnabled && ! item.isTicked)) << item.text;
        lines.push_back ({ item.isSectionHeader ? 0 : item.itemID, item.text });
    }
    return lines;
}

/** A real processor at its default patch (slot 1: velocity to amp) and an LFO chip on its tree. */
struct SourceChipFixture : ::testing::Test
{
    // Declared before the chip, which is given a pointer to this processor's tree, so the tree is
    // destroyed after the chip.
    ZelvaneAudioProcessor processor;
    SourceChip chip { "lfo1", "LFO" };

    SourceChipFixture() { chip.setTree (&processor.apvts); }

    // Slots count from 1 and part is the end of the parameter id: slot 2 with "Source" reads
    // "mod2Source".
    int slotIndex (int slot, const char* part)
    {
        return matrix::choiceIndexOf (processor.apvts, "mod" + juce::String (slot) + part);
    }

    float slotAmount (int slot)
    {
        // The raw value is in the parameter's own units, not normalised to 0..1, and is atomic,
        // hence the load().
        return processor.apvts.getRawParameterValue ("mod" + juce::String (slot) + "Amount")->load();
    }

    // Source, Dest and Amount of every slot, so that a log on this list notices a write to the
    // wrong slot as well as to the right one.
    std::vector<juce::AudioProcessorParameter*> slotParameters()
    {
        std::vector<juce::AudioProcessorParameter*> parameters;
        for (int n = 1; n <= dsp::numModSlots; ++n)
            for (const char* part : { "Source", "Dest", "Amount" })
                parameters.push_back (processor.apvts.getParameter ("mod" + juce::String (n) + part));
        return parameters;
    }
};

/** Closes every open popup menu and waits until they are gone; true when one was open. */
bool closeOpenMenus()
{
    // Serves as both check and cleanup. A menu left open would make the next call return true and
    // be taken for one opened by a later step.
    const auto wasOpen = juce::PopupMenu::dismissAllActiveMenus();
    zelvane::test::pumpMessagesFor (50);
    return wasOpen;
}

/** Records what is dropped on it. */
struct DropRecorder : juce::Component, juce::DragAndDropTarget
{
    // Accepts any source, so whether a drop arrives depends on the chip and the drag alone.
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDropped (const SourceDetails& details) override { dropped.push_back (details.description); }
    std::vector<juce::var> dropped;
};

/** A window that is a drag container, with a chip at the left and a drop target at the right. */
struct DragWindow : juce::Component, juce::DragAndDropContainer
{
    DragWindow()
    {
        addAndMakeVisible (chip);
        addAndMakeVisible (target);
        // The chip keeps its default 156 x 44 at the left edge, so the target from x = 200 to 300
        // leaves a gap that belongs to neither.
        target.setBounds (200, 0, 100, 44);
        setBounds (50, 50, 320, 60);
        setOpaque (true);
        // Gives the window a native peer. Without one, getPeer() in send() would return null.
        addToDesktop (0);
        setVisible (true);
    }

    // Takes the native window away while chip and target still exist; as members they are
    // destroyed before the Component base.
    ~DragWindow() override { removeFromDesktop(); }

    // An opaque component has to fill all of its area, as JUCE draws nothing behind it.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    /** A mouse event as the window system would deliver it, in window coordinates. */
    void send (juce::Point<float> position, bool buttonDown)
    {
        // There is no separate press or release call: JUCE works them out from the change of the
        // button flag between two events, and takes a move with the flag set as a drag.
        const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::Time::currentTimeMillis());
        zelvane::test::pumpMessagesFor (20);
    }

    SourceChip chip { "lfo1", "LFO" };
    DropRecorder target;
};
} // namespace

//==================================================================================================
TEST (SourceChip, TakesItsColourAndSizeFromTheSource)
{
    struct Case { const char* id; juce::Colour colour; };
    // The last case shows that ids are case-sensitive: "LFO1" is not a known source and falls back
    // to the accent colour.
    for (const auto& c : { Case { "lfo1", zelvane::ui::palette::sourceLfo }, Case { "dcw2Env", zelvane::ui::palette::sourceDcw2 },
                           Case { "velocity", zelvane::ui::palette::sourceVelocity }, Case { "LFO1", zelvane::ui::palette::accent } })
    {
        SourceChip chip (c.id, "x");
        EXPECT_EQ (chip.getColour(), c.colour) << c.id;
        EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (0, 0, 156, 44));
    }

    SourceChip chip ("lfo1", "LFO");
    EXPECT_EQ (chip.getTitle(), "LFO");
    EXPECT_EQ (chip.getHelpText(), "Drag to a destination, or press Return to choose a modulation destination.");
    EXPECT_TRUE (chip.getWantsKeyboardFocus());
}

TEST_F (SourceChipFixture, AssignMenuListsTheDestinationsInOrder)
{
    // Ids are 100 plus the place in the list, counted from 1. The tests below rely on 106 being
    // the filter cutoff and on 114 being the last valid id.
    const std::vector<MenuLine> expected {
        { 0, "Assign LFO" },
        { 101, "OSC 1 DCW" }, { 102, "OSC 2 DCW" }, { 103, "OSC 2 detune" }, { 104, "OSC 1 level" },
        { 105, "OSC 2 level" }, { 106, "Filter cutoff" }, { 107, "Filter resonance" }, { 108, "Filter envelope" },
        { 109, "Drive" }, { 110, "Sub level" }, { 111, "Noise level" }, { 112, "LFO 1 rate" },
        { 113, "LFO 1 depth" }, { 114, "Output" },
    };
    EXPECT_EQ (linesOf (Access::menu (chip)), expected);
}

TEST_F (SourceChipFixture, MenuPicksRouteThroughTheSlots)
{
    // Watches the parameters of all slots, so an empty log below means that no slot was written.
    HostGestureLog log (slotParameters());

    Access::choose (chip, 106);   // Filter cutoff: the first free slot, at the default amount
    EXPECT_EQ (slotIndex (2, "Source"), dsp::sourceLfo1);
    EXPECT_EQ (slotIndex (2, "Dest"), dsp::destCutoff);
    EXPECT_NEAR (slotAmount (2), 0.35f, 1.0e-6f);
    // Three complete gestures, one each for source, destination and amount.
    EXPECT_EQ (log.kinds(), "bvebvebve");

    // Again: the slot is found by its destination and nothing changes, so nothing is sent.
    log.clear();
    Access::choose (chip, 106);
    EXPECT_TRUE (log.events().empty());
    // Slot 3 is still off, so the repeated choice did not take a second slot for the same route.
    EXPECT_EQ (slotIndex (3, "Source"), dsp::sourceOff);

    // A destination no knob shows still counts as a route.
    Access::choose (chip, 114);
    EXPECT_EQ (slotIndex (3, "Dest"), dsp::destOutput);
    // Slot 1 is in use in the default patch, and slots 2 and 3 were filled above.
    EXPECT_EQ (matrix::countActiveRoutes (processor), 3);

    // Dismissed or unknown ids change nothing.
    log.clear();
    // 0 is what a JUCE popup menu returns when it is dismissed; 99 and 115 lie on either side of
    // the valid range 101 to 114.
    Access::choose (chip, 0);
    Access::choose (chip, 99);
    Access::choose (chip, 115);
    EXPECT_TRUE (log.events().empty());
    EXPECT_TRUE (log.writesAreInsideGestures());
}

TEST_F (SourceChipFixture, AssignsOnlyInTheTreeItWasGiven)
{
    // Both trees hold the same parameter ids, so only the pointer given to setTree decides which
    // processor is changed.
    ZelvaneAudioProcessor other;
    HostGestureLog log (slotParameters());
    SourceChip otherChip ("key", "KEY");
    otherChip.setTree (&other.apvts);

    Access::choose (otherChip, 106);
    EXPECT_EQ (matrix::choiceIndexOf (other.apvts, "mod2Source"), dsp::sourceKey);
    EXPECT_TRUE (log.events().empty()) << "the first processor's slots are untouched";
}

TEST_F (SourceChipFixture, MenuResultAfterTheChipIsGoneOrWithoutTreeDoesNothing)
{
    auto doomed = std::make_unique<SourceChip> ("key", "KEY");
    doomed->setTree (&processor.apvts);
    // The handler is fetched while the chip lives and called after it is gone, as happens when an
    // editor closes with the menu still open. It has to notice that and leave the slots alone.
    const auto deliver = Access::menuResult (*doomed);
    doomed.reset();
    deliver (106);
    EXPECT_EQ (slotIndex (2, "Source"), dsp::sourceOff);

    SourceChip treeless ("key", "KEY");
    Access::choose (treeless, 106);
    EXPECT_EQ (slotIndex (2, "Source"), dsp::sourceOff);
}

TEST_F (SourceChipFixture, ClickOrReturnOpensTheMenuAndADragDoesNot)
{
    MouseDriver mouse (chip);
    const juce::Point<float> middle { 60.0f, 22.0f };

    mouse.press (middle);
    EXPECT_TRUE (Access::isPressed (chip));
    mouse.release (middle);
    EXPECT_FALSE (Access::isPressed (chip));
    EXPECT_TRUE (closeOpenMenus()) << "a click opens the menu";

    // Moving 12 px with the button down makes this a drag, so the release that follows must not
    // count as a click.
    mouse.press (middle);
    mouse.drag (middle.translated (12.0f, 0.0f));
    mouse.release (middle.translated (12.0f, 0.0f));
    EXPECT_FALSE (closeOpenMenus()) << "a drag opens none";

    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (closeOpenMenus());
    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (closeOpenMenus());
    // Other keys are not consumed, which leaves them to the parent component.
    EXPECT_FALSE (chip.keyPressed (juce::KeyPress ('a')));

    SourceChip treeless ("lfo1", "LFO");
    // Return is consumed even though there is no tree to assign in.
    EXPECT_TRUE (treeless.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (closeOpenMenus()) << "no tree, no menu";
}

TEST (SourceChip, DragCarriesTheSourceIdentifierToTheDropTarget)
{
    DragWindow window;
    // The press is on the chip and the next move, 20 px on, is still inside it, which is enough to
    // start the drag. The pointer then enters the target at 200 and lets go at 250, well within
    // it.
    window.send ({ 60.0f, 22.0f }, true);
    window.send ({ 80.0f, 22.0f }, true);
    ASSERT_TRUE (window.isDragAndDropActive());
    window.send ({ 200.0f, 22.0f }, true);
    window.send ({ 250.0f, 22.0f }, true);
    window.send ({ 250.0f, 22.0f }, false);
    // The result of the wait is not used; if no drop came within the time limit, the size check
    // below fails.
    zelvane::test::pumpMessagesUntil ([&] { return ! window.target.dropped.empty(); }, 1000);

    ASSERT_EQ (window.target.dropped.size(), 1u);
    EXPECT_TRUE (window.target.dropped[0].isString());
    EXPECT_EQ (window.target.dropped[0].toString(), "lfo1");
    EXPECT_FALSE (closeOpenMenus()) << "the drag's release opens no menu";
}

TEST (SourceChip, PaintsAtEverySizeAndInItsStates)
{
    zelvane::ui::LookAndFeel lookAndFeel;
    zelvane::test::SnapshotSheet sheet;
    SourceChip chip ("lfo1", "LFO");
    chip.setLookAndFeel (&lookAndFeel);

    // 20 x 44 has the normal height but hardly any width, which tests the label's share of the
    // space by itself.
    for (auto [w, h] : { std::pair { 156, 44 }, std::pair { 0, 0 }, std::pair { 1, 1 }, std::pair { 20, 44 } })
        EXPECT_TRUE (zelvane::test::paintsAtSize (chip, w, h)) << w << " x " << h;

    MouseDriver mouse (chip);
    // The same chip is added three times as the mouse acts on it: idle, hovered and pressed.
    sheet.add (chip);
    chip.mouseEnter (mouse.event ({ 10.0f, 10.0f }, {}));
    sheet.add (chip);
    mouse.press ({ 10.0f, 10.0f });
    sheet.add (chip);
    chip.mouseExit (mouse.event ({ 200.0f, 10.0f }, {}));

    // Two ways to run out of room: a long label at the default width, and a short one in a chip of
    // only 60 px.
    SourceChip longLabel ("dcw1Env", "DCW envelope of oscillator one");
    sheet.add (longLabel);
    SourceChip narrow ("modwheel", "Mod wheel");
    narrow.setSize (60, 44);
    sheet.add (narrow);
    EXPECT_TRUE (sheet.write ("source-chip").existsAsFile());

    chip.setLookAndFeel (nullptr);
}
