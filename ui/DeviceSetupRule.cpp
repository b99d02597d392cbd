#include "ui/DeviceSetupRule.h"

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

// The framework opens a saved input by its identifier, or else by its name (an identifier can
// change when the device is plugged into another port).
bool isSameMidiInput (const juce::MidiDeviceInfo& a, const juce::MidiDeviceInfo& b)
{
    return (a.identifier.isNotEmpty() && a.identifier == b.identifier)
        || (a.name.isNotEmpty() && a.name == b.name);
}

juce::XmlElement* findMidiInput (const juce::XmlElement& setup, const juce::MidiDeviceInfo& input)
{
    for (auto* entry : setup.getChildWithTagNameIterator (midiInputTag))
        if (isSameMidiInput (midiInputOf (*entry), input))
            return entry;

    return nullptr;
}

/** Adds the input, or renews the entry of the same input with its current name and identifier. */
void storeMidiInput (juce::XmlElement& setup, const juce::MidiDeviceInfo& input)
{
    auto* entry = findMidiInput (setup, input);

    if (entry == nullptr)
        entry = setup.createNewChildElement (midiInputTag);

    entry->setAttribute ("name", input.name);
    entry->setAttribute ("identifier", input.identifier);
}

void removeMidiInput (juce::XmlElement& setup, const juce::MidiDeviceInfo& input)
{
    while (auto* entry = findMidiInput (setup, input))
        setup.removeChildElement (entry, true);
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

void setMidiInputChoice (DeviceSetupChoices& choices, const juce::MidiDeviceInfo& input, bool on)
{
    for (auto& [chosen, state] : choices.midiInputs)
    {
        if (isSameMidiInput (chosen, input))
        {
            chosen = input;
            state = on;
            return;
        }
    }

    choices.midiInputs.emplace_back (input, on);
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

    for (auto* entry : after.getChildWithTagNameIterator (midiInputTag))
        if (findMidiInput (before, midiInputOf (*entry)) == nullptr)
            setMidiInputChoice (choices, midiInputOf (*entry), true);

    for (auto* entry : before.getChildWithTagNameIterator (midiInputTag))
        if (findMidiInput (after, midiInputOf (*entry)) == nullptr)
            setMidiInputChoice (choices, midiInputOf (*entry), false);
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

        for (auto* entry : opened->getChildWithTagNameIterator (midiInputTag))
            storeMidiInput (*result, midiInputOf (*entry));
    }

    for (const auto& [input, on] : chosenByUser.midiInputs)
    {
        if (on)
            storeMidiInput (*result, input);
        else
            removeMidiInput (*result, input);
    }

    if (saved == nullptr && ! audioDeviceOf (*result).isNamed() && result->getChildByName (midiInputTag) == nullptr)
        return nullptr;

    return result;
}
} // namespace zelvane::ui
