#include "ui/standalone/DeviceSetupKeeper.h"

#include "support/MessagePump.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <gtest/gtest.h>

#include <optional>

// The standalone program's device manager rewrites its set-up at every start from what opened;
// only a change made while the audio settings window is open is the user's choice.

namespace
{
using zelvane::test::pumpMessagesFor;
using zelvane::test::pumpMessagesUntil;

/** A device type without devices, so that the manager neither scans nor opens the machine's:
    the JACK server down. */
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

/** The sound server behind the stand-in devices: the rate it forces on them (0 lets a device
    open at the rate asked for) and the device open on it. */
struct StandInServer
{
    double rate = 0.0;
    juce::AudioIODevice* device = nullptr;
};

/** A device with a separate output ("Speakers" or "Headphones") and input ("Microphone") that
    opens at once and runs without a thread. */
class StandInDevice final : public juce::AudioIODevice
{
public:
    StandInDevice (const juce::String& outputName, const juce::String& deviceTypeName, StandInServer& serverToUse)
        : juce::AudioIODevice (outputName, deviceTypeName), server (serverToUse)
    {
        server.device = this;
    }

    ~StandInDevice() override
    {
        close();

        if (server.device == this)
            server.device = nullptr;
    }

    juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2" }; }
    juce::StringArray getInputChannelNames() override { return { "in 1" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0, 96000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 128, 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int blockSize) override
    {
        sampleRate = server.rate > 0.0 ? server.rate : rate;
        bufferSize = blockSize > 0 ? blockSize : getDefaultBufferSize();
        activeInputs = inputs;
        activeOutputs = outputs;
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (opened && newCallback != nullptr && newCallback != callback)
        {
            newCallback->audioDeviceAboutToStart (this);
            callback = newCallback;
        }
    }

    void stop() override
    {
        if (auto* stopped = std::exchange (callback, nullptr))
            stopped->audioDeviceStopped();
    }

    /** The server gone, as a JACK client sees it: the device closes and reports 0 Hz and 0
        samples, but stays the manager's current device. */
    void serverDied()
    {
        sampleRate = 0.0;
        bufferSize = 0;
        close();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 24; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    StandInServer& server;
    juce::AudioIODeviceCallback* callback = nullptr;
    double sampleRate = 0.0;
    int bufferSize = 0;
    juce::BigInteger activeInputs, activeOutputs;
    bool opened = false;
};

class StandInDevices final : public juce::AudioIODeviceType
{
public:
    StandInDevices (const juce::String& deviceTypeName, StandInServer& serverToUse)
        : juce::AudioIODeviceType (deviceTypeName), server (serverToUse) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override { return wantInputNames ? inputs : outputs; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device == nullptr ? -1 : (asInput ? inputs : outputs).indexOf (device->getName());
    }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        return new StandInDevice (outputName.isNotEmpty() ? outputName : inputName, getTypeName(), server);
    }

private:
    StandInServer& server;
    const juce::StringArray outputs { "Speakers", "Headphones" }, inputs { "Microphone" };
};

/** Counts the manager's change messages, which reach the keeper in the same dispatch. */
struct ChangeMessages final : juce::ChangeListener
{
    explicit ChangeMessages (juce::AudioDeviceManager& managerToWatch) : manager (managerToWatch) { manager.addChangeListener (this); }
    ~ChangeMessages() override { manager.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    /** Waits for the change message of whatever was done since the last call. */
    void waitForOne()
    {
        EXPECT_TRUE (pumpMessagesUntil ([this] { return count > seen; }, 5000)) << "no change message";
        seen = count;
    }

    juce::AudioDeviceManager& manager;
    int count = 0, seen = 0;
};

/** The audio settings window as the standalone frame shows it. */
struct AudioSettingsWindow
{
    explicit AudioSettingsWindow (juce::AudioDeviceManager& manager)
        : selector (manager, 0, 1, 0, 2, true, false, true, false)
    {
        window.setContentNonOwned (&selector, false);
        window.setBounds (0, 0, 500, 400);
        window.setVisible (true);
    }

