/*
 * Checks, with plain tables of XML texts, how the set-up saved before, the set-up open at the end
 * and the user's window changes combine into what is stored. For each case the texts are parsed,
 * the changes are fed in order through addUserChange into one DeviceSetupChoices, and
 * deviceSetupToSave gets that together with the other two. The result is compared with the
 * expected XML, where an empty text stands for no set-up. The first test has no user changes, so
 * it shows what is kept when devices come and go; the second shows how a change overrides just the
 * part it touches.
 */
#include "ui/standalone/DeviceSetupRule.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// The device set-up the standalone program stores at its end. The user saved JACK's "system"
// output at 48 kHz and 256 samples with a MIDI keyboard enabled; the cases are the starts where
// some of it was missing, where it all was there, and where the user changed things in the audio
// settings window. (These machines have no MIDI devices, so the MIDI half is proved here only.)

namespace
{
using zelvane::ui::addUserChange;
using zelvane::ui::deviceSetupToSave;
using zelvane::ui::DeviceSetupChoices;

// The reference set-up for the cases: depending on its place in a row it is what was saved, what
// opened, one side of a window change, or the result.
constexpr const char* savedJackWithKeyboard =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                    audioDeviceRate="48000.0" audioDeviceBufferSize="256">
         <MIDIINPUT name="Keystation 49" identifier="24-0"/>
       </DEVICESETUP>)";

// The reference without its MIDI input. As the opened set-up with no changes it means an unplugged
// keyboard, and the keyboard must stay stored; after a change from savedJackWithKeyboard to this,
// it means a keyboard turned off, and it must go. The text is the same both times, so the recorded
// changes alone tell the two apart.
constexpr const char* jackAlone =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                    audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>)";

// The device manager's set-up when the JACK server was down at start: the type it was asked
// for, no device.
constexpr const char* jackDownWithKeyboard =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="" audioInputDeviceName="">
         <MIDIINPUT name="Keystation 49" identifier="24-0"/>
       </DEVICESETUP>)";

// What the window shows once the keyboard is turned off with the server down. Its empty output
// name must not replace the saved "system": the expected result of that case is jackAlone, with 48
// kHz and 256 samples.
constexpr const char* jackDown =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="" audioInputDeviceName=""/>)";

// The JACK server gone during the run: the device is still the current one, but reports 0 Hz
// and 0 samples.
constexpr const char* jackDeadWithKeyboard =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                    audioDeviceRate="0.0" audioDeviceBufferSize="0">
         <MIDIINPUT name="Keystation 49" identifier="24-0"/>
       </DEVICESETUP>)";

// With nothing saved there is no earlier rate to fall back on, so the case that opens this expects
// both attributes to be left out, not stored as zeros.
constexpr const char* jackDead =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                    audioDeviceRate="0.0" audioDeviceBufferSize="0"/>)";

// Type, output, rate and block size all differ from the saved JACK set-up, so a result that mixed
// the two devices would not match.
constexpr const char* alsaWithKeyboard =
    R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:0,0" audioInputDeviceName=""
                    audioDeviceRate="44100.0" audioDeviceBufferSize="512">
         <MIDIINPUT name="Keystation 49" identifier="24-0"/>
       </DEVICESETUP>)";

// The chosen device with no keyboard listed. Reached from savedJackWithKeyboard it means the
// keyboard was turned off; reached from jackAlone the keyboard was on neither side of the change,
// so the result expected there is alsaWithKeyboard.
constexpr const char* alsa =
    R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:0,0" audioInputDeviceName=""
                    audioDeviceRate="44100.0" audioDeviceBufferSize="512"/>)";

// The JACK server running at 44.1 kHz and 512.
constexpr const char* jackAt44100And512WithKeyboard =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                    audioDeviceRate="44100.0" audioDeviceBufferSize="512">
         <MIDIINPUT name="Keystation 49" identifier="24-0"/>
       </DEVICESETUP>)";

// The keyboard found on another port.
constexpr const char* keyboardOnAnotherPort =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                    audioDeviceRate="48000.0" audioDeviceBufferSize="256">
         <MIDIINPUT name="Keystation 49" identifier="28-0"/>
       </DEVICESETUP>)";

// An ALSA device that another program may hold.
constexpr const char* busyAlsaDevice =
    R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:1,0" audioInputDeviceName=""
                    audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>)";

// The ALSA default device.
constexpr const char* alsaDefault =
    R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default" audioInputDeviceName=""
                    audioDeviceRate="44100.0" audioDeviceBufferSize="512"/>)";

// The ALSA default output with another device as input.
constexpr const char* alsaDefaultWithInput =
    R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default" audioInputDeviceName="hw:2,0"
                    audioDeviceRate="44100.0" audioDeviceBufferSize="512"/>)";

