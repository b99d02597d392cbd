/*
 * Tests the functions that connect knobs, matrix slots and the engine. Assigning, removing and
 * describing work straight on the slot parameters of a real processor. Wiring a knob enters it in
 * a registry shared between processors, and a refresh of one processor brings slot state, engine
 * outputs and the pending MIDI learn to that processor's knobs. A knob can lag behind the
 * parameters until refreshModulationRings runs, so the ring cases call it before looking. Slot
 * numbers count from 1, with 0 for none, and source or destination 0 means off. The last cases run
 * two processors side by side, or two owners of one hook, to show that they stay apart.
 */
#include "ui/widgets/ModulationWiring.h"

#include "dsp/ModulationTypes.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Palette.h"
#include "ui/widgets/KnobWidget.h"

#include "support/HostGestureLog.h"
#include "support/KnobWidgetTestAccess.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
namespace matrix = zelvane::ui::matrix;
namespace dsp = zelvane::dsp;
using zelvane::test::HostGestureLog;
using zelvane::test::MouseDriver;
using zelvane::ui::widgets::KnobWidget;

/** Reads and writes one matrix slot of a real processor in plain units. */
struct Slot
{
    // A reference, so a Slot must not outlive its processor.
    ZelvaneAudioProcessor& processor;
    int n;

    juce::String id (const char* suffix) const { return "mod" + juce::String (n) + suffix; }
    int source() const { return matrix::choiceIndexOf (processor.apvts, id ("Source")); }
    int destination() const { return matrix::choiceIndexOf (processor.apvts, id ("Dest")); }
    float amount() const { return processor.apvts.getRawParameterValue (id ("Amount"))->load(); }

    // Makes three separate writes, source first, so for a moment the slot pairs the new source
    // with its old destination.
    void set (int newSource, int newDestination, float newAmount) const
    {
        matrix::setChoiceIndex (processor, id ("Source"), newSource);
        matrix::setChoiceIndex (processor, id ("Dest"), newDestination);
        matrix::setParameterValue (processor, id ("Amount"), newAmount);
    }
};

std::vector<juce::AudioProcessorParameter*> slotParameters (ZelvaneAudioProcessor& processor)
{
    std::vector<juce::AudioProcessorParameter*> parameters;
    for (int n = 1; n <= dsp::numModSlots; ++n)
        for (const char* suffix : { "Source", "Dest", "Amount" })
            parameters.push_back (processor.apvts.getParameter ("mod" + juce::String (n) + suffix));
    return parameters;
}

/** A processor at its default patch (slot 1: velocity to amp, the others off). */
struct MatrixFixture : ::testing::Test
{
    ZelvaneAudioProcessor processor;
    Slot slot1 { processor, 1 }, slot2 { processor, 2 }, slot3 { processor, 3 }, slot4 { processor, 4 };

    void fillAllSlotsElsewhere()
    {
        // Slot 1 keeps its default route to amp, so after this no slot is free and none serves the
        // cutoff.
        slot2.set (dsp::sourceLfo1, dsp::destDrive, 0.5f);
        slot3.set (dsp::sourceKey, dsp::destOsc1Dcw, 0.5f);
        slot4.set (dsp::sourceModWheel, dsp::destResonance, 0.5f);
    }
};

// A middle dot between spaces. It is read as UTF-8 explicitly, because JUCE's plain char
// constructor expects ASCII.
const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");
} // namespace

//==================================================================================================
TEST_F (MatrixFixture, DefaultPatchHasVelocityToAmpInSlotOne)
{
    EXPECT_EQ (slot1.source(), dsp::sourceVelocity);
    EXPECT_EQ (slot1.destination(), dsp::destAmp);
    for (const auto* s : { &slot2, &slot3, &slot4 })
        EXPECT_EQ (s->source(), dsp::sourceOff);
    EXPECT_EQ (matrix::countActiveRoutes (processor), 1);
}

TEST_F (MatrixFixture, AssignFillsTheFirstFreeSlotAndDescribesIt)
{
    HostGestureLog log (slotParameters (processor));

    // Slot 1 is taken by the default route, so slot 2 is the first free one.
    EXPECT_TRUE (matrix::assignSource (processor, dsp::sourceLfo1, dsp::destCutoff));

    EXPECT_EQ (slot2.source(), dsp::sourceLfo1);
    EXPECT_EQ (slot2.destination(), dsp::destCutoff);
    EXPECT_NEAR (slot2.amount(), 0.35f, 1.0e-6f);
    EXPECT_EQ (matrix::findSlotForDestination (processor, dsp::destCutoff), 2);
    EXPECT_EQ (matrix::describeModulation (processor, dsp::destCutoff), "Modulating: LFO 1" + dot + "+35 %");
    EXPECT_EQ (log.count ('b'), 3);
    EXPECT_TRUE (log.writesAreInsideGestures());
}

