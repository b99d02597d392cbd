#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace zelvane::ui
{
/** Gathers, for the standalone program, what deviceSetupToSave needs: the device set-up saved
    before the devices opened, the MIDI inputs present and the devices open at the end, and the
    user's choices in the framework's audio settings window (a change of the device manager's
    set-up while a window holding a juce::AudioDeviceSelectorComponent is open).

    Create it once the devices have opened, and delete it before the device manager. Message
    thread. */
class DeviceSetupKeeper final : private juce::ChangeListener
{
public:
    /** savedSetup: "audioSetup" as read before the devices opened; nullptr when there was none. */
    DeviceSetupKeeper (juce::AudioDeviceManager& deviceManager, std::unique_ptr<juce::XmlElement> savedSetup);
    ~DeviceSetupKeeper() override;

    /** The set-up to store now; nullptr when there is none. */
    std::unique_ptr<juce::XmlElement> setupToSave() const;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    std::unique_ptr<juce::XmlElement> describeOpenDevices (const juce::Array<juce::MidiDeviceInfo>& midiInputsPresent) const;

    juce::AudioDeviceManager& manager;
    std::unique_ptr<juce::XmlElement> saved;
    std::unique_ptr<juce::XmlElement> lastSeen;       // the manager's set-up at the last change
    std::unique_ptr<juce::XmlElement> chosenByUser;

    JUCE_DECLARE_NON_COPYABLE (DeviceSetupKeeper)
};
} // namespace zelvane::ui
