// Saved state, preset XML and the current preset's bookkeeping of ZelvaneAudioProcessor.

#include "processor/ZelvaneAudioProcessor.h"
#include "processor/OutsideXml.h"

#include <cmath>
#include <cstddef>

namespace
{
// These names are written into every saved state and looked up again on load, so renaming one
// makes states saved earlier lose that part. "PARAMS" also has to match the type the constructor
// gives apvts.
const juce::Identifier parameterStateType { "PARAMS" };
const juce::Identifier midiLearnType { "MIDILEARN" };
const juce::Identifier midiLearnEntryType { "MAP" };
const juce::Identifier uiStateType { "UISTATE" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier controllerProperty { "cc" };
const juce::Identifier parameterProperty { "param" };
const juce::Identifier presetNameProperty { "presetName" };
const juce::Identifier presetSourceProperty { "presetSource" };
const juce::Identifier presetDirtyProperty { "presetDirty" };
const juce::Identifier activeViewProperty { "activeView" };

/** The learn map and the preset information travel with a state but never stay in the tree. */
void removeBookkeepingChildren (juce::ValueTree& state)
{
    // Counts down because removing a child shifts the later ones forward; counting up would skip
    // the one after each removal.
    for (int index = state.getNumChildren(); --index >= 0;)
    {
        const auto type = state.getChild (index).getType();

        if (type == midiLearnType || type == uiStateType)
            state.removeChild (index, nullptr);
    }
}
} // namespace

//==============================================================================
void ZelvaneAudioProcessor::DirtyTracker::parameterChanged (const juce::String&, float)
{
    // replaceParameterState raises suppressDirty around its tree swap, so values that change
    // through loading don't count as edits by the user.
    if (! processor->suppressDirty.load (std::memory_order_relaxed))
        processor->presetDirty.store (true, std::memory_order_relaxed);
}

//==============================================================================
juce::ValueTree ZelvaneAudioProcessor::copyParameterState()
{
    // copyState returns a deep copy, so whatever is written or appended to it here and in the
    // callers leaves the live tree alone.
    auto state = apvts.copyState();

    // A value set by a learned controller is already in the raw value (the engine plays it) but
    // reaches the tree only at the next timer tick. The raw values are what sounds, so the copy
    // takes them; for every other parameter they equal the tree's values anyway.
    for (std::size_t index = 0; index < parameterList.size(); ++index)
    {
        auto* parameter = parameterList[index];
        auto* rawValue = rawParameterValues[index];

        // Both lists run parallel to the host's parameter order and hold null where a parameter is
        // not a RangedAudioParameter.
        if (parameter == nullptr || rawValue == nullptr)
            continue;

        auto child = state.getChildWithProperty (idProperty, parameter->paramID);

        if (child.isValid())
            child.setProperty (valueProperty, rawValue->load (std::memory_order_relaxed), nullptr);
    }

    return state;
}

void ZelvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = copyParameterState();

    juce::ValueTree midiLearn (midiLearnType);

    for (std::size_t controller = 0; controller < ccToParameter.size(); ++controller)
    {
        const int index = ccToParameter[controller].load (std::memory_order_relaxed);

        // A slot holding -1 means the controller is unassigned; isParameterIndex filters it out
        // before the list is indexed.
        if (isParameterIndex (index) && parameterList[(std::size_t) index] != nullptr)
        {
            juce::ValueTree entry (midiLearnEntryType);
            entry.setProperty (controllerProperty, (int) controller, nullptr);
            // Stored by identifier rather than index, so the assignment still finds its parameter
            // if the parameter order changes.
            entry.setProperty (parameterProperty, parameterList[(std::size_t) index]->paramID, nullptr);
            midiLearn.appendChild (entry, nullptr);
        }
    }

    // Leaving out an empty map loses nothing: on load a missing map clears every assignment just
    // as an empty one would.
    if (midiLearn.getNumChildren() > 0)
        state.appendChild (midiLearn, nullptr);

