#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <utility>
#include <vector>

namespace zelvane::ui
{
/** What the user changed in the audio settings window during this run, each part as the user
    last left it. */
struct DeviceSetupChoices
{
    /** A set-up (DEVICESETUP) whose audio device attributes are the user's last choice of device,
        type, rate, block size and channels; nullptr when the user never changed any of them. */
    std::unique_ptr<juce::XmlElement> audioDevice;

    /** Each MIDI input the user turned on (true) or off (false), as last set. */
    std::vector<std::pair<juce::MidiDeviceInfo, bool>> midiInputs;
};

/** Adds one change the user made in the audio settings window to the choices.

    @param before  the devices just before the change, in the device manager's DEVICESETUP form
                   (the audio device's attributes, a MIDIINPUT child per enabled MIDI input)
    @param after   the device manager's set-up just after the change, in the same form

    The audio device counts as changed when its type, either name or its channels differ, or its
    rate or block size differ and are above 0 after the change (a device that stopped, its JACK
    server gone, reports 0: that is no choice). A MIDI input counts as turned on when it is only
    after, off when it is only before. Inputs are matched as the framework's device manager opens
    a saved one: by identifier, and by name only those that no identifier matched, so that two
    devices of one model (one name, two identifiers) are two inputs.

    Pure; any thread. */
void addUserChange (DeviceSetupChoices& choices, const juce::XmlElement& before, const juce::XmlElement& after);

/** The standalone program's saved device set-up ("audioSetup": a DEVICESETUP element in the
    framework device manager's own form) to store when the program ends, given what the user
    saved, what is open at the end, and what the user changed in the audio settings window.

    What the user chose stays until the user changes it. A start whose devices are missing (the
    JACK server down, the MIDI keyboard unplugged) opens whatever the framework falls back to, and
    its device manager would store that fallback; here the saved set-up is rewritten only

    - in its audio device by the user's choice of device, type, rate, block size or channels;
    - in each MIDI input the user turned on or off;
    - from an audio device open at the end that is the one to store (same type, output and
      input): its rate, block size and channels as it opened;
    - from a MIDI input open at the end: its name and identifier as found now.

    A saved MIDI input is the same as one open or chosen when their identifiers match, or else
    when their names do (a device plugged into another port has a new identifier); each saved
    input stands for one device only.

    A rate or block size of 0 (a device whose JACK server died) is never stored: the one stored
    before for the same device stays, or none is stored for another device. Everything else of the
    saved set-up (an absent or failed audio device, absent or failed MIDI inputs, the MIDI output)
    is kept as it was, to be used at a later start where it is present. With nothing saved (a
    first start) the set-up is what opened with the user's choices laid over it, or nothing when
    that names no device.

    @param saved          "audioSetup" as read at start; nullptr when there was none
    @param opened         the devices open at the end: the audio device's attributes only when one
                          is open, a MIDIINPUT child per enabled MIDI input; nullptr when nothing
                          is open
    @param chosenByUser   what the user changed in the audio settings window during this run
    @returns the set-up to store, or nullptr when there is none

    Pure; any thread. */
std::unique_ptr<juce::XmlElement> deviceSetupToSave (const juce::XmlElement* saved,
                                                     const juce::XmlElement* opened,
                                                     const DeviceSetupChoices& chosenByUser);
} // namespace zelvane::ui
