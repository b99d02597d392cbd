/*
 * Finds, fills, clears and describes modulation slots directly in the parameter tree, which holds
 * all the state. Slots count from 1 here, and a source or destination index of 0 means none. Reads
 * go through choiceIndexOf and amountOf, and writes end in writeAsGesture, so each changed
 * parameter is a host gesture of its own. The overloads that take a processor and have a tree
 * version pass its tree on to that version.
 */
#include "ui/widgets/ModulationAssignment.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "dsp/ModulationTypes.h"
#include "processor/ParameterTable.h"
#include "ui/widgets/ModulationTables.h"

#include <cmath>

namespace zelvane::ui::matrix
{
namespace
{
constexpr int numSlots = dsp::numModSlots;
constexpr float silentAmount = 0.001f;

using params::SlotPart;
using params::slotParameterId;

int sourceOf (juce::AudioProcessorValueTreeState& tree, int slot)
{
    return choiceIndexOf (tree, slotParameterId (slot, SlotPart::source));
}

int destinationOf (juce::AudioProcessorValueTreeState& tree, int slot)
{
    return choiceIndexOf (tree, slotParameterId (slot, SlotPart::destination));
}

/** The slot's amount in plain units, from the tree's raw value; 0 when missing. */
float amountOf (juce::AudioProcessorValueTreeState& tree, int slot)
{
    if (auto* raw = tree.getRawParameterValue (slotParameterId (slot, SlotPart::amount)))
        return raw->load();

    return 0.0f;
}

/** One host gesture around one write; nothing at all when the value would not change. */
void writeAsGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // Compares normalised values exactly, so callers pass a value already converted for this
    // parameter.
    if (juce::exactlyEqual (parameter.getValue(), normalisedValue))
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}
} // namespace

// Returns -1 for an unknown id or a parameter of another type, which keeps a missing parameter
// apart from index 0.
int choiceIndexOf (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId)))
        return choice->getIndex();

    return -1;
}

void setChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int index)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId));
    if (choice == nullptr)
        return;

    const auto numChoices = choice->choices.size();
    if (numChoices < 2)
        return;

    // With five choices, index 2 becomes 2 / 4 = 0.5. A negative index ends at the first choice
    // and one past the end at the last.
    writeAsGesture (*choice, juce::jlimit (0.0f, 1.0f, (float) index / (float) (numChoices - 1)));
}

void setChoiceIndex (ZelvaneAudioProcessor& processor, const juce::String& parameterId, int index)
{
    setChoiceIndex (processor.apvts, parameterId, index);
}

void setParameterValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, double plainValue)
{
    auto* parameter = tree.getParameter (parameterId);
    // NaN cannot be limited to a range, so non-finite values are turned away before the
    // conversion.
    if (parameter == nullptr || ! std::isfinite (plainValue))
        return;

    writeAsGesture (*parameter, parameter->convertTo0to1 ((float) plainValue));
}

void setParameterValue (ZelvaneAudioProcessor& processor, const juce::String& parameterId, double plainValue)
{
    setParameterValue (processor.apvts, parameterId, plainValue);
}

void ensureSlotAmount (juce::AudioProcessorValueTreeState& tree, int slot)
{
    // Only a nearly zero amount is replaced: 0.0005 becomes the default, while -0.3 stays, so a
    // depth that was already set survives a change of source.
    if (std::abs (amountOf (tree, slot)) < silentAmount)
        setParameterValue (tree, slotParameterId (slot, SlotPart::amount), defaultAssignAmount);
}

void ensureSlotAmount (ZelvaneAudioProcessor& processor, int slot)
{
    ensureSlotAmount (processor.apvts, slot);
}