TEST_F (MatrixFixture, AssignReusesTheDestinationsSlotWhicheverSlotHoldsIt)
{
    // The other slots stay free, so a search that missed the holding slot would duplicate the
    // route into a free one. Both forms must agree.
    struct Case { float amountBefore; float amountAfter; };
    // An amount close to zero counts as unset and becomes 0.35: 0.0005 does, while -0.002 is kept,
    // sign included. The limit therefore lies somewhere between those two magnitudes.
    const Case amounts[] { { 0.6f, 0.6f }, { -0.002f, -0.002f }, { 0.0f, 0.35f }, { 0.0005f, 0.35f } };
    // The loops run to numModSlots over these four pointers, so more slots would need more entries
    // here.
    Slot* slots[] { &slot1, &slot2, &slot3, &slot4 };

    for (bool treeForm : { false, true })
    {
        for (int held = 0; held < dsp::numModSlots; ++held)
        {
            for (const auto c : amounts)
            {
                SCOPED_TRACE (testing::Message() << "slot " << held + 1 << ", amount " << c.amountBefore
                                                 << (treeForm ? ", tree form" : ", processor form"));
                // Clears what the last round left, slot 1's default route included, so that the
                // expectations below hold for each slot other than the held one.
                for (auto* s : slots)
                    s->set (dsp::sourceOff, dsp::destOff, 0.0f);
                slots[held]->set (dsp::sourceKey, dsp::destCutoff, c.amountBefore);

                // The new source differs from the stored one, which shows that the slot is
                // rewritten and not just found.
                EXPECT_TRUE (treeForm ? matrix::assignSource (processor.apvts, dsp::sourceAftertouch, dsp::destCutoff)
                                      : matrix::assignSource (processor, dsp::sourceAftertouch, dsp::destCutoff));

                for (int n = 0; n < dsp::numModSlots; ++n)
                {
                    const bool isHeld = n == held;
                    EXPECT_EQ (slots[n]->source(), isHeld ? dsp::sourceAftertouch : dsp::sourceOff) << "slot " << n + 1;
                    EXPECT_EQ (slots[n]->destination(), isHeld ? dsp::destCutoff : dsp::destOff) << "slot " << n + 1;
                }
                // The tolerance is small enough to tell a kept -0.002 from an amount that was
                // reset to 0.
                EXPECT_NEAR (slots[held]->amount(), c.amountAfter, 1.0e-4f);
            }
        }
    }
}

TEST_F (MatrixFixture, RemovalKeepsTheDestinationForTheNextAssignment)
{
    matrix::assignSource (processor, dsp::sourceLfo1, dsp::destCutoff);
    matrix::setParameterValue (processor, "mod2Amount", -0.8);
    HostGestureLog log (slotParameters (processor));

    matrix::removeModulation (processor, dsp::destCutoff);
    EXPECT_TRUE (log.writesAreInsideGestures());
    EXPECT_EQ (slot2.destination(), dsp::destCutoff);
    EXPECT_EQ (slot2.source(), dsp::sourceOff);
    EXPECT_FLOAT_EQ (slot2.amount(), 0.0f);
    // The slot still stores the cutoff, but without a source it does not count as a route, so the
    // lookup answers 0.
    EXPECT_EQ (matrix::findSlotForDestination (processor, dsp::destCutoff), 0);
    EXPECT_EQ (matrix::describeModulation (processor, dsp::destCutoff), juce::String());

    // The next assignment to the cutoff reuses that slot, with a fresh amount.
    matrix::assignSource (processor, dsp::sourceVelocity, dsp::destCutoff);
    EXPECT_EQ (slot2.source(), dsp::sourceVelocity);
    // Removal set the amount to 0, which is why 0.35 applies and not the earlier -0.8.
    EXPECT_NEAR (slot2.amount(), 0.35f, 1.0e-6f);
}

