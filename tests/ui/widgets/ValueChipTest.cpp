/*
 * Exercises a chip that shows one parameter and edits it by drag, arrow key, wheel, click or typed
 * text. Edits are judged twice: by the value the parameter ends up with, and by the log of begin,
 * value and end events that a host would record. The logs are created or cleared after the setup
 * writes, so that just the tested action is counted. Later tests cover modulation sources dropped
 * on a chip, the coloured bar read back from the modulation slots, and chips destroyed while work
 * is pending. Changes that reach the chip through messages are pumped for before they are checked.
 */
#include "ui/widgets/ValueChip.h"

#include "dsp/ModulationTypes.h"
#include "processor/ParameterTable.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/Palette.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/ValueText.h"

#include "support/HostGestureLog.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeFixture.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
namespace dsp = zelvane::dsp;
namespace matrix = zelvane::ui::matrix;
namespace palette = zelvane::ui::palette;
using zelvane::test::HostGestureLog;
using zelvane::test::MouseDriver;
using zelvane::ui::widgets::ValueChip;

// Lies inside a chip of the default 87 by 44 pixels, at half its height, which leaves room on both
// sides.
const juce::Point<float> middle { 40.0f, 22.0f };

juce::KeyPress key (int code, int modifiers = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (modifiers), 0);
}

/** A real processor; chips bind to its parameters as the header and panels do. */
struct ValueChipFixture : ::testing::Test
{
    ZelvaneAudioProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
    // Reads the tree's raw value, which is in the parameter's own unit, while setNormalised below
    // takes 0 to 1. The two are not interchangeable: the output gain's default reads -6 here.
    float plain (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
    void setNormalised (const char* id, float v) { parameter (id).setValueNotifyingHost (v); }
    int slotIndex (int slot, const char* part)
    {
        // Slots count from 1 and the ID is put together from the parts, so slot 2 with "Source"
        // gives "mod2Source".
        return matrix::choiceIndexOf (processor.apvts, "mod" + juce::String (slot) + part);
    }

    juce::DragAndDropTarget::SourceDetails drag (const juce::var& description)
    {
        // There is no source component and the position stays at zero, so a chip under test has
        // just the description to go by.
        return { description, nullptr, {} };
    }

    // Commas inside bare braces would split the argument of a gtest macro. The parentheses of this
    // call hold the list together and turn it into an array that can be compared.
    static juce::Array<juce::Colour> bar (std::initializer_list<juce::Colour> colours) { return colours; }

    /** A bar's colours as text, so a failure names them. */
    static juce::String barText (const juce::Array<juce::Colour>& colours)
    {
        // The colours are written without their alpha.
        juce::StringArray texts;
        for (const auto& c : colours)
            texts.add (c.toDisplayString (false));
        return "[" + texts.joinIntoString (" ") + "]";
    }
};
} // namespace

