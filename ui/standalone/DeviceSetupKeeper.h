#pragma once

#include "ui/standalone/DeviceSetupRule.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace zelvane::ui
{
/** The set-up after a change made in the audio settings window, as addUserChange takes it: the
    device manager's own record of the set-up, with the MIDI inputs enabled now in place of the
    record's. The record also lists saved inputs that are absent, which the window cannot show,
    so the user cannot have turned them on or off.

    @param record      the device manager's set-up (AudioDeviceManager::createStateXml) after
                       the change
    @param devicesNow  the devices after the change, a MIDIINPUT child per enabled MIDI input

    Pure; any thread. */
std::unique_ptr<juce::XmlElement> setupAfterWindowChange (const juce::XmlElement& record, const juce::XmlElement& devicesNow);

/** Gathers, for the standalone program, what deviceSetupToSave needs: the device set-up saved
    before the devices opened, the devices open at the end, and what the user changed in the
    framework's audio settings window.

    A change is the user's when the device manager rewrote its own record of the set-up (which
    it does for a choice made through juce::AudioDeviceSelectorComponent) while a window holding
    such a selector is open. What the user changed is what differs between the devices as they
    were at the change before and that record: the devices coming, going or reopening on their
    own are not the user's.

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

    /** The devices now, in the form the manager records a choice in. */
    std::unique_ptr<juce::XmlElement> describeDevices (const juce::XmlElement* record,
                                                       const juce::XmlElement* previous = nullptr) const;
    std::unique_ptr<juce::XmlElement> describeOpenDevices (const juce::Array<juce::MidiDeviceInfo>& midiInputsPresent) const;
    void addEnabledMidiInputs (juce::XmlElement& setup, const juce::Array<juce::MidiDeviceInfo>& candidates) const;

    juce::AudioDeviceManager& manager;
    std::unique_ptr<juce::XmlElement> saved;
    std::unique_ptr<juce::XmlElement> lastRecord;    // the manager's own record at the last change
    std::unique_ptr<juce::XmlElement> lastDevices;   // the devices at the last change
    DeviceSetupChoices chosenByUser;

    JUCE_DECLARE_NON_COPYABLE (DeviceSetupKeeper)
};
} // namespace zelvane::ui
