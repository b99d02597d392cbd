/*
 * Runs a processor offline, block by block, with MIDI placed by absolute sample position.
 * prepareProcessor has to come before renderProcessor, and with the same block size, since the
 * render loop never prepares anything itself. sixteenthLine builds an event list and a length that
 * can be passed straight to the render, while setParameter changes the processor's parameter tree
 * between or before renders.
 */
#include "tests/support/ProcessorRender.h"

#include <cmath>

namespace zelvane::test
{
void prepareProcessor (ZelvaneAudioProcessor& processor, double sampleRate, int blockSize,
                       int numOutputChannels)
{
    auto layout = processor.getBusesLayout();

    if (! layout.outputBuses.isEmpty())
    {
        // Only the first output bus is changed; the others keep their layout. Any count other than
        // 1 selects stereo.
        layout.outputBuses.getReference (0) = numOutputChannels == 1 ? juce::AudioChannelSet::mono()
                                                                     : juce::AudioChannelSet::stereo();
        processor.setBusesLayout (layout);
    }

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

juce::AudioBuffer<float> renderProcessor (ZelvaneAudioProcessor& processor,
                                          const std::vector<TimedMidi>& events,
                                          int numSamples, int blockSize, int numChannels)
{
    numSamples = juce::jmax (0, numSamples);
    blockSize = juce::jmax (1, blockSize);
    numChannels = juce::jmax (1, numChannels);

    juce::AudioBuffer<float> output (numChannels, numSamples);
    output.clear();

    // Rounds up, so 1000 samples in blocks of 512 give (1000 + 511) / 512 = 2 blocks, the second
    // 488 long. Zero samples still give one empty block, so the events reach the processor even
    // then.
    const int numBlocks = juce::jmax (1, (numSamples + blockSize - 1) / blockSize);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int blockIndex = 0; blockIndex < numBlocks; ++blockIndex)
    {
        const int blockStart = blockIndex * blockSize;
        const int blockLength = juce::jmin (blockSize, numSamples - blockStart);

        midi.clear();

        for (const auto& event : events)
        {
            // Clamping gives each event exactly one block. With 1000 samples in blocks of 512, an
            // event at 1500 falls in block 2, is clamped to block 1 and gets offset 1500 - 512 =
            // 988.
            const int owner = juce::jlimit (0, numBlocks - 1, event.samplePosition >= 0 ? event.samplePosition / blockSize : 0);

            if (owner == blockIndex)
                midi.addEvent (event.message, event.samplePosition - blockStart);
        }

        // Shortens the last block without a new allocation.
        block.setSize (numChannels, blockLength, false, false, true);
        block.clear();
        processor.processBlock (block, midi);

        for (int channel = 0; channel < numChannels; ++channel)
            output.copyFrom (channel, blockStart, block, channel, 0, blockLength);
    }

    return output;
}

NoteLine sixteenthLine (int note, int count, const std::vector<int>& velocityPattern, int firstNoteOn,
                        double sampleRate)
{
    // At 48000 Hz this is 5142.86, rounded to 5143 samples. The rounded step is multiplied by k,
    // so the spacing between notes is identical throughout the line.
    const auto sixteenth = (int) std::lround (sampleRate * 60.0 / 140.0 / 4.0);
    NoteLine line;
    for (int k = 0; k < count; ++k)
    {
        const auto start = firstNoteOn + k * sixteenth;
        const auto velocity = velocityPattern.empty() ? 100 : velocityPattern[(std::size_t) k % velocityPattern.size()];
        line.events.push_back ({ start, juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity) });
        line.events.push_back ({ start + sixteenth * 3 / 4, juce::MidiMessage::noteOff (1, note) });
        line.noteOns.push_back (start);
    }
    line.length = firstNoteOn + count * sixteenth + (int) std::lround (0.5 * sampleRate);
    return line;
}

void setParameter (ZelvaneAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);

    // An unknown id changes nothing when assertions are compiled out.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace zelvane::test