//==================================================================================================
TEST_F (ValueChipFixture, DragCovers200PixelsInOneGestureAndShiftIsTenTimesFiner)
{
    struct Case { float dy; int mods; float expected; };
    // Each case starts at 0.2 and upward movement is negative. 100 pixels of 200 add 0.5 and give
    // 0.7; with shift the same way counts as 100 of 2000, adding 0.05 to give 0.25. 1000 pixels
    // would lead to 5.2 or -4.8, so the ends of the range hold the value at 1 or 0.
    const Case cases[] {
        { -100.0f, 0, 0.7f },
        { -100.0f, juce::ModifierKeys::shiftModifier, 0.25f },
        { -1000.0f, 0, 1.0f },
        { 1000.0f, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        ValueChip chip (processor.apvts, "outputGain", {});
        setNormalised ("outputGain", 0.2f);
        HostGestureLog log (parameter ("outputGain"));
        MouseDriver mouse (chip);

        mouse.press (middle);
        EXPECT_TRUE (chip.isDragging());
        // The move comes in two parts to prove that distances do not pile up. At half way a 100
        // pixel drag has added 0.25, and the full offset must then give 0.7, not 0.95. Both writes
        // have to share one begin and one end.
        mouse.drag (middle.translated (0.0f, c.dy * 0.5f), MouseDriver::left (c.mods));
        mouse.drag (middle.translated (0.0f, c.dy), MouseDriver::left (c.mods));
        mouse.release (middle.translated (0.0f, c.dy), MouseDriver::left (c.mods));

        EXPECT_NEAR (parameter ("outputGain").getValue(), c.expected, 1.0e-5f) << c.dy << " " << c.mods;
        EXPECT_EQ (log.count ('b'), 1);
        EXPECT_EQ (log.count ('e'), 1);
        EXPECT_TRUE (log.writesAreInsideGestures());
        EXPECT_FALSE (chip.isDragging());
    }

    // A click without movement writes nothing and opens no gesture.
    ValueChip chip (processor.apvts, "outputGain", {});
    HostGestureLog log (parameter ("outputGain"));
    MouseDriver mouse (chip);
    mouse.press (middle);
    mouse.release (middle);
    // A press already counts as dragging, as checked above, but the host's gesture may not begin
    // until the value moves. Otherwise a plain click would leave an empty gesture with the host.
    EXPECT_TRUE (log.events().empty());
}

TEST_F (ValueChipFixture, ArrowsStepFloatsByOneHundredthAndChoicesByOneWithoutWrapping)
{
    struct Case { const char* id; float start; int keyCode; int mods; float expected; const char* events; };
    // Five choices with indices 0 to 4 spread evenly over 0 to 1, so index 2 is 0.5 and one step
    // is 0.25.
    const auto octave = [] (int index) { return (float) index / 4.0f; };
    // 0.995 plus a step of 0.01 would pass the top and is held at 1. Shift makes a float step ten
    // times smaller, 0.5 to 0.501, but a choice still moves by a whole index, 2 to 1.
    const Case cases[] {
        { "outputGain", 0.995f, juce::KeyPress::upKey, 0, 1.0f, "bve" },
        { "outputGain", 0.5f, juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0.501f, "bve" },
        { "outputGain", 0.5f, juce::KeyPress::leftKey, 0, 0.49f, "bve" },
        { "outputGain", 1.0f, juce::KeyPress::rightKey, 0, 1.0f, "" },           // nothing to change, nothing sent
        { "octave", octave (2), juce::KeyPress::rightKey, 0, octave (3), "bve" },
        { "octave", octave (2), juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, octave (1), "bve" },
        { "octave", octave (4), juce::KeyPress::rightKey, 0, octave (4), "" },   // no wrap past the last choice
        { "octave", octave (0), juce::KeyPress::leftKey, 0, octave (0), "" },
    };

    for (const auto& c : cases)
    {
        ValueChip chip (processor.apvts, c.id, {});
        setNormalised (c.id, c.start);
        HostGestureLog log (parameter (c.id));

        // The key counts as handled even at the end of the range where nothing is sent, so it does
        // not travel on to a parent component.
        EXPECT_TRUE (chip.keyPressed (key (c.keyCode, c.mods)));
        EXPECT_NEAR (parameter (c.id).getValue(), c.expected, 1.0e-5f) << c.id << " from " << c.start;
        EXPECT_EQ (log.kinds(), c.events) << c.id << " from " << c.start;
    }

    ValueChip chip (processor.apvts, "outputGain", {});
    // Keys the chip has no use for return false, which lets JUCE offer them to others. A chip
    // without a parameter turns down the editing keys as well.
    EXPECT_FALSE (chip.keyPressed (key ('a')));
    ValueChip unattached;
    EXPECT_FALSE (unattached.keyPressed (key (juce::KeyPress::upKey)));
    EXPECT_FALSE (unattached.keyPressed (key (juce::KeyPress::returnKey)));
}

TEST_F (ValueChipFixture, ANonFiniteValueReadsAsTheDefaultAndCanBeMended)
{
    ValueChip master (processor.apvts, "outputGain", {});
    setNormalised ("outputGain", std::numeric_limits<float>::quiet_NaN());

    EXPECT_EQ (master.getValueText(), zelvane::ui::widgets::formatDecibels (-6.0));
    // The step has to start from the default, as the text does. Adding 0.01 to the NaN itself
    // would give NaN again, and the parameter could not be recovered from the chip.
    EXPECT_TRUE (master.keyPressed (key (juce::KeyPress::upKey)));
    EXPECT_TRUE (std::isfinite (plain ("outputGain")));
    EXPECT_NEAR (parameter ("outputGain").getValue(), parameter ("outputGain").getDefaultValue() + 0.01f, 1.0e-5f);
}

TEST_F (ValueChipFixture, WheelStepsAreGesturesOfTheirOwn)
{
    ValueChip chip (processor.apvts, "outputGain", {});
    setNormalised ("outputGain", 0.5f);
    HostGestureLog log (parameter ("outputGain"));
    juce::MouseWheelDetails wheel {};

    wheel.deltaY = 0.5f;
    // Half a wheel unit moves the value by 0.005, so two of them take 0.5 to 0.51. Each movement
    // opens and closes its own gesture, since a wheel has no release that could end a longer one.
    chip.mouseWheelMove (MouseDriver (chip).event (middle, {}), wheel);
    chip.mouseWheelMove (MouseDriver (chip).event (middle, {}), wheel);
    EXPECT_NEAR (parameter ("outputGain").getValue(), 0.51f, 1.0e-5f);
    EXPECT_EQ (log.kinds(), "bvebve");
}

TEST_F (ValueChipFixture, AltClickResetsToTheDefaultInOneGesture)
{
    ValueChip master (processor.apvts, "outputGain", {});
    setNormalised ("outputGain", 0.9f);
    HostGestureLog log (parameter ("outputGain"));
    MouseDriver mouse (master);

    mouse.press (middle, MouseDriver::left (juce::ModifierKeys::altModifier));
    mouse.release (middle, MouseDriver::left (juce::ModifierKeys::altModifier));
    EXPECT_NEAR (plain ("outputGain"), -6.0f, 1.0e-4f);
    // The alt press must not leave the chip dragging, or later movement would pull the value away
    // from the default again.
    EXPECT_FALSE (master.isDragging());
    EXPECT_EQ (log.kinds(), "bve");

    // At the default already: nothing is sent.
    log.clear();
    mouse.press (middle, MouseDriver::left (juce::ModifierKeys::altModifier));
    EXPECT_TRUE (log.events().empty());
}

TEST_F (ValueChipFixture, SwitchFlipsOnClickAndSpaceAndReturnOpensTheEditor)
{
    ValueChip on (processor.apvts, "filterEnabled", "on");
    HostGestureLog log (parameter ("filterEnabled"));
    EXPECT_EQ (on.getValueText(), "ON");

    // On a switch, space flips the value, while on a continuous parameter it opens the editor, as
    // the typed value test shows. Return opens the editor on both.
    EXPECT_TRUE (on.keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_EQ (plain ("filterEnabled"), 0.0f);
    EXPECT_EQ (on.getValueText(), "OFF");

    MouseDriver mouse (on);
    mouse.press (middle);
    mouse.release (middle);
    EXPECT_EQ (plain ("filterEnabled"), 1.0f);
    EXPECT_FALSE (on.isDragging());
    EXPECT_EQ (log.kinds(), "bvebve");

    EXPECT_TRUE (on.keyPressed (key (juce::KeyPress::returnKey)));
    ASSERT_NE (on.getInlineEditor(), nullptr);
    // The editor starts with the number behind the switch, not with the word ON.
    EXPECT_EQ (on.getInlineEditor()->getText(), "1");
}

TEST_F (ValueChipFixture, TypedValuesCommitOnReturnInOneGesture)
{
    ValueChip glide (processor.apvts, "glideTime", {});
    HostGestureLog log (parameter ("glideTime"));

    struct Case { const char* typed; int keyCode; float expectedSeconds; const char* events; };
    // The cases run in order on one chip and build on the first: after "500 ms" the value is 0.5
    // seconds, and the next three must leave it there. Text that is no number is dropped, escape
    // discards the entry, and a bare "0.5" is taken as seconds and so changes nothing. "9 s" ends
    // at the upper limit of 2.
    const Case cases[] {
        { "500 ms", juce::KeyPress::returnKey, 0.5f, "bve" },
        { "abc", juce::KeyPress::returnKey, 0.5f, "" },
        { "1.5 s", juce::KeyPress::escapeKey, 0.5f, "" },
        { "0.5", juce::KeyPress::returnKey, 0.5f, "" },       // the same value: nothing sent
        { "9 s", juce::KeyPress::returnKey, 2.0f, "bve" },    // clamped to the range
    };

    for (const auto& c : cases)
    {
        log.clear();
        EXPECT_TRUE (glide.keyPressed (key (juce::KeyPress::spaceKey)));
        // Fetched anew in each round, because the editor is gone once an entry has been finished.
        auto* editor = glide.getInlineEditor();
        ASSERT_NE (editor, nullptr);
        // The editor is inset by 4 pixels at the sides and 2 at the top and bottom: 87 - 8 = 79
        // and 44 - 4 = 40.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (4, 2, 79, 40));
        editor->setText (c.typed);
        editor->keyPressed (key (c.keyCode));
        // JUCE's text editor reports return and escape through a posted message, so the chip hears
        // of the key and closes the editor after the messages have run.
        ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return glide.getInlineEditor() == nullptr; })) << c.typed;

        EXPECT_NEAR (plain ("glideTime"), c.expectedSeconds, 1.0e-4f) << c.typed;
        EXPECT_EQ (log.kinds(), c.events) << c.typed;
    }
}