TEST_F (MatrixFixture, AssignRefusesWhenEverySlotServesAnotherDestination)
{
    fillAllSlotsElsewhere();
    HostGestureLog log (slotParameters (processor));

    EXPECT_FALSE (matrix::assignSource (processor, dsp::sourceLfo1, dsp::destCutoff));
    // A refusal writes nothing, not even an empty gesture.
    EXPECT_TRUE (log.events().empty());

    // Both forms refuse a source or destination below 1 at once, even where a slot would match.
    EXPECT_FALSE (matrix::assignSource (processor.apvts, 0, dsp::destDrive));
    EXPECT_FALSE (matrix::assignSource (processor.apvts, dsp::sourceKey, 0));
    // Slot 2 holds drive at this point, so without the early refusal a source of 0 could match it
    // and switch its route off.
    EXPECT_FALSE (matrix::assignSource (processor, 0, dsp::destDrive));
    EXPECT_FALSE (matrix::assignSource (processor, -1, dsp::destDrive));
    EXPECT_FALSE (matrix::assignSource (processor, dsp::sourceKey, 0));
    EXPECT_TRUE (log.events().empty());
    EXPECT_TRUE (matrix::assignSource (processor.apvts, dsp::sourceAftertouch, dsp::destDrive));
    EXPECT_EQ (slot2.source(), dsp::sourceAftertouch);
}

TEST_F (MatrixFixture, DescriptionWritesTheRoundedSignedPercentage)
{
    const struct { int source; float amount; const char* text; } cases[] = {
        { dsp::sourceVelocity, -0.5f, "Modulating: Velocity" },
        { dsp::sourceVelocity, 0.0f, "Modulating: Velocity" },
        { dsp::sourceDcwEnvOsc2, 1.0f, "Modulating: DCW env osc 2" },
        { dsp::sourceModWheel, -0.004f, "Modulating: Mod wheel" },
    };
    // Paired with the cases by index. -0.004 is -0.4 percent and rounds to zero, which is written
    // with a plus here, whereas the matrix page's bar shows zero without a sign.
    const char* const percentages[] = { "-50 %", "+0 %", "+100 %", "+0 %" };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        slot2.set (cases[i].source, dsp::destDrive, cases[i].amount);
        EXPECT_EQ (matrix::describeModulation (processor, dsp::destDrive),
                   juce::String (cases[i].text) + dot + percentages[i]);
    }
}

TEST_F (MatrixFixture, ActiveRoutesNeedBothSourceAndDestination)
{
    slot2.set (dsp::sourceKey, dsp::destOff, 0.5f);
    slot3.set (dsp::sourceOff, dsp::destCutoff, 0.5f);
    EXPECT_EQ (matrix::countActiveRoutes (processor), 1);

    // Amp now has two slots, velocity in slot 1 and key in slot 4; routes are counted per slot,
    // not per destination.
    slot4.set (dsp::sourceKey, dsp::destAmp, 0.5f);
    EXPECT_EQ (matrix::countActiveRoutes (processor), 2);
}

TEST (ModulationTables, LookupsFollowTheIdentifiers)
{
    EXPECT_EQ (matrix::destinationForParameterId ("glideTime"), 0);
    EXPECT_EQ (matrix::destinationForParameterId ("outputGain"), dsp::destOutput);
    EXPECT_EQ (matrix::destinationForParameterId ("filterCutoff"), dsp::destCutoff);
    EXPECT_EQ (matrix::destinationForParameterId ("osc2PulseWidth"), dsp::destOsc2PulseWidth);

    const juce::StringArray ids { "velocity", "key", "modwheel", "aftertouch", "lfo1", "dcw1Env", "dcw2Env" };
    // Source 0 is off and has no id in this list, so the first id belongs to index 1.
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (matrix::sourceIndexForId (ids[i]), i + 1);
    EXPECT_EQ (matrix::sourceIndexForId ("LFO1"), 0);
    EXPECT_EQ (matrix::sourceIndexForId (""), 0);

    EXPECT_EQ (matrix::sourceColourForId ("aftertouch"), zelvane::ui::palette::sourceAftertouch);
    EXPECT_EQ (matrix::sourceColourForId ("dcw2Env"), zelvane::ui::palette::sourceDcw2);
    EXPECT_EQ (matrix::sourceColourForId ("nothing"), zelvane::ui::palette::accent);

    // There is no entry for off, so a name sits one place before its source index: LFO 1 is at 4
    // here and at 5 in the tags.
    EXPECT_EQ (matrix::sourceDisplayNames().size(), 7);
    EXPECT_EQ (matrix::sourceDisplayNames()[4], "LFO 1");
    EXPECT_EQ (matrix::sourceTags.joinIntoString (","), "OFF,VEL,KEY,MWHL,AT,LFO1,DCW1,DCW2");
}

