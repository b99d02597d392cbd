/*
 * Follows the device manager while the program runs and builds the XML set-up to store. The
 * constructor takes a snapshot of the manager's record and of the devices; each change message
 * compares the new record with it, adds a difference made in an open settings window to
 * chosenByUser, and then replaces both snapshots. setupToSave changes none of this: it describes
 * the devices open at that moment and leaves the merge with the saved set-up and the user's
 * choices to deviceSetupToSave.
 */
#include "ui/standalone/DeviceSetupKeeper.h"

#include "ui/standalone/DeviceSetupRule.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace zelvane::ui
{
namespace
{
bool holdsDeviceSelector (const juce::Component& component)
{
    if (dynamic_cast<const juce::AudioDeviceSelectorComponent*> (&component) != nullptr)
        return true;

    for (const auto* child : component.getChildren())
        if (holdsDeviceSelector (*child))
            return true;

    return false;
}

// Only being on the desktop counts: a hidden window that still holds a selector is found too.
bool audioSettingsWindowIsOpen()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int index = 0; index < desktop.getNumComponents(); ++index)
        if (auto* window = desktop.getComponent (index); window != nullptr && holdsDeviceSelector (*window))
            return true;

    return false;
}

bool namesMidiInputs (const juce::XmlElement* setup)
{
    return setup != nullptr && setup->getChildByName ("MIDIINPUT") != nullptr;
}

// Two nulls are equal, and one null differs from any element. The flag true ignores the order of
// attributes, so a rewrite in another order is no change.
bool areEquivalent (const juce::XmlElement* a, const juce::XmlElement* b)
{
    return a == nullptr ? b == nullptr : b != nullptr && a->isEquivalentTo (b, true);
}

// Inputs are compared by name and identifier together, so one identifier under two names stays
// twice; addEnabledMidiInputs then keeps the first that is enabled.
void addMidiInputsOf (const juce::XmlElement* setup, juce::Array<juce::MidiDeviceInfo>& inputs)
{
    if (setup != nullptr)
        for (auto* entry : setup->getChildWithTagNameIterator ("MIDIINPUT"))
            inputs.addIfNotAlreadyThere ({ entry->getStringAttribute ("name"), entry->getStringAttribute ("identifier") });
}

/** The audio device's attributes as the framework's device manager writes them. */
void describeAudioDevice (juce::XmlElement& setup, juce::AudioIODevice& device, const juce::AudioDeviceManager::AudioDeviceSetup& current)
{
    setup.setAttribute ("audioDeviceRate", device.getCurrentSampleRate());
    setup.setAttribute ("audioDeviceBufferSize", device.getCurrentBufferSizeSamples());

    // Written only for a selection that is not the default, as bits with channel 0 last: the first
    // two channels give "11", the second alone "10".
    if (! current.useDefaultInputChannels)
        setup.setAttribute ("audioDeviceInChans", current.inputChannels.toString (2));

    if (! current.useDefaultOutputChannels)
        setup.setAttribute ("audioDeviceOutChans", current.outputChannels.toString (2));
}
} // namespace

std::unique_ptr<juce::XmlElement> setupAfterWindowChange (const juce::XmlElement& record, const juce::XmlElement& devicesNow)
{
    auto after = std::make_unique<juce::XmlElement> (record);
    after->deleteAllChildElementsWithTagName ("MIDIINPUT");

    for (auto* entry : devicesNow.getChildWithTagNameIterator ("MIDIINPUT"))
        after->addChildElement (new juce::XmlElement (*entry));

    return after;
}

// The members are initialised in the order the class declares them, and lastDevices reads manager
// and lastRecord, so it has to stay after them. It is never null, which changeListenerCallback
// relies on; lastRecord may be.
DeviceSetupKeeper::DeviceSetupKeeper (juce::AudioDeviceManager& deviceManager, std::unique_ptr<juce::XmlElement> savedSetup)
    : manager (deviceManager),
      saved (std::move (savedSetup)),
      lastRecord (manager.createStateXml()),
      lastDevices (describeDevices (lastRecord.get()))
{
    manager.addChangeListener (this);
}

DeviceSetupKeeper::~DeviceSetupKeeper()
{
    manager.removeChangeListener (this);
}