// Looks first for a slot that already has the destination, even with its source off, so that one
// destination does not spread over several slots. Only then does it take a free slot. False means
// that an index was below 1 or no slot was left, and nothing was written.
bool assignSource (juce::AudioProcessorValueTreeState& tree, int source, int destination)
{
    if (source < 1 || destination < 1)
        return false;

    for (int slot = 1; slot <= numSlots; ++slot)
    {
        if (destinationOf (tree, slot) == destination)
        {
            setChoiceIndex (tree, slotParameterId (slot, SlotPart::source), source);
            ensureSlotAmount (tree, slot);
            return true;
        }
    }

    for (int slot = 1; slot <= numSlots; ++slot)
    {
        if (sourceOf (tree, slot) == dsp::sourceOff)
        {
            setChoiceIndex (tree, slotParameterId (slot, SlotPart::source), source);
            setChoiceIndex (tree, slotParameterId (slot, SlotPart::destination), destination);
            // A free slot may still hold an amount from earlier use, so it is overwritten whatever
            // its size, unlike in the first pass.
            setParameterValue (tree, slotParameterId (slot, SlotPart::amount), defaultAssignAmount);
            return true;
        }
    }

    return false;
}

bool assignSource (ZelvaneAudioProcessor& processor, int source, int destination)
{
    return assignSource (processor.apvts, source, destination);
}

void removeModulation (ZelvaneAudioProcessor& processor, int destination)
{
    auto& tree = processor.apvts;

    // Runs through all slots because several can share a destination. The destination itself stays
    // stored, so a later assignSource finds the same slot again, and the zero amount makes it
    // start from the default.
    for (int slot = 1; slot <= numSlots; ++slot)
    {
        if (destinationOf (tree, slot) == destination)
        {
            setChoiceIndex (tree, slotParameterId (slot, SlotPart::source), 0);
            setParameterValue (tree, slotParameterId (slot, SlotPart::amount), 0.0);
        }
    }
}

juce::String describeModulation (ZelvaneAudioProcessor& processor, int destination)
{
    auto& tree = processor.apvts;
    const auto names = sourceDisplayNames();

    for (int slot = 1; slot <= numSlots; ++slot)
    {
        const auto source = sourceOf (tree, slot);
        if (destinationOf (tree, slot) != destination || source < 1 || source > names.size())
            continue;

        // An amount of 0.256 reads as "+26 %" and -0.4 as "-40 %", where the minus comes from the
        // number itself. The names start at source 1, hence the index of source - 1.
        const auto percent = juce::roundToInt (amountOf (tree, slot) * 100.0f);
        return "Modulating: " + names[source - 1] + juce::String::fromUTF8 (" \xc2\xb7 ")
             + (percent >= 0 ? "+" : "") + juce::String (percent) + " %";
    }

    return {};
}

// Unlike the first pass of assignSource, this needs the source to be on. The 0 for no match can go
// straight to slotAmountParameter, which answers null.
int findSlotForDestination (juce::AudioProcessorValueTreeState& tree, int destination)
{
    for (int slot = 1; slot <= numSlots; ++slot)
        if (destinationOf (tree, slot) == destination && sourceOf (tree, slot) > 0)
            return slot;

    return 0;
}

int findSlotForDestination (ZelvaneAudioProcessor& processor, int destination)
{
    return findSlotForDestination (processor.apvts, destination);
}

juce::RangedAudioParameter* slotAmountParameter (juce::AudioProcessorValueTreeState& tree, int slot)
{
    if (slot < 1 || slot > numSlots)
        return nullptr;

    return tree.getParameter (slotParameterId (slot, SlotPart::amount));
}

juce::RangedAudioParameter* slotAmountParameter (ZelvaneAudioProcessor& processor, int slot)
{
    return slotAmountParameter (processor.apvts, slot);
}

int countActiveRoutes (ZelvaneAudioProcessor& processor)
{
    auto& tree = processor.apvts;
    int count = 0;

    for (int slot = 1; slot <= numSlots; ++slot)
        if (destinationOf (tree, slot) > 0 && sourceOf (tree, slot) > 0)
            ++count;

    return count;
}
} // namespace zelvane::ui::matrix