    ~AudioSettingsWindow() { window.clearContentComponent(); }

    juce::AudioDeviceSelectorComponent selector;
    juce::DocumentWindow window { "Audio/MIDI Settings", juce::Colours::black, 0 };
};

juce::String describe (const std::unique_ptr<juce::XmlElement>& xml)
{
    return xml == nullptr ? juce::String ("nothing") : xml->toString (juce::XmlElement::TextFormat().withoutHeader());
}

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
    ChangeMessages changes (manager);
    manager.initialise (0, 2, juce::parseXML (setup).get(), false);
    manager.sendChangeMessage();
    changes.waitForOne();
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

/** The stored set-up's audio device, "<type> out <output> in <input> <rate> Hz <block size>". */
juce::String deviceOf (const std::unique_ptr<juce::XmlElement>& setup)
{
    if (setup == nullptr)
        return "nothing";

    return setup->getStringAttribute ("deviceType") + " out " + setup->getStringAttribute ("audioOutputDeviceName")
         + " in " + setup->getStringAttribute ("audioInputDeviceName")
         + " " + juce::String (setup->getDoubleAttribute ("audioDeviceRate")) + " Hz "
         + setup->getStringAttribute ("audioDeviceBufferSize", "-");
}

/** A start of the standalone program on stand-in devices of one type: the manager opens the saved
    set-up, its change message is dispatched, and the keeper starts with the saved set-up. With the
    JACK server down, a JACK type without devices comes first, as the program lists it. */
struct StandInStart
{
    enum class Jack { running, down };

    StandInStart (const char* savedSetup, const juce::String& deviceTypeName, Jack jack = Jack::running)
    {
        if (jack == Jack::down)
            manager.addAudioDeviceType (std::make_unique<NoDevices>());

        manager.addAudioDeviceType (std::make_unique<StandInDevices> (deviceTypeName, server));
        openError = manager.initialise (0, 2, juce::parseXML (savedSetup).get(), true);
        changes.waitForOne();
        keeper.emplace (manager, juce::parseXML (savedSetup));
    }

    StandInServer server;
    juce::AudioDeviceManager manager;
    ChangeMessages changes { manager };
    juce::String openError;   // what initialise() said
    std::optional<zelvane::ui::DeviceSetupKeeper> keeper;
};

TEST (DeviceSetupKeeper, StoresTheDeviceTheRightWayRoundAtTheRateItRunsAt)
{
    StandInServer server;
    server.rate = 48000.0;
    std::unique_ptr<juce::XmlElement> stored;

    {
        // A first start on the default device, whose output and input have different names.
        juce::AudioDeviceManager manager;
        manager.addAudioDeviceType (std::make_unique<StandInDevices> ("ALSA", server));
        ASSERT_EQ (manager.initialise (1, 2, nullptr, true), "");
        zelvane::ui::DeviceSetupKeeper keeper (manager, nullptr);

        stored = keeper.setupToSave();
        EXPECT_EQ (deviceOf (stored), "ALSA out Speakers in Microphone 48000 Hz 512") << describe (stored);
    }

    {
        // The next start, on a server restarted at 44.1 kHz; during the run it restarts at 96 kHz
        // and the device reopens.
        server.rate = 44100.0;
        juce::AudioDeviceManager manager;
        manager.addAudioDeviceType (std::make_unique<StandInDevices> ("ALSA", server));
        ASSERT_EQ (manager.initialise (1, 2, stored.get(), true), "");
        zelvane::ui::DeviceSetupKeeper keeper (manager, std::make_unique<juce::XmlElement> (*stored));
        EXPECT_EQ (deviceOf (keeper.setupToSave()), "ALSA out Speakers in Microphone 44100 Hz 512");

        server.rate = 96000.0;
        manager.closeAudioDevice();
        manager.restartLastAudioDevice();
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (deviceOf (keeper.setupToSave()), "ALSA out Speakers in Microphone 96000 Hz 512");
    }
}

TEST (DeviceSetupKeeper, KeepsTheSavedRateAndBlockSizeWhenTheJackServerDiesDuringTheRun)
{
    constexpr const char* saved =
        R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="Speakers" audioInputDeviceName=""
                        audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>)";
    StandInStart start (saved, "JACK");
    ASSERT_EQ (start.openError, "");
    ASSERT_EQ (deviceOf (start.keeper->setupToSave()), "JACK out Speakers in  48000 Hz 256");

