/*
 * Checks that processBlock makes no heap allocation while it handles a dense mix of MIDI. For
 * stereo and then mono, a fresh processor learns three controllers and is left waiting for a
 * fourth, all buffers are built, and just the processing loop runs under the allocation counter.
 * The results checked afterwards show that the events were really handled and not skipped.
 */
#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorRender.h"

#include <gtest/gtest.h>

TEST (ProcessorAllocation, AudioThreadAllocatesNothing)
{
    constexpr int blockSize = 512;

    for (const int channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        ZelvaneAudioProcessor processor;
        zelvane::test::prepareProcessor (processor, 48000.0, blockSize, channels);

        // Learned controllers for a float, a choice and a switch, and one learn still pending
        // that the block completes.
        processor.beginMidiLearn ("filterCutoff");
        // A learn completes when a controller message arrives in a rendered block, so each
        // beginMidiLearn needs its own render before the next one starts.
        zelvane::test::renderProcessor (processor, { { 0, juce::MidiMessage::controllerEvent (1, 74, 0) } }, blockSize, blockSize, channels);
        processor.beginMidiLearn ("osc1Wave");
        zelvane::test::renderProcessor (processor, { { 0, juce::MidiMessage::controllerEvent (1, 75, 0) } }, blockSize, blockSize, channels);
        processor.beginMidiLearn ("legato");
        zelvane::test::renderProcessor (processor, { { 0, juce::MidiMessage::controllerEvent (1, 76, 0) } }, blockSize, blockSize, channels);
        // No render follows, which moves the binding itself into the counted section.
        processor.beginMidiLearn ("drive");

        // Everything is built before counting starts.
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        // Starts before the block and steps by 7, so the fifteen messages lie at -3, 4, 11 and so
        // on up to 95.
        int position = -3;
        auto add = [&] (const juce::MidiMessage& message) { midi.addEvent (message, position); position += 7; };

        add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        add (juce::MidiMessage::controllerEvent (1, 20, 64)); // completes the pending learn
        add (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
        add (juce::MidiMessage::controllerEvent (1, 74, 100));
        add (juce::MidiMessage::controllerEvent (1, 75, 64));
        add (juce::MidiMessage::controllerEvent (1, 76, 127));
        add (juce::MidiMessage::controllerEvent (1, 1, 90));
        add (juce::MidiMessage::pitchWheel (1, 12000));
        add (juce::MidiMessage::channelPressureChange (1, 70));
        add (juce::MidiMessage::aftertouchChange (1, 64, 30));
        add (juce::MidiMessage::programChange (1, 3));
        add (juce::MidiMessage::noteOff (1, 64));
        // A note-on with velocity 0 acts as a release, here for a key that is not held.
        add (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 0));
        add (juce::MidiMessage::controllerEvent (1, 123, 0));
        add (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 127));
        // At 562, past the end of the block, so the path for late events is counted too.
        midi.addEvent (juce::MidiMessage::noteOff (1, 72), blockSize + 50);

        long allocations = 0;
        {
            zelvane::test::ScopedAllocationCounter counter;

            for (int block = 0; block < 8; ++block)
                processor.processBlock (buffer, midi);

            // Copied out while the counter is alive; the checks come after the scope has closed,
            // so their own allocations are not included.
            allocations = counter.getCount();
        }

        EXPECT_EQ (allocations, 0);
        // Controller 123 drops the held keys, and key 72, struck after it, is released by the late
        // note-off.
        EXPECT_EQ (processor.engine.currentNote, -1);
        // Controller 20 arrived with 64, so the drive is 24 * 64 / 127, about 12.09 dB, which
        // shows that the pending learn was completed.
        EXPECT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), processor.apvts.getParameter ("drive")->convertFrom0to1 (64.0f / 127.0f));
    }
}
