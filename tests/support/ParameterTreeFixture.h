#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zelvane::test
{

/** A minimal processor holding a few parameters of the real kinds and ranges, for tests of
    controls and menus that only need a parameter tree. */
class ParameterTreeProcessor : public juce::AudioProcessor
{
public:
    /** Holds the fixture's standard parameters, or the given ones. */
    ParameterTreeProcessor();
    explicit ParameterTreeProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout);

    const juce::String getName() const override { return "ParameterTree"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts;
};

} // namespace zelvane::test