//==================================================================================================
TEST_F (MatrixFixture, RingsFollowSlotsAndTheEnginesOutputs)
{
    KnobWidget cutoff (KnobWidget::small, false, false), drive (KnobWidget::small, false, false);
    matrix::wireKnob (cutoff, processor, "filterCutoff", dsp::destCutoff);
    matrix::wireKnob (drive, processor, "drive", dsp::destDrive);
    EXPECT_TRUE (cutoff.isModulatable());
    EXPECT_FALSE (cutoff.getHasRouting());

    struct Case { float slot2Amount, slot2Output, slot3Output; int slot3Source; bool routed; double position; };
    // The position is 0.5 plus half the summed outputs, held within 0 to 1: 0.7 + 0.6 would give
    // 1.15 and stops at 1, and -0.4 gives 0.3.
    const Case cases[] = {
        { 0.5f, 0.7f, 0.6f, dsp::sourceKey, true, 1.0 },       // two live slots add up before the clamp
        { 0.5f, -0.4f, 0.0f, dsp::sourceOff, true, 0.3 },      // slot 3 off: its output is ignored
        { 0.0f, 0.0f, 0.0f, dsp::sourceOff, true, 0.5 },       // amount 0: ring shown, dot at twelve
    };

    for (const auto& c : cases)
    {
        slot2.set (dsp::sourceLfo1, dsp::destCutoff, c.slot2Amount);
        slot3.set (c.slot3Source, dsp::destCutoff, 0.5f);
        // The array counts from 0, so [1] belongs to slot 2. No audio runs in this case, so the
        // test stores the outputs itself.
        processor.engine.modSlotOutputs[1].store (c.slot2Output);
        processor.engine.modSlotOutputs[2].store (c.slot3Output);

        matrix::refreshModulationRings (processor);
        EXPECT_EQ (cutoff.getHasRouting(), c.routed);
        EXPECT_NEAR (cutoff.getModulationPosition(), c.position, 1.0e-6);
        EXPECT_FALSE (drive.getHasRouting());
        // After a refresh a knob without a route rests at 0.5, the middle, and not at 0.
        EXPECT_DOUBLE_EQ (drive.getModulationPosition(), 0.5);
    }

    // Remove the routing: the ring goes once no slot or output remains.
    processor.engine.modSlotOutputs[1].store (0.0f);
    matrix::removeModulation (processor, dsp::destCutoff);
    matrix::refreshModulationRings (processor);
    EXPECT_FALSE (cutoff.getHasRouting());

    // A non-finite output never reaches the display.
    slot2.set (dsp::sourceLfo1, dsp::destCutoff, 0.5f);
    processor.engine.modSlotOutputs[1].store (std::numeric_limits<float>::quiet_NaN());
    matrix::refreshModulationRings (processor);
    // With the NaN dropped, slot 2 adds nothing and the dot rests in the middle.
    EXPECT_DOUBLE_EQ (cutoff.getModulationPosition(), 0.5);
}

TEST_F (MatrixFixture, RegistryDropsDeadKnobsAndHoldsOneEntryPerKnob)
{
    // Held by a pointer so that it can be destroyed before the test ends, while the registry still
    // has its entry.
    auto knob = std::make_unique<KnobWidget> (KnobWidget::small, false, false);
    matrix::wireKnob (*knob, processor, "filterCutoff", dsp::destCutoff);
    matrix::wireKnob (*knob, processor, "drive", dsp::destDrive);

    const auto entriesOf = [] (const juce::Component* k)
    {
        return std::count_if (matrix::knobRegistry().begin(), matrix::knobRegistry().end(),
                              [k] (const matrix::KnobRegistration& r) { return r.knob.get() == k; });
    };
    EXPECT_EQ (entriesOf (knob.get()), 1);

    // The registry is not tied to one processor, so the test compares two sizes instead of
    // expecting a fixed count.
    const auto size = matrix::knobRegistry().size();
    knob.reset();
    matrix::refreshModulationRings (processor);
    EXPECT_EQ (matrix::knobRegistry().size(), size - 1);
}

