#include "ui/standalone/DeviceSetupRule.h"

#include <algorithm>

namespace zelvane::ui
{
namespace
{
// The attributes of DEVICESETUP that describe the audio device; "audioDeviceName" is the older
// form naming one device for both directions.
constexpr const char* audioAttributes[] = { "deviceType", "audioDeviceName",
                                            "audioOutputDeviceName", "audioInputDeviceName",
                                            "audioDeviceRate", "audioDeviceBufferSize",
                                            "audioDeviceInChans", "audioDeviceOutChans" };
constexpr const char* midiInputTag = "MIDIINPUT";
constexpr const char* rateAttribute = "audioDeviceRate";
constexpr const char* blockSizeAttribute = "audioDeviceBufferSize";
constexpr const char* channelAttributes[] = { "audioDeviceInChans", "audioDeviceOutChans" };

struct AudioDevice
{
    juce::String type, output, input;

    bool isNamed() const { return output.isNotEmpty() || input.isNotEmpty(); }
};

AudioDevice audioDeviceOf (const juce::XmlElement& setup)
{
    const auto type = setup.getStringAttribute ("deviceType");
    const auto both = setup.getStringAttribute ("audioDeviceName");

    if (both.isNotEmpty())
        return { type, both, both };

    return { type, setup.getStringAttribute ("audioOutputDeviceName"), setup.getStringAttribute ("audioInputDeviceName") };
}

bool isSameDevice (const AudioDevice& saved, const AudioDevice& opened)
{
    // A set-up without a type lets the framework find the type by the names.
    return (saved.type.isEmpty() || saved.type == opened.type)
        && saved.output == opened.output && saved.input == opened.input;
}

juce::MidiDeviceInfo midiInputOf (const juce::XmlElement& entry)
{
    return { entry.getStringAttribute ("name"), entry.getStringAttribute ("identifier") };
}

std::vector<juce::XmlElement*> midiInputEntriesOf (const juce::XmlElement& setup)
{
    std::vector<juce::XmlElement*> entries;

    for (auto* entry : setup.getChildWithTagNameIterator (midiInputTag))
        entries.push_back (entry);

    return entries;
}

std::vector<juce::MidiDeviceInfo> midiInputsOf (const juce::XmlElement& setup)
{
    std::vector<juce::MidiDeviceInfo> inputs;

    for (const auto* entry : midiInputEntriesOf (setup))
        inputs.push_back (midiInputOf (*entry));

    return inputs;
}

/** For each input of `inputs`, the index of the same input among `others`, or -1 when it has
    none. The framework opens a saved input by its identifier, and by its name only when no
    present input has that identifier (an identifier can change when the device is plugged into
    another port); two devices of one model have the same name. So the inputs are matched by
    identifier first, then the rest by name, each input of `others` to one input at most. */
std::vector<int> matchMidiInputs (const std::vector<juce::MidiDeviceInfo>& inputs,
                                  const std::vector<juce::MidiDeviceInfo>& others)
{
    std::vector<int> match (inputs.size(), -1);
    std::vector<bool> taken (others.size(), false);

    const auto pairBy = [&] (auto sameInput)
    {
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            for (size_t j = 0; j < others.size() && match[i] < 0; ++j)
            {
                if (! taken[j] && sameInput (inputs[i], others[j]))
                {
                    match[i] = (int) j;
                    taken[j] = true;
                }
            }
        }
    };