    dynamic_cast<StandInDevice&> (*start.server.device).serverDied();
    start.changes.waitForOne();
    ASSERT_EQ (start.manager.getCurrentAudioDevice()->getCurrentSampleRate(), 0.0);
    EXPECT_EQ (deviceOf (start.keeper->setupToSave()), "JACK out Speakers in  48000 Hz 256");

    // Then a MIDI input ticked in the window, one that does not open: the manager rewrites its
    // record from the dead device, at 0 Hz and 0 samples.
    AudioSettingsWindow window (start.manager);
    start.manager.setMidiInputDeviceEnabled ("20-0", true);
    start.changes.waitForOne();
    ASSERT_EQ (start.manager.createStateXml()->getDoubleAttribute ("audioDeviceRate", -1.0), 0.0);
    EXPECT_EQ (deviceOf (start.keeper->setupToSave()), "JACK out Speakers in  48000 Hz 256");
}

TEST (DeviceSetupKeeper, AChangeInTheWindowDuringAStartWithoutJackStoresOnlyWhatTheUserChanged)
{
    StandInStart start (savedJackWithKeyboard, "ALSA", StandInStart::Jack::down);
    AudioSettingsWindow window (start.manager);

    // A MIDI input ticked that does not open: the manager rewrites its record from the
    // fallback it opened, but the user changed no audio device.
    start.manager.setMidiInputDeviceEnabled ("20-0", true);
    start.changes.waitForOne();
    ASSERT_FALSE (isEquivalent (start.manager.createStateXml(), savedJackWithKeyboard)) << describe (start.manager.createStateXml());
    EXPECT_TRUE (isEquivalent (start.keeper->setupToSave(), savedJackWithKeyboard)) << describe (start.keeper->setupToSave());

    // The user chooses the headphones: stored, with the saved keyboard.
    auto setup = start.manager.getAudioDeviceSetup();
    setup.outputDeviceName = "Headphones";
    ASSERT_EQ (start.manager.setAudioDeviceSetup (setup, true), "");
    start.changes.waitForOne();
    const auto stored = start.keeper->setupToSave();
    EXPECT_TRUE (deviceOf (stored).startsWith ("ALSA out Headphones in ")) << describe (stored);
    EXPECT_NE (stored->getChildByAttribute ("identifier", "24-0"), nullptr) << describe (stored);
}

TEST (DeviceSetupKeeper, ABroadcastWithTheWindowOpenAndNothingChangedByTheUserKeepsTheSavedSetup)
{
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<NoDevices>());
    setManagerSetup (manager, savedJackWithKeyboard);
    zelvane::ui::DeviceSetupKeeper keeper (manager, juce::parseXML (savedJackWithKeyboard));

    // A change that was not the user's, while the window was closed.
    setManagerSetup (manager, otherDevice);

    // The window opens, and the manager reports a change (a device list that changed, say).
    AudioSettingsWindow window (manager);
    ChangeMessages changes (manager);
    manager.sendChangeMessage();
    changes.waitForOne();
    EXPECT_TRUE (isEquivalent (keeper.setupToSave(), savedJackWithKeyboard)) << describe (keeper.setupToSave());
}

TEST (DeviceSetupKeeper, AChoiceTakenBackInTheWindowStoresTheLastOne)
{
    constexpr const char* saved =
        R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Speakers" audioInputDeviceName=""
                        audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>)";
    StandInStart start (saved, "ALSA");
    ASSERT_EQ (start.openError, "");
    AudioSettingsWindow window (start.manager);