    juce::ValueTree uiState (uiStateType);
    {
        // One lock spans both strings, so the saved name and source belong to the same
        // setPresetInfo call. The values below are atomics and need no lock.
        const juce::ScopedLock lock (presetLock);

        if (presetName.isNotEmpty())
            uiState.setProperty (presetNameProperty, presetName, nullptr);

        if (presetSource.isNotEmpty())
            uiState.setProperty (presetSourceProperty, presetSource, nullptr);
    }
    uiState.setProperty (presetDirtyProperty, presetDirty.load (std::memory_order_relaxed), nullptr);
    uiState.setProperty (activeViewProperty, activeView.load (std::memory_order_relaxed), nullptr);
    state.appendChild (uiState, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void ZelvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // copyXmlToBinary puts an eight-byte header before the text, so a block of eight bytes or
    // fewer holds no XML.
    if (data == nullptr || sizeInBytes <= 8)
        return;

    // Checked before the XML reader sees it: a blob cut inside a multi-byte character would
    // otherwise make the reader run past the end of its text.
    const auto xml = zelvane::parseStateBlob (data, sizeInBytes);

    // Every rejection happens before the first change, so an unreadable state leaves the current
    // sound, learn map and preset information as they were.
    if (xml == nullptr)
        return;

    const auto loaded = juce::ValueTree::fromXml (*xml);

    if (! loaded.isValid())
        return;

    auto state = prepareLoadedState (loaded);
    // Both parts must be looked up before removeBookkeepingChildren runs; afterwards the search by
    // name would find nothing.
    const auto midiLearn = state.getChildWithName (midiLearnType).createCopy();
    const auto uiState = state.getChildWithName (uiStateType).createCopy();
    removeBookkeepingChildren (state);

    replaceParameterState (state);

    // Starts with all controllers unassigned, so those the state doesn't mention lose their
    // present assignment instead of keeping it.
    std::array<int, 128> newMap;
    newMap.fill (-1);

    for (const auto& entry : midiLearn)
    {
        if (! entry.hasType (midiLearnEntryType))
            continue;

        const int controller = entry.getProperty (controllerProperty, -1);
        const int index = indexOfParameter (entry.getProperty (parameterProperty).toString());

        // An entry with cc 74 and a known identifier puts that parameter's index in newMap[74]; cc
        // 128, a missing cc or an unknown identifier is dropped. If a controller appears twice,
        // the later entry wins.
        if (controller >= 0 && controller <= 127 && index != -1)
            newMap[(std::size_t) controller] = index;
    }

    for (std::size_t controller = 0; controller < newMap.size(); ++controller)
        ccToParameter[controller].store (newMap[controller], std::memory_order_relaxed);

    {
        const juce::ScopedLock lock (presetLock);
        presetName = uiState.getProperty (presetNameProperty).toString();
        presetSource = uiState.getProperty (presetSourceProperty).toString();
    }

    presetDirty.store ((bool) uiState.getProperty (presetDirtyProperty, false), std::memory_order_relaxed);
    activeView.store ((int) uiState.getProperty (activeViewProperty, 0), std::memory_order_relaxed);

    // Tells the next processBlock to release all held notes. The release order pairs with its
    // acquiring exchange, so the audio thread sees the stores made above.
    stateLoaded.store (true, std::memory_order_release);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ZelvaneAudioProcessor::getStateXml()
{
    const auto state = copyParameterState();
    return state.isValid() ? state.createXml() : nullptr;
}

bool ZelvaneAudioProcessor::applyStateXml (const juce::XmlElement& element)
{
    // Stricter than setStateInformation, which accepts any root name and copies the content into a
    // "PARAMS" tree.
    if (! element.hasTagName (parameterStateType))
        return false;

    const auto loaded = juce::ValueTree::fromXml (element);

    if (! loaded.isValid())
        return false;

    auto state = prepareLoadedState (loaded);
    // Learn map and preset information in the element are discarded, so the current controller
    // assignments, preset name and source stay. stateLoaded isn't set either, so held notes keep
    // sounding.
    removeBookkeepingChildren (state);
    replaceParameterState (state);

    presetDirty.store (false, std::memory_order_relaxed);
    undoManager.clearUndoHistory();
    return true;
}

juce::ValueTree ZelvaneAudioProcessor::prepareLoadedState (const juce::ValueTree& loaded) const
{
    // The tree's type must stay "PARAMS" whatever the loaded root was called, or every later
    // save would write the foreign name.
    juce::ValueTree state (parameterStateType);
    state.copyPropertiesAndChildrenFrom (loaded, nullptr);
    sanitiseState (state);
    return state;
}

void ZelvaneAudioProcessor::replaceParameterState (const juce::ValueTree& state)
{
    // A learned controller's value still waiting for the timer is older than the loaded one and
    // must not be put back over it afterwards.
    discardPendingLearnedValues();

    // The tree calls its parameter listeners from within replaceState, so the flag must be up for
    // the whole call.
    suppressDirty.store (true, std::memory_order_relaxed);
    apvts.replaceState (state);
    suppressDirty.store (false, std::memory_order_relaxed);
    // Older undo steps describe the replaced values and would otherwise be applied to the loaded
    // ones.
    undoManager.clearUndoHistory();
}

void ZelvaneAudioProcessor::discardPendingLearnedValues() noexcept
{
    // Clearing the flags is enough, since timerCallback ignores a learned value whose flag is 0.
    for (std::size_t index = 0; index < learnedCount; ++index)
        learnedChanged[index].store (0, std::memory_order_relaxed);
}

void ZelvaneAudioProcessor::sanitiseState (juce::ValueTree& state) const
{
    for (auto child : state)
    {
        if (! child.hasProperty (idProperty) || ! child.hasProperty (valueProperty))
            continue;

        // Converted to float before the test, so a double too large for float, such as 1e300, is
        // caught as infinite too. Finite values pass unchanged, even outside the parameter's
        // range.
        const auto value = (float) (double) child.getProperty (valueProperty);

        if (std::isfinite (value))
            continue;

        const int index = indexOfParameter (child.getProperty (idProperty).toString());

        if (index == -1 || parameterList[(std::size_t) index] == nullptr)
            continue;

        const auto* parameter = parameterList[(std::size_t) index];
        // getDefaultValue is normalised while the tree stores plain units: on a linear range of
        // -12 to 12, a default of 0.5 becomes 0.
        const float defaultValue = parameter->getNormalisableRange().convertFrom0to1 (parameter->getDefaultValue());
        child.setProperty (valueProperty, defaultValue, nullptr);
    }
}

//==============================================================================
void ZelvaneAudioProcessor::setPresetInfo (const juce::String& name, const juce::String& source)
{
    {
        const juce::ScopedLock lock (presetLock);
        presetName = name;
        presetSource = source;
    }

    // Parameter changes after this call mark the preset as edited again, so call it once the
    // preset's values are in place.
    presetDirty.store (false, std::memory_order_relaxed);
}

void ZelvaneAudioProcessor::setPresetName (const juce::String& name)
{
    // Changes the name alone; the source and the edited flag keep their values.
    const juce::ScopedLock lock (presetLock);
    presetName = name;
}

juce::String ZelvaneAudioProcessor::getPresetName() const
{
    // The returned copy is made while the lock is held, so a concurrent rename can't disturb it.
    const juce::ScopedLock lock (presetLock);
    return presetName;
}

juce::String ZelvaneAudioProcessor::getPresetSource() const
{
    const juce::ScopedLock lock (presetLock);
    return presetSource;
}
