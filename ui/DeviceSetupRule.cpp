#include "ui/DeviceSetupRule.h"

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

juce::XmlElement* findMidiInput (juce::XmlElement& setup, const juce::MidiDeviceInfo& input)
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

void copyAudioAttributes (const juce::XmlElement& from, juce::XmlElement& to)
{
    for (const auto* name : audioAttributes)
    {
        to.removeAttribute (name);

        if (from.hasAttribute (name))
            to.setAttribute (name, from.getStringAttribute (name));
    }
}
} // namespace

std::unique_ptr<juce::XmlElement> deviceSetupToSave (const juce::XmlElement* saved,
                                                     const juce::Array<juce::MidiDeviceInfo>& midiInputsPresent,
                                                     const juce::XmlElement* opened,
                                                     const juce::XmlElement* chosenByUser)
{
    if (chosenByUser != nullptr)
    {
        auto result = std::make_unique<juce::XmlElement> (*chosenByUser);

        if (saved != nullptr)
        {
            for (auto* entry : saved->getChildWithTagNameIterator (midiInputTag))
            {
                const auto input = midiInputOf (*entry);
                const auto isPresent = std::any_of (midiInputsPresent.begin(), midiInputsPresent.end(),
                                                    [&input] (const auto& present) { return isSameMidiInput (input, present); });

                if (! isPresent && findMidiInput (*result, input) == nullptr)
                    storeMidiInput (*result, input);
            }
        }

        return result;
    }

    if (saved == nullptr)
    {
        if (opened != nullptr && (audioDeviceOf (*opened).isNamed() || opened->getChildByName (midiInputTag) != nullptr))
            return std::make_unique<juce::XmlElement> (*opened);

        return nullptr;
    }

    auto result = std::make_unique<juce::XmlElement> (*saved);

    if (opened != nullptr)
    {
        const auto openedDevice = audioDeviceOf (*opened);

        if (openedDevice.isNamed() && isSameDevice (audioDeviceOf (*saved), openedDevice))
            copyAudioAttributes (*opened, *result);

        for (auto* entry : opened->getChildWithTagNameIterator (midiInputTag))
            storeMidiInput (*result, midiInputOf (*entry));
    }

    return result;
}
} // namespace zelvane::ui
