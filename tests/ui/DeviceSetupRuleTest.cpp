/*
 * Checks deviceSetupToSave against a table of situations at the program's end. Each row holds the
 * inputs as plain data (the saved set-up, the MIDI inputs present, what opened and what the user
 * chose) and the set-up expected back. One loop parses a row's XML texts, calls the function and
 * compares the resulting trees, so another situation needs only another row. The test itself opens
 * no device and needs no window.
 */
#include "ui/DeviceSetupRule.h"

#include <gtest/gtest.h>

// The device set-up the standalone program stores at its end. The user saved JACK's "system"
// output at 48 kHz and 256 samples with a MIDI keyboard enabled; the cases are the starts where
// some of it was missing, where it all was there, and where the user chose in the audio settings
// window. (These machines have no MIDI devices, so the MIDI half is proved here only.)

namespace
{
using zelvane::ui::deviceSetupToSave;

// Name and identifier must match the MIDIINPUT element in the set-ups below, or the rows would no
// longer describe a keyboard that is present.
const juce::MidiDeviceInfo keyboard { "Keystation 49", "24-0" };
// The same name under a new identifier: the row that uses it expects 28-0 to be stored in place of
// the saved 24-0.
const juce::MidiDeviceInfo keyboardOnAnotherPort { "Keystation 49", "28-0" };

// Serves as the saved set-up in most rows and as the expected one in those where the saved choice
// must survive unchanged. Attributes are compared as text, so "48000.0" and "48000" would count as
// different.
constexpr const char* savedJackWithKeyboard =
    R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                    audioDeviceRate="48000.0" audioDeviceBufferSize="256">
         <MIDIINPUT name="Keystation 49" identifier="24-0"/>
       </DEVICESETUP>)";

// Rows fill this by position, and several neighbouring members have the same type, so two swapped
// texts still compile and silently describe another situation.
struct Case
{
    const char* what;
    const char* saved;                       // "" when nothing was saved
    // Tells an unplugged keyboard from one turned off. If the keyboard is missing from the user's
    // choice, it is kept when it is not in this list and dropped when it is.
    juce::Array<juce::MidiDeviceInfo> present;
    // A difference from the saved set-up found here is not in itself the user's doing: a fallback
    // from "hw:1,0" to "default" is expected to leave the saved device in place.
    const char* opened;                      // "" when nothing opened
    // Where this is filled in, it equals the opened set-up, since the device chosen is then the
    // one running.
    const char* chosenByUser;                // "" when the user chose nothing
    const char* expected;                    // "" when nothing is to be stored
};

// Null stands for "none" in the call and in the expectation. parseXML also returns null for
// malformed text, so a typing error in a row would turn it into a "none" case; the texts must be
// well-formed.
std::unique_ptr<juce::XmlElement> parse (const char* text)
{
    return juce::String (text).isEmpty() ? nullptr : juce::parseXML (text);
}

// Accepts null, so that a failure message can print either side of the comparison whatever came
// back.
juce::String describe (const juce::XmlElement* xml)
{
    return xml == nullptr ? juce::String ("nothing") : xml->toString (juce::XmlElement::TextFormat().withoutHeader());
}