// A second MIDI input turned on.
constexpr const char* jackWithKeyboardAndPads =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                    audioDeviceRate="48000.0" audioDeviceBufferSize="256">
         <MIDIINPUT name="Keystation 49" identifier="24-0"/>
         <MIDIINPUT name="Pad Bank" identifier="32-0"/>
       </DEVICESETUP>)";

// The block size changed to 128.
constexpr const char* jackAt128WithKeyboard =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                    audioDeviceRate="48000.0" audioDeviceBufferSize="128">
         <MIDIINPUT name="Keystation 49" identifier="24-0"/>
       </DEVICESETUP>)";

// One output channel.
constexpr const char* jackOneChannelWithKeyboard =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                    audioDeviceRate="48000.0" audioDeviceBufferSize="256" audioDeviceOutChans="1">
         <MIDIINPUT name="Keystation 49" identifier="24-0"/>
       </DEVICESETUP>)";

// Two keyboards of one model: the same port name, different identifiers.
constexpr const char* jackWithTwoKeyboards =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                    audioDeviceRate="48000.0" audioDeviceBufferSize="256">
         <MIDIINPUT name="Keystation 49" identifier="24-0"/>
         <MIDIINPUT name="Keystation 49" identifier="28-0"/>
       </DEVICESETUP>)";

// The same content as keyboardOnAnotherPort; what was saved gives it its meaning. Saved with 24-0
// alone, the input 28-0 is that keyboard moved to another port. Saved with both 24-0 and 28-0, it
// is the second keyboard, and the first is merely absent.
constexpr const char* jackWithSecondKeyboard =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                    audioDeviceRate="48000.0" audioDeviceBufferSize="256">
         <MIDIINPUT name="Keystation 49" identifier="28-0"/>
       </DEVICESETUP>)";

/** One change in the audio settings window: the devices just before it, and the device
    manager's set-up just after it. */
using WindowChange = std::pair<const char*, const char*>;

// One row of a table. The rows are filled by position, so the order of the members must match the
// braces below. The texts are string literals, so a row owns nothing but its list of changes.
struct Case
{
    // Goes into the failure trace, the one thing that tells which row of a table failed.
    const char* what;
    const char* saved;                   // "" when nothing was saved
    const char* opened;                  // "" when nothing opened
    std::vector<WindowChange> changes;   // in the order the user made them
    const char* expected;                // "" when nothing is to be stored
};

// Turns a text of a case into XML, with null for the empty text, which is how "nothing saved",
// "nothing opened" and "nothing to store" reach the rule. juce::parseXML gives null for malformed
// text too, so a new literal has to be well formed or it counts as nothing.
std::unique_ptr<juce::XmlElement> parse (const char* text)
{
    return juce::String (text).isEmpty() ? nullptr : juce::parseXML (text);
}

// Used for failure messages, where either side may be null. The XML header is dropped so that just
// the set-up itself is printed.
juce::String describe (const juce::XmlElement* xml)
{
    return xml == nullptr ? juce::String ("nothing") : xml->toString (juce::XmlElement::TextFormat().withoutHeader());
}

// Replays a case in the order of a run: first the user's changes, then the decision about what to
// store from the saved set-up, the opened set-up and the gathered choices.
std::unique_ptr<juce::XmlElement> storedSetup (const Case& c)
{
    // New for each case, so no choice carries over from one row to the next.
    DeviceSetupChoices choices;

    // The order counts, as a later change can undo an earlier one: savedJackWithKeyboard to
    // jackAlone and back to savedJackWithKeyboard must end with the keyboard on. Both sides of a
    // change are dereferenced, so neither may be the empty text; a window without a device is
    // written as a DEVICESETUP with empty names.
    for (const auto& [before, after] : c.changes)
        addUserChange (choices, *parse (before), *parse (after));

    // Held in locals because deviceSetupToSave is given raw pointers, which must stay valid during
    // the call. They are null for an empty text.
    const auto saved = parse (c.saved);
    const auto opened = parse (c.opened);
    return deviceSetupToSave (saved.get(), opened.get(), choices);
}

// Runs one case and reports a mismatch with both set-ups printed. It uses EXPECT, so the rows
// after a failing one still run.
void expectStored (const Case& c)
{
    SCOPED_TRACE (c.what);
    const auto expected = parse (c.expected);
    const auto result = storedSetup (c);

    // "Nothing" has to be a null result; an empty DEVICESETUP element would fail. Otherwise the
    // result is tested for null before it is compared. The flag true lets attributes come in
    // another order, but their values are compared as text and their number must agree: "48000"
    // does not equal "48000.0", and a leftover audioDeviceRate="0.0" fails. MIDI inputs must come
    // in the expected order.
    if (expected == nullptr)
        EXPECT_EQ (result, nullptr) << describe (result.get());
    else
        EXPECT_TRUE (result != nullptr && result->isEquivalentTo (expected.get(), true))
            << "stored:   " << describe (result.get()) << "\nexpected: " << describe (expected.get());
}

