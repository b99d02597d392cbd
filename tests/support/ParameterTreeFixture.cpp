/*
 * Builds a small stereo-output processor around a parameter tree. By default it holds seven
 * parameters: three floats, three choices and a switch. The default constructor delegates to the
 * one taking a layout, so a caller's own parameters get the same bus and tree setup.
 */
#include "support/ParameterTreeFixture.h"

namespace zelvane::test
{
namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    using Range = juce::NormalisableRange<float>;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "noiseRouting", 1 }, "noise routing",
                                                             Range (0.0f, 1.0f), 0.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "subDcwDepth", 1 }, "sub dcw",
                                                             Range (0.0f, 1.0f), 0.0f));
    // Here real and normalised values differ, unlike in the 0 to 1 ranges: the default of 0
    // normalises to 60 / 66, about 0.909.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "osc1Level", 1 }, "osc 1 level",
                                                             Range (-60.0f, 6.0f), 0.0f));
    // The last argument is an index, so "white" is the default; the three entries normalise to 0,
    // 0.5 and 1.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "noiseColour", 1 }, "noise colour",
                                                              juce::StringArray { "white", "pink", "brown" }, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "subMode", 1 }, "sub mode",
                                                              juce::StringArray { "sine", "pd" }, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "lonelyChoice", 1 }, "lonely",
                                                              juce::StringArray { "only" }, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "driveEnabled", 1 }, "drive enabled",
                                                            true));
    return layout;
}
} // namespace

ParameterTreeProcessor::ParameterTreeProcessor()
    : ParameterTreeProcessor (makeLayout())
{
}

// A layout owns its parameters and cannot be copied, so it is moved into the tree. The null
// argument means no undo manager records changes.
ParameterTreeProcessor::ParameterTreeProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : juce::AudioProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMS", std::move (layout))
{
}

} // namespace zelvane::test
