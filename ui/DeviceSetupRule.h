#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace zelvane::ui
{
/** The standalone program's saved device set-up ("audioSetup": a DEVICESETUP element in the
    framework device manager's own form) to store when the program ends, given what the user
    saved, what this run found and opened, and what the user chose in the audio settings window.

    What the user chose stays until the user changes it. A start whose devices are missing (the
    JACK server down, the MIDI keyboard unplugged) opens whatever the framework falls back to, and
    its device manager would store that fallback; here the set-up is rewritten only

    - from an audio device that opened and is the one saved (same type, output and input): its
      rate, block size and channels as it opened;
    - from a MIDI input that opened: its name and identifier as found now;
    - from the user's choice: that choice as a whole, plus the saved MIDI inputs that were absent
      all along (the window never listed them, so the user never turned them off).

    Everything else of the saved set-up (an absent or failed audio device, absent or failed MIDI
    inputs, the MIDI output) is kept as it was, to be used at a later start where it is present.
    With nothing saved (a first start) the set-up is what opened, or nothing when nothing did.

    @param saved              "audioSetup" as read at start; nullptr when there was none
    @param midiInputsPresent  the MIDI inputs the system lists now
    @param opened             the devices open now: the audio device's attributes only when one
                              is open, a MIDIINPUT child per enabled MIDI input; nullptr when
                              nothing is open
    @param chosenByUser       the set-up after the user's last change in the audio settings window
                              during this run; nullptr when the user changed nothing there
    @returns the set-up to store, or nullptr when there is none

    Pure; any thread. */
std::unique_ptr<juce::XmlElement> deviceSetupToSave (const juce::XmlElement* saved,
                                                     const juce::Array<juce::MidiDeviceInfo>& midiInputsPresent,
                                                     const juce::XmlElement* opened,
                                                     const juce::XmlElement* chosenByUser);
} // namespace zelvane::ui
