/*
 * Checks that a freshly constructed processor reports Zelvane as its name.
 */
#include "processor/ZelvaneAudioProcessor.h"
#include <gtest/gtest.h>

TEST (ProcessorSmoke, ReportsItsName)
{
    ZelvaneAudioProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Zelvane"));
}
