#include "ui/DeviceSetupKeeper.h"

#include "support/MessagePump.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <gtest/gtest.h>

// The standalone program's device manager rewrites its set-up at every start from what opened;
// only a change made while the audio settings window is open is the user's choice.

namespace
{
using zelvane::test::pumpMessagesFor;

/** A device type without devices, so that the manager neither scans nor opens the machine's. */
class NoDevices final : public juce::AudioIODeviceType
{
public:
    NoDevices() : juce::AudioIODeviceType ("JACK") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return {}; }
    int getDefaultDeviceIndex (bool) const override { return -1; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return nullptr; }
};

constexpr const char* savedJackWithKeyboard =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                    audioDeviceRate="48000.0" audioDeviceBufferSize="256">
         <MIDIINPUT name="Keystation 49" identifier="24-0"/>
       </DEVICESETUP>)";

constexpr const char* otherDevice =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="other" audioInputDeviceName=""
                    audioDeviceRate="44100.0" audioDeviceBufferSize="512"/>)";

// The manager takes the set-up as its own (what it would store), whether or not it opens.
void setManagerSetup (juce::AudioDeviceManager& manager, const char* setup)
{
    manager.initialise (0, 2, juce::parseXML (setup).get(), false);
    manager.sendChangeMessage();
    pumpMessagesFor (100);
}

bool isEquivalent (const std::unique_ptr<juce::XmlElement>& xml, const char* expected)
{
    return xml != nullptr && xml->isEquivalentTo (juce::parseXML (expected).get(), true);
}

TEST (DeviceSetupKeeper, TakesTheUsersChoiceOnlyFromTheAudioSettingsWindow)
{
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<NoDevices>());
    setManagerSetup (manager, savedJackWithKeyboard);

    zelvane::ui::DeviceSetupKeeper keeper (manager, juce::parseXML (savedJackWithKeyboard));
    pumpMessagesFor (100);

    // Another set-up without the window (the devices came and went): the saved one stays.
    setManagerSetup (manager, otherDevice);
    ASSERT_TRUE (isEquivalent (manager.createStateXml(), otherDevice));
    EXPECT_TRUE (isEquivalent (keeper.setupToSave(), savedJackWithKeyboard))
        << keeper.setupToSave()->toString();

    // The same change with the audio settings window open is the user's: stored, and the
    // keyboard, absent all along, stays enabled.
    setManagerSetup (manager, savedJackWithKeyboard);
    juce::AudioDeviceSelectorComponent selector (manager, 0, 0, 0, 2, true, false, true, false);
    juce::DocumentWindow window ("Audio/MIDI Settings", juce::Colours::black, 0);
    window.setContentNonOwned (&selector, false);
    window.setBounds (0, 0, 500, 400);
    window.setVisible (true);
    pumpMessagesFor (200);

    setManagerSetup (manager, otherDevice);
    EXPECT_TRUE (isEquivalent (keeper.setupToSave(),
                               R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="other" audioInputDeviceName=""
                                               audioDeviceRate="44100.0" audioDeviceBufferSize="512">
                                    <MIDIINPUT name="Keystation 49" identifier="24-0"/>
                                  </DEVICESETUP>)"))
        << keeper.setupToSave()->toString();

    window.clearContentComponent();
}
} // namespace