TEST_F (ValueChipFixture, ValueTextFollowsItsRules)
{
    ValueChip glide (processor.apvts, "glideTime", {});
    EXPECT_EQ (glide.getValueText(), "0 ms");

    ValueChip octave (processor.apvts, "octave", {});
    EXPECT_EQ (octave.getValueText(), "0");

    // A formatter replaces the built-in text and is given the value in seconds. Setting an empty
    // one brings the built-in text back.
    glide.setFormatter ([] (double seconds) { return "G " + juce::String (seconds, 1); });
    EXPECT_EQ (glide.getValueText(), "G 0.0");
    glide.setFormatter ({});
    EXPECT_EQ (glide.getValueText(), "0 ms");

    ValueChip unattached;
    EXPECT_EQ (unattached.getValueText(), juce::String());
    // An unknown ID is no error: the chip keeps its caption but has no parameter, and so no text.
    ValueChip missing (processor.apvts, "noSuchParameter", "x");
    EXPECT_EQ (missing.getParameter(), nullptr);
    EXPECT_EQ (missing.getValueText(), juce::String());
    EXPECT_EQ (missing.getTitle(), "x");
}

TEST_F (ValueChipFixture, RateChipNamesTheDivisionWhileSyncedAndRepaintsWhenTheSyncChanges)
{
    /** On screen, so that a repaint really paints. */
    struct ShownChip : ValueChip
    {
        using ValueChip::ValueChip;
        // Counts the paints and then draws as usual, so the window shows a normal chip.
        void paint (juce::Graphics& g) override { ++paints; ValueChip::paint (g); }
        std::atomic<int> paints { 0 };
    } rate (processor.apvts, "lfo1Rate", {});

    EXPECT_EQ (rate.getValueText(), "1.00 Hz");
    // With an empty caption the parameter's ID serves as the title.
    EXPECT_EQ (rate.getTitle(), "lfo1Rate");

    // Set before the window exists, because JUCE gives a component that is not opaque a
    // semi-transparent window.
    rate.setOpaque (true);
    rate.addToDesktop (0);
    rate.setVisible (true);
    // Waits for the first paint before waiting for quiet. A window that has not painted yet is
    // quiet too, and its first paint would then be mistaken for a reaction to a parameter.
    zelvane::test::pumpMessagesUntil ([&] { return rate.paints > 0; });
    // The window system may expose the new window more than once, late on a busy machine.
    ASSERT_TRUE (zelvane::test::pumpMessagesUntilQuiet ([&] { return rate.paints.load(); }));

    // Another parameter changing paints nothing.
    const int settled = rate.paints;
    setNormalised ("filterReso", 0.7f);
    zelvane::test::pumpMessagesFor (60);
    EXPECT_EQ (rate.paints, settled);

    // Automation of the sync switch from another thread: the chip repaints on the message thread.
    std::thread automation ([this] { setNormalised ("lfo1Sync", 1.0f); });
    // Once the thread has been joined the write is complete, but no message has been pumped. The
    // new text must therefore come straight from the parameters, while the repaint checked after
    // it may need the message loop.
    automation.join();
    EXPECT_EQ (rate.getValueText(), "1/8");
    EXPECT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return rate.paints > settled; }, 1000));

    rate.removeFromDesktop();
}