// With no user changes, a device or input that is merely missing keeps its saved entry, while one
// that did open is stored as it opened. So JACK saved at 48000 and 256 but opened at 44100 and 512
// is stored with 44100 and 512, whereas a fallback from "hw:1,0" to "default" leaves "hw:1,0"
// stored.
TEST (DeviceSetupRule, KeepsWhatTheUserSavedWhenDevicesAreMissingAtStart)
{
    // The two halves are decided apart: in the first row the audio half comes from the saved
    // set-up though the keyboard did open. The last two rows guard the matching by name: with 24-0
    // and 28-0 saved and 28-0 present, the present one must not also pass for the missing one, or
    // one of them would be lost.
    const Case cases[] = {
        { "JACK down at start with the keyboard enabled: nothing but the keyboard opened",
          savedJackWithKeyboard,
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="" audioInputDeviceName="">
               <MIDIINPUT name="Keystation 49" identifier="24-0"/>
             </DEVICESETUP>)",
          {}, savedJackWithKeyboard },

        { "the keyboard unplugged at start: JACK opened alone",
          savedJackWithKeyboard, jackAlone, {}, savedJackWithKeyboard },

        { "JACK down and the keyboard unplugged: nothing opened",
          savedJackWithKeyboard, "", {}, savedJackWithKeyboard },

        { "both present: JACK and the keyboard opened as saved",
          savedJackWithKeyboard, savedJackWithKeyboard, {}, savedJackWithKeyboard },

        { "both present, the JACK server running at 44.1 kHz and 512: stored as the device opened",
          savedJackWithKeyboard, jackAt44100And512WithKeyboard, {}, jackAt44100And512WithKeyboard },

        { "the keyboard on another port: found by its name and stored with its new identifier",
          savedJackWithKeyboard, keyboardOnAnotherPort, {}, keyboardOnAnotherPort },

        { "the saved ALSA device busy: the framework fell back to the default device",
          busyAlsaDevice, alsaDefault, {}, busyAlsaDevice },

        { "JACK died during the run: the device reports 0 Hz and 0 samples",
          savedJackWithKeyboard, jackDeadWithKeyboard, {}, savedJackWithKeyboard },

        { "a first start: what opened",
          "", alsaDefaultWithInput, {}, alsaDefaultWithInput },

        { "a first start whose JACK server died during the run: the device without a rate",
          "", jackDead, {},
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""/>)" },

        { "a first start on a machine without devices: nothing",
          "", "", {}, "" },

        { "two keyboards of one name, both present: both stored",
          jackWithTwoKeyboards, jackWithTwoKeyboards, {}, jackWithTwoKeyboards },

        { "two keyboards of one name, only the second present: both stay",
          jackWithTwoKeyboards, jackWithSecondKeyboard, {}, jackWithTwoKeyboards },
    };

    for (const auto& c : cases)
        expectStored (c);
}