void DeviceSetupKeeper::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The manager also reports devices that come, go and reopen, without touching its record.
    auto record = manager.createStateXml();
    // The earlier devices are passed along so that an input still enabled is found even when the
    // new record does not list it.
    auto devices = describeDevices (record.get(), lastDevices.get());

    // Example: a block size changed from 512 to 256 in the window stands as 512 in lastDevices and
    // as 256 in the record, so addUserChange stores the device as chosen.
    if (record != nullptr && ! areEquivalent (record.get(), lastRecord.get()) && audioSettingsWindowIsOpen())
        addUserChange (chosenByUser, *lastDevices, *setupAfterWindowChange (*record, *devices));

    // Replaced even when the change was not the user's, so that a device that vanished by itself
    // is not taken for part of a later choice.
    lastRecord = std::move (record);
    lastDevices = std::move (devices);
}

std::unique_ptr<juce::XmlElement> DeviceSetupKeeper::setupToSave() const
{
    // An enabled MIDI input is always one the saved set-up or the user named. Without any, the
    // system's MIDI list is not asked for (on a machine without a MIDI service that only prints
    // errors).
    juce::Array<juce::MidiDeviceInfo> midiInputsPresent;

    if (namesMidiInputs (saved.get()) || ! chosenByUser.midiInputs.empty() || namesMidiInputs (lastDevices.get()))
        midiInputsPresent = juce::MidiInput::getAvailableDevices();

    const auto opened = describeOpenDevices (midiInputsPresent);
    return deviceSetupToSave (saved.get(), opened.get(), chosenByUser);
}

std::unique_ptr<juce::XmlElement> DeviceSetupKeeper::describeDevices (const juce::XmlElement* record,
                                                                      const juce::XmlElement* previous) const
{
    // Whether or not a device is open, and one that stopped as it is (0 Hz when its JACK server
    // died): the form the manager writes its record in.
    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    const auto current = manager.getAudioDeviceSetup();
    setup->setAttribute ("deviceType", manager.getCurrentAudioDeviceType());
    setup->setAttribute ("audioOutputDeviceName", current.outputDeviceName);
    setup->setAttribute ("audioInputDeviceName", current.inputDeviceName);

    if (auto* device = manager.getCurrentAudioDevice())
        describeAudioDevice (*setup, *device, current);

    // Only inputs known from the record or the last snapshot are tried, so the system's MIDI list
    // is not asked for here.
    juce::Array<juce::MidiDeviceInfo> candidates;
    addMidiInputsOf (record, candidates);
    addMidiInputsOf (previous, candidates);
    addEnabledMidiInputs (*setup, candidates);
    return setup;
}

// With no device open, the audio attributes stay out; deviceSetupToSave then finds no opened
// device named and leaves the saved or chosen one as it is.
std::unique_ptr<juce::XmlElement> DeviceSetupKeeper::describeOpenDevices (const juce::Array<juce::MidiDeviceInfo>& midiInputsPresent) const
{
    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");

    // A device whose JACK server died stays the current one, closed.
    if (auto* device = manager.getCurrentAudioDevice(); device != nullptr && device->isOpen())
    {
        const auto current = manager.getAudioDeviceSetup();
        setup->setAttribute ("deviceType", device->getTypeName());
        setup->setAttribute ("audioOutputDeviceName", current.outputDeviceName);
        setup->setAttribute ("audioInputDeviceName", current.inputDeviceName);
        describeAudioDevice (*setup, *device, current);
    }

    addEnabledMidiInputs (*setup, midiInputsPresent);
    return setup;
}

void DeviceSetupKeeper::addEnabledMidiInputs (juce::XmlElement& setup, const juce::Array<juce::MidiDeviceInfo>& candidates) const
{
    for (const auto& input : candidates)
    {
        if (manager.isMidiInputDeviceEnabled (input.identifier) && setup.getChildByAttribute ("identifier", input.identifier) == nullptr)
        {
            auto* entry = setup.createNewChildElement ("MIDIINPUT");
            entry->setAttribute ("name", input.name);
            entry->setAttribute ("identifier", input.identifier);
        }
    }
}
} // namespace zelvane::ui