    pairBy ([] (const auto& a, const auto& b) { return a.identifier.isNotEmpty() && a.identifier == b.identifier; });
    pairBy ([] (const auto& a, const auto& b) { return a.name.isNotEmpty() && a.name == b.name; });
    return match;
}

bool containsIndex (const std::vector<int>& indices, size_t index)
{
    return std::find (indices.begin(), indices.end(), (int) index) != indices.end();
}

void setMidiInputEntry (juce::XmlElement& entry, const juce::MidiDeviceInfo& input)
{
    entry.setAttribute ("name", input.name);
    entry.setAttribute ("identifier", input.identifier);
}

/** Lays the inputs as they are now (open, or on or off by the user's choice) over the set-up's
    entries: an entry of an input that is on is renewed with its current name and identifier, an
    entry of an input turned off is removed, an entry of no such input (a device absent now) is
    kept, and an input that is on without an entry is added. */
void setMidiInputs (juce::XmlElement& setup, const std::vector<std::pair<juce::MidiDeviceInfo, bool>>& inputsNow)
{
    std::vector<juce::MidiDeviceInfo> inputs;

    for (const auto& [input, on] : inputsNow)
        inputs.push_back (input);

    const auto entries = midiInputEntriesOf (setup);
    const auto match = matchMidiInputs (inputs, midiInputsOf (setup));

    for (size_t i = 0; i < inputsNow.size(); ++i)
    {
        const auto& [input, on] = inputsNow[i];

        if (match[i] >= 0 && on)
            setMidiInputEntry (*entries[(size_t) match[i]], input);
        else if (match[i] >= 0)
            setup.removeChildElement (entries[(size_t) match[i]], true);
        else if (on)
            setMidiInputEntry (*setup.createNewChildElement (midiInputTag), input);
    }
}

/** Whether two inputs are one device as the window shows it: the same identifier (or, without
    identifiers, the same name). */
bool isSameMidiDevice (const juce::MidiDeviceInfo& a, const juce::MidiDeviceInfo& b)
{
    return a.identifier.isNotEmpty() || b.identifier.isNotEmpty() ? a.identifier == b.identifier : a.name == b.name;
}

/** Sets the input's entry in the list to the state, or adds one; the last state set counts. */
void setMidiInputState (std::vector<std::pair<juce::MidiDeviceInfo, bool>>& inputs, const juce::MidiDeviceInfo& input, bool on)
{
    for (auto& [known, state] : inputs)
    {
        if (isSameMidiDevice (known, input))
        {
            known = input;
            state = on;
            return;
        }
    }

    inputs.emplace_back (input, on);
}

/** A rate or block size the device really runs at: a device without its server reports 0. */
bool isRunningValue (const juce::XmlElement& setup, const char* attribute)
{
    return setup.getDoubleAttribute (attribute) > 0.0;
}

bool differsIn (const juce::XmlElement& a, const juce::XmlElement& b, const char* attribute)
{
    return a.hasAttribute (attribute) != b.hasAttribute (attribute)
        || a.getStringAttribute (attribute) != b.getStringAttribute (attribute);
}

/** The device's attributes into the set-up, in place of its own. A rate or block size that is
    not above 0 is not taken: the set-up keeps its own when it names the same device, or has none. */
void setAudioDevice (juce::XmlElement& setup, const juce::XmlElement& device)
{
    const auto keepsDevice = isSameDevice (audioDeviceOf (setup), audioDeviceOf (device));
    const juce::XmlElement previous (setup);

    for (const auto* name : audioAttributes)
    {
        setup.removeAttribute (name);

        if (device.hasAttribute (name))
            setup.setAttribute (name, device.getStringAttribute (name));
    }

    for (const auto* name : { rateAttribute, blockSizeAttribute })
    {
        if (isRunningValue (device, name))
            continue;

        setup.removeAttribute (name);

        if (keepsDevice && isRunningValue (previous, name))
            setup.setAttribute (name, previous.getStringAttribute (name));
    }
}
} // namespace

void addUserChange (DeviceSetupChoices& choices, const juce::XmlElement& before, const juce::XmlElement& after)
{
    const auto deviceBefore = audioDeviceOf (before);
    const auto deviceAfter = audioDeviceOf (after);
    auto audioChanged = deviceBefore.type != deviceAfter.type
                     || deviceBefore.output != deviceAfter.output
                     || deviceBefore.input != deviceAfter.input;

    for (const auto* name : channelAttributes)
        audioChanged = audioChanged || differsIn (before, after, name);

    for (const auto* name : { rateAttribute, blockSizeAttribute })
        audioChanged = audioChanged || (isRunningValue (after, name) && differsIn (before, after, name));

    if (audioChanged)
        choices.audioDevice = std::make_unique<juce::XmlElement> (after);

    const auto inputsBefore = midiInputsOf (before);
    const auto inputsAfter = midiInputsOf (after);
    const auto match = matchMidiInputs (inputsAfter, inputsBefore);

    for (size_t i = 0; i < inputsAfter.size(); ++i)
        if (match[i] < 0)
            setMidiInputState (choices.midiInputs, inputsAfter[i], true);

    for (size_t i = 0; i < inputsBefore.size(); ++i)
        if (! containsIndex (match, i))
            setMidiInputState (choices.midiInputs, inputsBefore[i], false);
}

std::unique_ptr<juce::XmlElement> deviceSetupToSave (const juce::XmlElement* saved,
                                                     const juce::XmlElement* opened,
                                                     const DeviceSetupChoices& chosenByUser)
{
    auto result = std::make_unique<juce::XmlElement> ("DEVICESETUP");

    if (saved != nullptr)
        *result = *saved;
    else if (opened != nullptr)
        setAudioDevice (*result, *opened); // a first start keeps what opened

    if (chosenByUser.audioDevice != nullptr)
        setAudioDevice (*result, *chosenByUser.audioDevice);

    if (opened != nullptr)
    {
        const auto openedDevice = audioDeviceOf (*opened);

        if (openedDevice.isNamed() && isSameDevice (audioDeviceOf (*result), openedDevice))
            setAudioDevice (*result, *opened);
    }

    // The MIDI inputs open at the end, with the user's choices laid over them.
    std::vector<std::pair<juce::MidiDeviceInfo, bool>> midiInputsNow;

    if (opened != nullptr)
        for (const auto& input : midiInputsOf (*opened))
            setMidiInputState (midiInputsNow, input, true);

    for (const auto& [input, on] : chosenByUser.midiInputs)
        setMidiInputState (midiInputsNow, input, on);

    setMidiInputs (*result, midiInputsNow);

    if (saved == nullptr && ! audioDeviceOf (*result).isNamed() && result->getChildByName (midiInputTag) == nullptr)
        return nullptr;

    return result;
}
} // namespace zelvane::ui