TEST (ValueChip, ValueWithoutARuleShowsItsOwnTextOrTwoDecimals)
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    // This parameter has no text function of its own, so the chip falls back to two decimals and
    // 2.5 reads "2.50". The second one supplies its own text, which is used as it is.
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "plainNumber", 1 }, "plain",
                                                        juce::NormalisableRange<float> (0.0f, 10.0f), 2.5f));
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "withUnit", 1 }, "unit",
                                                        juce::NormalisableRange<float> (0.0f, 10.0f), 2.5f,
                                                        juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                                            [] (float v, int) { return juce::String (v, 1) + " st"; })));
    zelvane::test::ParameterTreeProcessor host (std::move (l));

    EXPECT_EQ (ValueChip (host.apvts, "plainNumber", {}).getValueText(), "2.50");
    EXPECT_EQ (ValueChip (host.apvts, "withUnit", {}).getValueText(), "2.5 st");
}

TEST_F (ValueChipFixture, DropsAssignToTheParametersDestinationAndShowTheSourceBar)
{
    ValueChip master (processor.apvts, "outputGain", {});
    ValueChip glide (processor.apvts, "glideTime", {});

    EXPECT_TRUE (master.isInterestedInDragSource (drag ("lfo1")));
    // An empty description names no source, so the chip does not offer itself as a target.
    EXPECT_FALSE (master.isInterestedInDragSource (drag (juce::var())));

    master.itemDragEnter (drag ("lfo1"));
    EXPECT_TRUE (master.isDropHovering());
    master.itemDropped (drag ("lfo1"));
    EXPECT_FALSE (master.isDropHovering());
    // The drop lands in slot 2, which depends on the routes a new processor starts with. Changing
    // those defaults would shift the slot numbers used in this test and in the one with two
    // processors.
    EXPECT_EQ (slotIndex (2, "Source"), dsp::sourceLfo1);
    EXPECT_EQ (slotIndex (2, "Dest"), dsp::destOutput);
    EXPECT_EQ (master.getSourceBarColours(), bar ({ palette::sourceLfo }));

    // Glide is no destination: nothing is assigned and no bar is shown.
    glide.itemDropped (drag ("lfo1"));
    // Slot 3 is the one the next accepted drop takes, so it would show a route made by mistake.
    EXPECT_EQ (slotIndex (3, "Source"), dsp::sourceOff);
    EXPECT_TRUE (glide.getSourceBarColours().isEmpty());

    // The bar shows the route while it lasts; a drop that finds every slot busy elsewhere fails.
    ValueChip osc1 (processor.apvts, "osc1Level", {});
    osc1.itemDropped (drag ("velocity"));
    EXPECT_EQ (osc1.getSourceBarColours(), bar ({ palette::sourceVelocity }));
    EXPECT_EQ (slotIndex (3, "Dest"), dsp::destOsc1Level);
    // Turns the new route in slot 3 to another destination and uses up the last free slot. The
    // repeated drop then has nowhere to go, the bar is empty, and a search for the destination
    // returns 0, which stands for no slot since slots count from 1.
    matrix::setChoiceIndex (processor.apvts, "mod3Dest", dsp::destCutoff);
    matrix::assignSource (processor.apvts, dsp::sourceModWheel, dsp::destDrive);
    osc1.itemDropped (drag ("velocity"));
    EXPECT_TRUE (osc1.getSourceBarColours().isEmpty());
    EXPECT_EQ (matrix::findSlotForDestination (processor.apvts, dsp::destOsc1Level), 0);

    // A handler of its own takes every drop instead, and the bar shows what it was handed.
    juce::String handed;
    // With a handler set, the chip shows a bar even though glide is no modulation destination: the
    // colour follows the text that was handed over, not a slot.
    glide.onSourceDropped = [&handed] (const juce::String& s) { handed = s; };
    glide.itemDropped (drag ("key"));
    EXPECT_EQ (handed, "key");
    EXPECT_EQ (glide.getSourceBarColours(), bar ({ palette::sourceKey }));

    ValueChip unattached;
    unattached.itemDropped (drag ("lfo1"));
    EXPECT_TRUE (unattached.getSourceBarColours().isEmpty());
}

