#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZelvaneAudioProcessor;

/** Modulation-slot operations of the user interface.

    The matrix is four slots of parameters: "modNSource" (choice of 8), "modNDest" (choice of 23)
    and "modNAmount" (-1..1), N = 1..4. A slot is live when its source and destination indices are
    both above 0. Every write is its own change gesture (begin, set notifying the host, end); a
    write that would not change the value sends nothing.

    The processor forms act on the processor's tree; the tree forms serve controls that only
    hold the tree. Message thread only.
*/
namespace zelvane::ui::matrix
{
/** Amount given to a slot that is newly filled, or reused with an amount of about 0. */
constexpr float defaultAssignAmount = 0.35f;

/** Index of a choice parameter (its value rounded), -1 when missing or not a choice. */
int choiceIndexOf (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

/** Sets a choice parameter of 2 or more choices to an index, inside a change gesture. */
void setChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int index);
void setChoiceIndex (ZelvaneAudioProcessor& processor, const juce::String& parameterId, int index);

/** Sets a parameter to a plain value (snapped to a legal one), inside a change gesture.
    A missing parameter or a non-finite value changes nothing. */
void setParameterValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, double plainValue);
void setParameterValue (ZelvaneAudioProcessor& processor, const juce::String& parameterId, double plainValue);

/** Gives slot N the default amount when its amount's magnitude is below 0.001. */
void ensureSlotAmount (juce::AudioProcessorValueTreeState& tree, int slot);
void ensureSlotAmount (ZelvaneAudioProcessor& processor, int slot);

/** Routes a source (1..7) to a destination: reuses the slot that already has the destination,
    else fills the first slot without a source at the default amount, else refuses.
    Returns true when a slot now carries the source to the destination. The tree form refuses
    a source or destination below 1 at once. */
bool assignSource (juce::AudioProcessorValueTreeState& tree, int source, int destination);
bool assignSource (ZelvaneAudioProcessor& processor, int source, int destination);

/** Clears source and amount of every slot aimed at the destination; the destination stays. */
void removeModulation (ZelvaneAudioProcessor& processor, int destination);

/** "Modulating: <source> · +35 %" for the first live slot aimed at the destination, else empty. */
juce::String describeModulation (ZelvaneAudioProcessor& processor, int destination);

/** First slot 1..4 aimed at the destination with a source, 0 when none. */
int findSlotForDestination (ZelvaneAudioProcessor& processor, int destination);
int findSlotForDestination (juce::AudioProcessorValueTreeState& tree, int destination);

/** The "modNAmount" parameter of a slot, null for a slot below 1 or a missing parameter. */
juce::RangedAudioParameter* slotAmountParameter (ZelvaneAudioProcessor& processor, int slot);
juce::RangedAudioParameter* slotAmountParameter (juce::AudioProcessorValueTreeState& tree, int slot);

/** Number of live slots, 0..4. */
int countActiveRoutes (ZelvaneAudioProcessor& processor);
} // namespace zelvane::ui::matrix
