/*
 * Follows the audio device manager while the program runs and works out which device set-up to
 * store. Change messages are compared with the last set-up seen, and a difference counts as the
 * user's choice only while a window with a device selector is open. When saving, the stored
 * set-up, that choice and a description of the devices now open go to deviceSetupToSave, which
 * decides the result.
 */
#include "ui/DeviceSetupKeeper.h"

#include "ui/DeviceSetupRule.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace zelvane::ui
{
namespace
{
// Searches depth-first, since the selector usually sits several levels inside its window.
bool holdsDeviceSelector (const juce::Component& component)
{
    if (dynamic_cast<const juce::AudioDeviceSelectorComponent*> (&component) != nullptr)
        return true;

    for (const auto* child : component.getChildren())
        if (holdsDeviceSelector (*child))
            return true;

    return false;
}

bool audioSettingsWindowIsOpen()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int index = 0; index < desktop.getNumComponents(); ++index)
        if (auto* window = desktop.getComponent (index); window != nullptr && holdsDeviceSelector (*window))
            return true;

    return false;
}

// Accepts nullptr, because there may be no saved set-up and no user choice.
bool namesMidiInputs (const juce::XmlElement* setup)
{
    return setup != nullptr && setup->getChildByName ("MIDIINPUT") != nullptr;
}

// Two missing set-ups are equal, and a missing one differs from a present one. The flag true makes
// the order of attributes irrelevant.
bool areEquivalent (const juce::XmlElement* a, const juce::XmlElement* b)
{
    return a == nullptr ? b == nullptr : b != nullptr && a->isEquivalentTo (b, true);
}
} // namespace

// The state at construction is the baseline, so devices opened earlier are not taken for a choice.
DeviceSetupKeeper::DeviceSetupKeeper (juce::AudioDeviceManager& deviceManager, std::unique_ptr<juce::XmlElement> savedSetup)
    : manager (deviceManager),
      saved (std::move (savedSetup)),
      lastSeen (manager.createStateXml())
{
    manager.addChangeListener (this);
}

DeviceSetupKeeper::~DeviceSetupKeeper()
{
    manager.removeChangeListener (this);
}

void DeviceSetupKeeper::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The manager also reports devices that come and go; only a set-up that changed while the
    // user had the window open is the user's.
    auto current = manager.createStateXml();

    // Copied because current moves into lastSeen below. A null state leaves an earlier choice in
    // place.
    if (! areEquivalent (current.get(), lastSeen.get()) && audioSettingsWindowIsOpen() && current != nullptr)
        chosenByUser = std::make_unique<juce::XmlElement> (*current);

    // Updated even with the window closed: if the system moves from A to B and the window opens
    // later, another message with B is no difference and no choice.
    lastSeen = std::move (current);
}

std::unique_ptr<juce::XmlElement> DeviceSetupKeeper::setupToSave() const
{
    // An enabled MIDI input is always one the saved set-up or the user named. Without any, the
    // system's MIDI list is not asked for (on a machine without a MIDI service that only prints
    // errors).
    juce::Array<juce::MidiDeviceInfo> midiInputsPresent;

    if (namesMidiInputs (saved.get()) || namesMidiInputs (chosenByUser.get()) || namesMidiInputs (lastSeen.get()))
        midiInputsPresent = juce::MidiInput::getAvailableDevices();

    const auto opened = describeOpenDevices (midiInputsPresent);
    // Passes plain pointers and keeps ownership of its own set-ups; the same MIDI list serves both
    // calls.
    return deviceSetupToSave (saved.get(), midiInputsPresent, opened.get(), chosenByUser.get());
}

std::unique_ptr<juce::XmlElement> DeviceSetupKeeper::describeOpenDevices (const juce::Array<juce::MidiDeviceInfo>& midiInputsPresent) const
{
    // The attributes the framework's device manager writes for its devices.
    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");

    // Without an open audio device the element has no attributes, but it can still list MIDI
    // inputs.
    if (auto* device = manager.getCurrentAudioDevice())
    {
        const auto current = manager.getAudioDeviceSetup();
        setup->setAttribute ("deviceType", device->getTypeName());
        setup->setAttribute ("audioOutputDeviceName", current.outputDeviceName);
        setup->setAttribute ("audioInputDeviceName", current.inputDeviceName);
        // Rate and buffer size come from the device itself, so they are the ones in use, not the
        // ones requested.
        setup->setAttribute ("audioDeviceRate", device->getCurrentSampleRate());
        setup->setAttribute ("audioDeviceBufferSize", device->getCurrentBufferSizeSamples());

        // Default channels are marked by leaving the attribute out. Otherwise the mask is written
        // in binary, highest channel first: the first two channels give "11", the second alone
        // "10".
        if (! current.useDefaultInputChannels)
            setup->setAttribute ("audioDeviceInChans", current.inputChannels.toString (2));

        if (! current.useDefaultOutputChannels)
            setup->setAttribute ("audioDeviceOutChans", current.outputChannels.toString (2));
    }

    for (const auto& input : midiInputsPresent)
    {
        if (manager.isMidiInputDeviceEnabled (input.identifier))
        {
            // The new element belongs to setup, so entry must not be deleted here.
            auto* entry = setup->createNewChildElement ("MIDIINPUT");
            entry->setAttribute ("name", input.name);
            entry->setAttribute ("identifier", input.identifier);
        }
    }

    return setup;
}
} // namespace zelvane::ui
