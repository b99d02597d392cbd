#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*  Building blocks of the processor's parameter layout. ZelvaneAudioProcessor::createParameterLayout
    (defined in ParameterLayout.cpp beside them) creates the 82 parameters from the rows of
    processor/ParameterTable.h; all of this runs on the thread that constructs the processor. */

/** A range from start to end whose middle of travel sits at the geometric mean sqrt(start * end).
    When either end is not positive there is no geometric mean, and the skew falls back to 0.4. */
juce::NormalisableRange<float> makeLogRange (float start, float end);

/** The range of every envelope time: makeLogRange (0.001, 4) seconds. */
juce::NormalisableRange<float> makeEnvelopeTimeRange();