// What counts is the difference between the two sides of a change, not the whole set-up after it.
// A keyboard listed before and gone after was turned off; one listed on neither side was not
// touched and keeps its saved entry. The audio half works likewise: from jackDownWithKeyboard to
// jackDown just the keyboard differs, so the saved device stays.
TEST (DeviceSetupRule, StoresOnlyWhatTheUserChangedInTheAudioSettingsWindow)
{
    // In all rows but two the opened set-up is the one after the last change. Of those two, the
    // dead JACK row opens nothing, so its result has to come from the change itself, minus the
    // zero rate and block size. In the row where JACK dies with the window open, the first change
    // differs in nothing but 48000 to 0 and 256 to 0, which must not count as a choice: 48000 and
    // 256 stay stored.
    const Case cases[] = {
        // JACK down at start: the window shows the JACK type without a device.
        { "JACK down, MIDI only: the keyboard turned off, the saved JACK device stays",
          savedJackWithKeyboard, jackDown,
          { { jackDownWithKeyboard, jackDown } },
          jackAlone },

        { "JACK down, audio only: another device chosen, the keyboard stays",
          savedJackWithKeyboard, alsaWithKeyboard,
          { { jackDownWithKeyboard, alsaWithKeyboard } },
          alsaWithKeyboard },

        { "JACK down, both: the keyboard turned off, then another device chosen",
          savedJackWithKeyboard, alsa,
          { { jackDownWithKeyboard, jackDown }, { jackDown, alsa } },
          alsa },

        { "JACK down, both in the other order",
          savedJackWithKeyboard, alsa,
          { { jackDownWithKeyboard, alsaWithKeyboard }, { alsaWithKeyboard, alsa } },
          alsa },

        // JACK up: the window shows the saved set-up as it opened.
        { "JACK up, MIDI only: the keyboard turned off",
          savedJackWithKeyboard, jackAlone,
          { { savedJackWithKeyboard, jackAlone } },
          jackAlone },

        { "JACK up, MIDI only: a second input turned on",
          savedJackWithKeyboard, jackWithKeyboardAndPads,
          { { savedJackWithKeyboard, jackWithKeyboardAndPads } },
          jackWithKeyboardAndPads },

        { "JACK up, audio only: the block size changed to 128",
          savedJackWithKeyboard, jackAt128WithKeyboard,
          { { savedJackWithKeyboard, jackAt128WithKeyboard } },
          jackAt128WithKeyboard },

        { "JACK up, audio only: one output channel",
          savedJackWithKeyboard, jackOneChannelWithKeyboard,
          { { savedJackWithKeyboard, jackOneChannelWithKeyboard } },
          jackOneChannelWithKeyboard },

        { "JACK up, both: another device chosen and the keyboard turned off at once",
          savedJackWithKeyboard, alsa,
          { { savedJackWithKeyboard, alsa } },
          alsa },

        { "the keyboard unplugged all along, another device chosen: the keyboard stays",
          savedJackWithKeyboard, alsa,
          { { jackAlone, alsa } },
          alsaWithKeyboard },

        { "turned off and on again: on",
          savedJackWithKeyboard, savedJackWithKeyboard,
          { { savedJackWithKeyboard, jackAlone }, { jackAlone, savedJackWithKeyboard } },
          savedJackWithKeyboard },

        // The JACK server gone during the run: what the window reports then has 0 Hz and 0 samples.
        { "JACK died with the window open, then the keyboard turned off: rate and block size kept",
          savedJackWithKeyboard, jackDead,
          { { savedJackWithKeyboard, jackDeadWithKeyboard }, { jackDeadWithKeyboard, jackDead } },
          jackAlone },

        { "JACK dead, another device chosen that reports no rate either: none stored",
          savedJackWithKeyboard, "",
          { { jackDeadWithKeyboard,
              R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:0,0" audioInputDeviceName=""
                              audioDeviceRate="0.0" audioDeviceBufferSize="0">
                   <MIDIINPUT name="Keystation 49" identifier="24-0"/>
                 </DEVICESETUP>)" } },
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:0,0" audioInputDeviceName="">
               <MIDIINPUT name="Keystation 49" identifier="24-0"/>
             </DEVICESETUP>)" },

        { "a first start, the user chose a device: that device",
          "", alsa,
          { { alsaDefault, alsa } },
          alsa },

        { "the device open, only another input device chosen: the input stored",
          alsaDefault, alsaDefaultWithInput,
          { { alsaDefault, alsaDefaultWithInput } },
          alsaDefaultWithInput },

        { "a first start without an audio device, a MIDI input turned on: stored",
          "", R"(<DEVICESETUP><MIDIINPUT name="Keystation 49" identifier="24-0"/></DEVICESETUP>)",
          { { R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="" audioInputDeviceName=""/>)",
              R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="" audioInputDeviceName="">
                   <MIDIINPUT name="Keystation 49" identifier="24-0"/>
                 </DEVICESETUP>)" } },
          R"(<DEVICESETUP><MIDIINPUT name="Keystation 49" identifier="24-0"/></DEVICESETUP>)" },

        // Two keyboards of one model: each is its own input.
        { "a second keyboard of the same name turned on: both stored",
          savedJackWithKeyboard, jackWithTwoKeyboards,
          { { savedJackWithKeyboard, jackWithTwoKeyboards } },
          jackWithTwoKeyboards },

        { "of two keyboards of one name the second turned off: only the first stored",
          jackWithTwoKeyboards, savedJackWithKeyboard,
          { { jackWithTwoKeyboards, savedJackWithKeyboard } },
          savedJackWithKeyboard },

        { "of two keyboards of one name the first turned off: only the second stored",
          jackWithTwoKeyboards, jackWithSecondKeyboard,
          { { jackWithTwoKeyboards, jackWithSecondKeyboard } },
          jackWithSecondKeyboard },

        { "a second keyboard of the same name turned on and off again: the first stays",
          savedJackWithKeyboard, savedJackWithKeyboard,
          { { savedJackWithKeyboard, jackWithTwoKeyboards }, { jackWithTwoKeyboards, savedJackWithKeyboard } },
          savedJackWithKeyboard },

        { "the saved keyboard found on another port by its name, turned off: none stored",
          savedJackWithKeyboard, jackAlone,
          { { keyboardOnAnotherPort, jackAlone } },
          jackAlone },
    };

    // Each row starts from its own saved text, so rows can be added or moved without affecting
    // others.
    for (const auto& c : cases)
        expectStored (c);
}
} // namespace
