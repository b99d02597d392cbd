#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

namespace
{
// The standalone program offers JACK beside ALSA. ALSA comes first, so the default devices stay
// ALSA's unless the user picks JACK.
TEST (AudioDeviceTypes, JackIsOfferedBesideAlsa)
{
   #if JUCE_LINUX
    juce::AudioDeviceManager devices;
    juce::OwnedArray<juce::AudioIODeviceType> types;
    devices.createAudioDeviceTypes (types);

    juce::StringArray names;
    for (auto* type : types)
        names.add (type->getTypeName());

    EXPECT_TRUE (names.contains ("ALSA")) << names.joinIntoString (", ").toStdString();
    EXPECT_TRUE (names.contains ("JACK")) << names.joinIntoString (", ").toStdString();
    EXPECT_LT (names.indexOf ("ALSA"), names.indexOf ("JACK"));
   #else
    GTEST_SKIP() << "JACK is offered on Linux";
   #endif
}
} // namespace