TEST_F (ValueChipFixture, SourceBarTakesEveryRouteToItsDestinationInSlotOrder)
{
    using zelvane::params::SlotPart;
    using zelvane::params::slotParameterId;

    struct Route { int slot, source, destination; };
    struct Case { const char* what; std::vector<Route> routes; juce::Array<juce::Colour> expected; };
    // The expected colours are listed by slot number. In the last case slot 4 feeds another
    // destination, so its colour is missing from the bar.
    const Case cases[] {
        { "the last slot alone", { { 4, dsp::sourceKey, dsp::destOutput } }, bar ({ palette::sourceKey }) },
        { "every slot",
          { { 1, dsp::sourceVelocity, dsp::destOutput }, { 2, dsp::sourceLfo1, dsp::destOutput },
            { 3, dsp::sourceModWheel, dsp::destOutput }, { 4, dsp::sourceKey, dsp::destOutput } },
          bar ({ palette::sourceVelocity, palette::sourceLfo, palette::sourceModWheel, palette::sourceKey }) },
        { "the last slot aimed elsewhere",
          { { 2, dsp::sourceLfo1, dsp::destOutput }, { 4, dsp::sourceKey, dsp::destDrive } },
          bar ({ palette::sourceLfo }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The processor is shared by the cases, so routes would carry over. Switching the source
        // off is enough: after the second case slots 1 and 3 still aim at the output, yet the
        // third expects the LFO colour alone.
        for (int slot = 1; slot <= dsp::numModSlots; ++slot)
            matrix::setChoiceIndex (processor.apvts, slotParameterId (slot, SlotPart::source), dsp::sourceOff);

        // One chip follows the slots as they change, the other reads them when it is made.
        ValueChip following (processor.apvts, "outputGain", {});
        for (const auto& r : c.routes)
        {
            matrix::setChoiceIndex (processor.apvts, slotParameterId (r.slot, SlotPart::source), r.source);
            matrix::setChoiceIndex (processor.apvts, slotParameterId (r.slot, SlotPart::destination), r.destination);
        }

        // The result of the wait is ignored on purpose. If it runs out, the comparison below fails
        // and prints both lists of colours.
        zelvane::test::pumpMessagesUntil ([&] { return following.getSourceBarColours() == c.expected; });
        EXPECT_EQ (barText (following.getSourceBarColours()), barText (c.expected));
        // This chip is made after the slots were set and is read without pumping, so it must
        // collect its bar while it is being constructed.
        EXPECT_EQ (barText (ValueChip (processor.apvts, "outputGain", {}).getSourceBarColours()), barText (c.expected));
    }
}

TEST_F (ValueChipFixture, DropsReachOnlyTheChipsOwnProcessor)
{
    ZelvaneAudioProcessor other;
    ValueChip otherMaster (other.apvts, "outputGain", {});
    // Watches the slot that the drop fills in the other processor. The same slot here must stay
    // silent.
    HostGestureLog log (parameter ("mod2Source"));

    otherMaster.itemDropped (drag ("lfo1"));
    EXPECT_EQ (matrix::findSlotForDestination (other.apvts, dsp::destOutput), 2);
    EXPECT_EQ (matrix::findSlotForDestination (processor.apvts, dsp::destOutput), 0);
    EXPECT_TRUE (log.events().empty());
}

TEST_F (ValueChipFixture, ChipGoneWithAChangeStillQueuedIsSafe)
{
    auto chip = std::make_unique<ValueChip> (processor.apvts, "outputGain", "out");
    setNormalised ("outputGain", 0.3f);
    // The chip is destroyed before any message is pumped, so an update still waiting for it would
    // run during the pumping below, when it no longer exists.
    chip.reset();
    zelvane::test::pumpMessagesFor (30);

    // A drag cut short by destruction still ends its gesture.
    HostGestureLog log (parameter ("outputGain"));
    chip = std::make_unique<ValueChip> (processor.apvts, "outputGain", "out");
    MouseDriver mouse (*chip);
    mouse.press (middle);
    mouse.drag (middle.translated (0.0f, -20.0f));
    // There has been no release, so the chip's destruction has to send the end event. Without it
    // the host would go on treating the parameter as held. The mouse driver still refers to the
    // chip and must not be used after this.
    chip.reset();
    EXPECT_TRUE (log.writesAreInsideGestures());
    EXPECT_EQ (log.count ('e'), 1);
}

TEST_F (ValueChipFixture, SizesAndPaintingInItsStates)
{
    zelvane::ui::LookAndFeel lookAndFeel;
    zelvane::test::SnapshotSheet sheet;

    ValueChip glide (processor.apvts, "glideTime", {});
    EXPECT_EQ (glide.getBounds(), juce::Rectangle<int> (0, 0, 87, 44));
    ValueChip on (processor.apvts, "filterEnabled", "on");
    // The caption needs room beside the value, so the preferred width grows with it.
    EXPECT_GT (on.getPreferredWidth(), ValueChip (processor.apvts, "filterEnabled", {}).getPreferredWidth());

    // At 0 and 1 pixels the insets take up more than there is, so painting has to cope with areas
    // that have nothing left in them.
    for (auto* chip : { &glide, &on })
        for (auto [w, h] : { std::pair { 87, 44 }, std::pair { 0, 0 }, std::pair { 1, 1 } })
            EXPECT_TRUE (zelvane::test::paintsAtSize (*chip, w, h)) << w << " x " << h;

    setNormalised ("glideTime", 0.6f);
    sheet.add (glide);                                              // glide, no caption

    ValueChip master (processor.apvts, "outputGain", {});
    master.itemDropped (drag ("lfo1"));
    sheet.add (master);                                             // with the LFO's source bar
    // No matching exit follows, so the chip is still in its hover state when the sheet takes it.
    master.itemDragEnter (drag ("key"));
    sheet.add (master);                                             // a drag over it

    // Widened to the preferred width, because the caption has to fit for this picture.
    on.setSize (on.getPreferredWidth(), 44);
    sheet.add (on);                                                 // caption beside the value
    MouseDriver (on).press (middle);
    sheet.add (on);                                                 // switched off
    // Called directly, since no real pointer is over the chip.
    on.mouseEnter (MouseDriver (on).event (middle, {}));
    sheet.add (on);                                                 // hovered

    // Keeps the size it was made with instead of its preferred width, which is what leaves the
    // caption out.
    ValueChip cutoff (processor.apvts, "filterCutoff", "cutoff");
    sheet.add (cutoff);                                             // caption does not fit: value alone
    cutoff.setSize (40, 44);
    sheet.add (cutoff);                                             // shrunk, then cut
    cutoff.setEnabled (false);
    cutoff.setSize (87, 44);
    sheet.add (cutoff);                                             // disabled

    ValueChip typing (processor.apvts, "outputGain", {});
    // Set before the editor opens, so that the editor inside the chip takes its look from it. It
    // is taken off again at the end, while both still exist.
    typing.setLookAndFeel (&lookAndFeel);
    typing.keyPressed (key (juce::KeyPress::returnKey));
    sheet.add (typing);                                             // inline editor open

    // Checks that the sheet was written; the pictures themselves are for looking at and are not
    // compared here.
    EXPECT_TRUE (sheet.write ("value-chip").existsAsFile());
    typing.setLookAndFeel (nullptr);
}