TEST (DeviceSetupRule, KeepsWhatTheUserChoseUntilTheUserChangesIt)
{
    // The rows are easiest to read against each other. When the saved JACK output itself opens at
    // 44.1 kHz and 512 samples, those values replace the saved 48 kHz and 256; when another device
    // opens in place of the saved one, the saved rate and size stay. With nothing saved, what
    // opened is stored, and with nothing opened either, the result is null.
    const Case cases[] = {
        { "JACK down at start with the keyboard enabled: nothing but the keyboard opened",
          savedJackWithKeyboard, { keyboard },
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="" audioInputDeviceName="">
               <MIDIINPUT name="Keystation 49" identifier="24-0"/>
             </DEVICESETUP>)",
          "", savedJackWithKeyboard },

        { "the keyboard unplugged at start: JACK opened alone",
          savedJackWithKeyboard, {},
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                          audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>)",
          "", savedJackWithKeyboard },

        { "JACK down and the keyboard unplugged: nothing opened",
          savedJackWithKeyboard, {}, "", "", savedJackWithKeyboard },

        { "both present: JACK and the keyboard opened as saved",
          savedJackWithKeyboard, { keyboard },
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                          audioDeviceRate="48000.0" audioDeviceBufferSize="256">
               <MIDIINPUT name="Keystation 49" identifier="24-0"/>
             </DEVICESETUP>)",
          "", savedJackWithKeyboard },

        { "both present, the JACK server running at 44.1 kHz and 512: stored as the device opened",
          savedJackWithKeyboard, { keyboard },
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                          audioDeviceRate="44100.0" audioDeviceBufferSize="512">
               <MIDIINPUT name="Keystation 49" identifier="24-0"/>
             </DEVICESETUP>)",
          "",
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                          audioDeviceRate="44100.0" audioDeviceBufferSize="512">
               <MIDIINPUT name="Keystation 49" identifier="24-0"/>
             </DEVICESETUP>)" },

        { "the keyboard on another port: found by its name and stored with its new identifier",
          savedJackWithKeyboard, { keyboardOnAnotherPort },
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                          audioDeviceRate="48000.0" audioDeviceBufferSize="256">
               <MIDIINPUT name="Keystation 49" identifier="28-0"/>
             </DEVICESETUP>)",
          "",
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                          audioDeviceRate="48000.0" audioDeviceBufferSize="256">
               <MIDIINPUT name="Keystation 49" identifier="28-0"/>
             </DEVICESETUP>)" },

        { "the saved ALSA device busy: the framework fell back to the default device",
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:1,0" audioInputDeviceName=""
                          audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>)",
          {},
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default" audioInputDeviceName=""
                          audioDeviceRate="44100.0" audioDeviceBufferSize="512"/>)",
          "",
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:1,0" audioInputDeviceName=""
                          audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>)" },

        { "the user chose another device: stored as chosen",
          savedJackWithKeyboard, { keyboard },
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:0,0" audioInputDeviceName=""
                          audioDeviceRate="44100.0" audioDeviceBufferSize="512">
               <MIDIINPUT name="Keystation 49" identifier="24-0"/>
             </DEVICESETUP>)",
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:0,0" audioInputDeviceName=""
                          audioDeviceRate="44100.0" audioDeviceBufferSize="512">
               <MIDIINPUT name="Keystation 49" identifier="24-0"/>
             </DEVICESETUP>)",
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:0,0" audioInputDeviceName=""
                          audioDeviceRate="44100.0" audioDeviceBufferSize="512">
               <MIDIINPUT name="Keystation 49" identifier="24-0"/>
             </DEVICESETUP>)" },

        { "the user chose another device while the keyboard was unplugged: the keyboard stays",
          savedJackWithKeyboard, {},
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:0,0" audioInputDeviceName=""
                          audioDeviceRate="44100.0" audioDeviceBufferSize="512"/>)",
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:0,0" audioInputDeviceName=""
                          audioDeviceRate="44100.0" audioDeviceBufferSize="512"/>)",
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:0,0" audioInputDeviceName=""
                          audioDeviceRate="44100.0" audioDeviceBufferSize="512">
               <MIDIINPUT name="Keystation 49" identifier="24-0"/>
             </DEVICESETUP>)" },

        { "the user turned the keyboard off: it goes",
          savedJackWithKeyboard, { keyboard },
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                          audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>)",
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                          audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>)",
          R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                          audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>)" },

        { "a first start: what opened",
          "", {},
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default" audioInputDeviceName=""
                          audioDeviceRate="44100.0" audioDeviceBufferSize="512"/>)",
          "",
          R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default" audioInputDeviceName=""
                          audioDeviceRate="44100.0" audioDeviceBufferSize="512"/>)" },

        { "a first start on a machine without devices: nothing",
          "", {}, "", "", "" },
    };

    for (const auto& c : cases)
    {
        // Adds the row's description to its failures, which would otherwise all point at the same
        // lines.
        SCOPED_TRACE (c.what);
        // These own the parsed trees until the end of the pass; the call below only gets plain
        // pointers to them, null where the row has an empty text.
        const auto saved = parse (c.saved);
        const auto opened = parse (c.opened);
        const auto chosen = parse (c.chosenByUser);
        const auto expected = parse (c.expected);

        const auto result = deviceSetupToSave (saved.get(), c.present, opened.get(), chosen.get());

        // A row that expects nothing wants a null result, not an empty element. Otherwise the
        // result is tested for null before its method is called. The flag true ignores the order
        // of attributes, while child elements must still come in the same order. EXPECT rather
        // than ASSERT lets the remaining rows run after a failure.
        if (expected == nullptr)
            EXPECT_EQ (result, nullptr) << describe (result.get());
        else
            EXPECT_TRUE (result != nullptr && result->isEquivalentTo (expected.get(), true))
                << "stored:   " << describe (result.get()) << "\nexpected: " << describe (expected.get());
    }
}
} // namespace