TEST_F (MatrixFixture, KnobDropsAndMenuAssignThroughTheSlots)
{
    KnobWidget cutoff (KnobWidget::small, false, false);
    matrix::wireKnob (cutoff, processor, "filterCutoff", dsp::destCutoff);

    EXPECT_TRUE (cutoff.isInterestedInDragSource ({ juce::var ("lfo1"), nullptr, {} }));
    cutoff.itemDropped ({ juce::var ("lfo1"), nullptr, {} });
    // No refresh has run since the drop, so the drop itself has to turn the ring on.
    EXPECT_TRUE (cutoff.getHasRouting());
    EXPECT_EQ (slot2.source(), dsp::sourceLfo1);
    EXPECT_EQ (slot2.destination(), dsp::destCutoff);

    // With every slot taken elsewhere the drop changes nothing and the ring stays off.
    matrix::removeModulation (processor, dsp::destCutoff);
    // Removal left slot 2 holding the cutoff, which would let the drop reuse it; the slot has to
    // be given another destination first.
    slot2.set (dsp::sourceKey, dsp::destDrive, 0.2f);
    fillAllSlotsElsewhere();
    KnobWidget another (KnobWidget::small, false, false);
    matrix::wireKnob (another, processor, "filterCutoff", dsp::destCutoff);
    another.itemDropped ({ juce::var (5), nullptr, {} });
    EXPECT_FALSE (another.getHasRouting());
    EXPECT_EQ (matrix::findSlotForDestination (processor, dsp::destCutoff), 0);
}

TEST_F (MatrixFixture, RingDragKeepsTheParameterItBeganWith)
{
    KnobWidget cutoff (KnobWidget::small, false, false);
    matrix::wireKnob (cutoff, processor, "filterCutoff", dsp::destCutoff);
    slot2.set (dsp::sourceLfo1, dsp::destCutoff, 0.2f);
    slot3.set (dsp::sourceKey, dsp::destDrive, 0.1f);
    // The route was written through the parameters, so the ring needs a refresh to light up before
    // it can be dragged.
    matrix::refreshModulationRings (processor);
    ASSERT_TRUE (cutoff.getHasRouting());

    HostGestureLog log (slotParameters (processor));
    MouseDriver mouse (cutoff);
    // A point near the knob's top edge, where a press takes hold of the ring and so of the amount.
    const juce::Point<float> onRing { 26.0f, 1.0f };

    mouse.press (onRing);
    ASSERT_TRUE (cutoff.isRingDragging());
    mouse.drag (onRing.translated (0.0f, -20.0f));
    // Each pixel upwards is worth 0.01: 0.2 + 20 x 0.01 = 0.4.
    EXPECT_NEAR (slot2.amount(), 0.4f, 1.0e-4f);

    // Meanwhile the matrix page moves the cutoff to slot 3: the drag still writes slot 2 and
    // closes the gesture it opened there.
    slot2.set (dsp::sourceOff, dsp::destOff, 0.0f);
    // From here on a lookup by destination would find slot 3, so the drag has to remember its slot
    // from the press.
    slot3.set (dsp::sourceKey, dsp::destCutoff, 0.1f);
    mouse.drag (onRing.translated (0.0f, -30.0f));
    mouse.release (onRing.translated (0.0f, -30.0f));

    // Counted from where the drag began, 0.2 + 30 x 0.01 = 0.5, and not from the 0 written in
    // between.
    EXPECT_NEAR (slot2.amount(), 0.5f, 1.0e-4f);
    EXPECT_NEAR (slot3.amount(), 0.1f, 1.0e-4f);
    EXPECT_TRUE (log.writesAreInsideGestures());
}

TEST_F (MatrixFixture, LearnArmsAndDisarmsWithTheProcessorsPendingTarget)
{
    KnobWidget cutoff (KnobWidget::small, false, false), drive (KnobWidget::small, false, false);
    matrix::wireKnob (cutoff, processor, "filterCutoff", dsp::destCutoff);
    matrix::wireKnob (drive, processor, "drive", dsp::destDrive);
    // Item 2 of the knob's menu is the learn entry; choosing it while the knob is armed cancels
    // the learn.
    auto chooseLearn = [] (KnobWidget& knob) { zelvane::ui::widgets::KnobWidgetTestAccess::choose (knob, 2); };

    chooseLearn (cutoff);
    EXPECT_TRUE (processor.isMidiLearnPending ("filterCutoff"));
    EXPECT_TRUE (cutoff.isLearnArmed());

    chooseLearn (cutoff);
    EXPECT_FALSE (processor.isMidiLearnPending ("filterCutoff"));
    EXPECT_FALSE (cutoff.isLearnArmed());

    // Another knob taking the learn disarms the first at the next refresh.
    chooseLearn (cutoff);
    // The processor holds one pending target, so choosing drive takes it over from the cutoff.
    chooseLearn (drive);
    matrix::refreshModulationRings (processor);
    EXPECT_FALSE (cutoff.isLearnArmed());
    EXPECT_TRUE (drive.isLearnArmed());

    // A controller arriving completes the learn on the audio thread; the knob follows.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 64), 0);
    // The test calls processBlock itself in place of an audio thread, so the learn is finished
    // when the call returns and the refresh after it can see that.
    processor.processBlock (buffer, midi);
    matrix::refreshModulationRings (processor);
    EXPECT_FALSE (drive.isLearnArmed());
}