    // Each choice reaches the keeper as a change of its own.
    for (const auto* output : { "Headphones", "Speakers" })
    {
        auto setup = start.manager.getAudioDeviceSetup();
        setup.outputDeviceName = output;
        ASSERT_EQ (start.manager.setAudioDeviceSetup (setup, true), "");
        start.changes.waitForOne();
    }

    EXPECT_EQ (deviceOf (start.keeper->setupToSave()), "ALSA out Speakers in  48000 Hz 256");
}

// The MIDI half, which these machines cannot show with devices: what the keeper hands the rule
// after a change in the window. The user saved a keyboard at 24-0; at this start it was found on
// another port, 28-0, and the manager's record lists the saved 24-0 beside it as absent.
TEST (DeviceSetupKeeper, AChangeInTheWindowCountsOnlyTheMidiInputsEnabled)
{
    constexpr const char* jackWithKeyboardAt24 = savedJackWithKeyboard;
    constexpr const char* jackWithKeyboardAt28 =
        R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                        audioDeviceRate="48000.0" audioDeviceBufferSize="256">
             <MIDIINPUT name="Keystation 49" identifier="28-0"/>
           </DEVICESETUP>)";
    constexpr const char* jackAlone =
        R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                        audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>)";
    constexpr const char* jackAt128WithKeyboardAt28 =
        R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                        audioDeviceRate="48000.0" audioDeviceBufferSize="128">
             <MIDIINPUT name="Keystation 49" identifier="28-0"/>
           </DEVICESETUP>)";
    constexpr const char* jackAt128 =
        R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                        audioDeviceRate="48000.0" audioDeviceBufferSize="128"/>)";

    struct Case
    {
        const char* what;
        const char* before;       // the devices before the change
        const char* record;       // the manager's record after it
        const char* devicesNow;   // the devices after it
        const char* opened;       // the devices open at the end
        const char* expected;     // the set-up stored
    };

    const Case cases[] = {
        { "the keyboard on its new port turned off",
          jackWithKeyboardAt28, jackWithKeyboardAt24, jackAlone, jackAlone, jackAlone },

        { "the block size changed, the keyboard left on",
          jackWithKeyboardAt28,
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                          audioDeviceRate="48000.0" audioDeviceBufferSize="128">
               <MIDIINPUT name="Keystation 49" identifier="28-0"/>
               <MIDIINPUT name="Keystation 49" identifier="24-0"/>
             </DEVICESETUP>)",
          jackAt128WithKeyboardAt28, jackAt128WithKeyboardAt28, jackAt128WithKeyboardAt28 },

        { "the keyboard absent all along, the block size changed: it stays",
          jackAlone,
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                          audioDeviceRate="48000.0" audioDeviceBufferSize="128">
               <MIDIINPUT name="Keystation 49" identifier="24-0"/>
             </DEVICESETUP>)",
          jackAt128, jackAt128,
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                          audioDeviceRate="48000.0" audioDeviceBufferSize="128">
               <MIDIINPUT name="Keystation 49" identifier="24-0"/>
             </DEVICESETUP>)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        zelvane::ui::DeviceSetupChoices choices;
        const auto after = zelvane::ui::setupAfterWindowChange (*juce::parseXML (c.record), *juce::parseXML (c.devicesNow));
        zelvane::ui::addUserChange (choices, *juce::parseXML (c.before), *after);

        const auto stored = zelvane::ui::deviceSetupToSave (juce::parseXML (jackWithKeyboardAt24).get(),
                                                            juce::parseXML (c.opened).get(), choices);
        EXPECT_TRUE (isEquivalent (stored, c.expected)) << "stored:   " << describe (stored) << "\nexpected: " << c.expected;
    }
}
} // namespace
