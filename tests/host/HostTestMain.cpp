#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The host check runs with the framework initialised on the main thread, which is the message
// thread a host uses for scanning, creating instances and moving state.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