//==================================================================================================
TEST (ModulationWiringInstances, TwoProcessorsNeverCross)
{
    ZelvaneAudioProcessor first, second;
    KnobWidget firstCutoff (KnobWidget::small, false, false), secondCutoff (KnobWidget::small, false, false);
    matrix::wireKnob (firstCutoff, first, "filterCutoff", dsp::destCutoff);
    matrix::wireKnob (secondCutoff, second, "filterCutoff", dsp::destCutoff);

    Slot { first, 2 }.set (dsp::sourceLfo1, dsp::destCutoff, 0.8f);
    first.engine.modSlotOutputs[1].store (0.8f);

    matrix::refreshModulationRings (first);
    EXPECT_TRUE (firstCutoff.getHasRouting());
    // The output of 0.8 moves the dot to 0.5 + 0.8 / 2 = 0.9.
    EXPECT_NEAR (firstCutoff.getModulationPosition(), 0.9, 1.0e-6);
    EXPECT_FALSE (secondCutoff.getHasRouting());
    // Still 0.0, the value from before a refresh; a refreshed knob without a route reads 0.5. The
    // difference shows that the first processor's refresh did not reach this knob.
    EXPECT_DOUBLE_EQ (secondCutoff.getModulationPosition(), 0.0);

    matrix::refreshModulationRings (second);
    EXPECT_FALSE (secondCutoff.getHasRouting());
    EXPECT_DOUBLE_EQ (secondCutoff.getModulationPosition(), 0.5);
    EXPECT_NEAR (firstCutoff.getModulationPosition(), 0.9, 1.0e-6);

    // Each knob's "Reveal in matrix" reaches the editor of its own processor.
    int firstEditorToken = 0, secondEditorToken = 0;
    std::vector<int> firstReveals, secondReveals;
    matrix::revealInMatrixHook (first).set (&firstEditorToken, [&] (int d) { firstReveals.push_back (d); });
    matrix::revealInMatrixHook (second).set (&secondEditorToken, [&] (int d) { secondReveals.push_back (d); });

    // Item 7 is the reveal entry, and the hook receives the knob's destination.
    zelvane::ui::widgets::KnobWidgetTestAccess::choose (secondCutoff, 7);
    EXPECT_TRUE (firstReveals.empty());
    EXPECT_EQ (secondReveals, std::vector<int> { dsp::destCutoff });

    matrix::revealInMatrixHook (first).clear (&firstEditorToken);
    matrix::revealInMatrixHook (second).clear (&secondEditorToken);
    // Both hooks are empty by now, so the choice has to go through without calling anyone.
    zelvane::ui::widgets::KnobWidgetTestAccess::choose (firstCutoff, 7);
    EXPECT_TRUE (firstReveals.empty());
}

TEST (ModulationWiringInstances, AnEditorClearsOnlyTheHookItSet)
{
    ZelvaneAudioProcessor processor;
    int oldEditor = 0, newEditor = 0;
    std::vector<int> hovered;

    matrix::routeHoverHook (processor).set (&oldEditor, [&] (int) { hovered.push_back (-1); });
    // The second set replaces the first; a -1 in the list would mean that the old lambda still
    // ran.
    matrix::routeHoverHook (processor).set (&newEditor, [&] (int d) { hovered.push_back (d); });
    // This is the order when an old editor closes after a new one has opened. Its token no longer
    // matches, so the new editor's hook must survive.
    matrix::routeHoverHook (processor).clear (&oldEditor);
    matrix::routeHoverHook (processor) (dsp::destDrive);
    EXPECT_EQ (hovered, std::vector<int> { dsp::destDrive });

    matrix::routeHoverHook (processor).clear (&newEditor);
    EXPECT_FALSE (matrix::routeHoverHook (processor).isSet());
    // Calling an empty hook does nothing, so a caller need not check isSet first.
    matrix::routeHoverHook (processor) (dsp::destDrive);
    EXPECT_EQ (hovered.size(), 1u);
}
