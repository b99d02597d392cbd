#include "processor/ZelvaneAudioProcessor.h"

ZelvaneAudioProcessor::ZelvaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "PARAMS", createParameterLayout()),
      engine (apvts)
{
    startTimer (33);
}

ZelvaneAudioProcessor::~ZelvaneAudioProcessor()
{
    stopTimer();
}

juce::AudioProcessorValueTreeState::ParameterLayout ZelvaneAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "outputGain", 1 }, "output",
                                                             juce::NormalisableRange<float> (-60.0f, 6.0f), -6.0f));
    return layout;
}

void ZelvaneAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    engine.prepare (sampleRate, maximumBlockSize);
    setLatencySamples (engine.getLatencySamples());
}

void ZelvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

juce::AudioProcessorEditor* ZelvaneAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void ZelvaneAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void ZelvaneAudioProcessor::setStateInformation (const void*, int) {}

bool ZelvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZelvaneAudioProcessor();
}
