// A real audio thread renders without pause while the message thread does, for a few seconds,
// everything a host and a musician do to a running instrument: load states (good and damaged),
// automate parameters in gestures, arm and cancel MIDI learn, save, apply presets, and open and
// close the editor. The host's own automation of one parameter arrives on the audio thread, as
// the VST3 client delivers it, also while the editor opens and closes. Run under ThreadSanitizer
// (scripts/test --tsan) this is the race check of the processor and the editor.
//
// The framework's parameter notification walks the processor's own listener list without a lock,
// so nothing in the editor may register a processor listener (its controls listen to parameters,
// whose lists are locked); this test is what would show it.

#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ProcessorRender.h"
#include "tests/support/StateBlobs.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace zelvane::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr int runMilliseconds = 3000;

/** The audio thread: renders block after block with notes, a learnable controller and host
    automation of the cutoff, and notes any sample that is not finite. */
class AudioThread
{
public:
    explicit AudioThread (ZelvaneAudioProcessor& processorToRun)
        : processor (processorToRun), cutoff (processorToRun.apvts.getParameter ("filterCutoff"))
    {
        buffer.setSize (2, blockSize);
        midi.ensureSize (256);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        keepRunning.store (false);

        if (thread.joinable())
            thread.join();
    }

    long blocksRendered() const { return blocks.load(); }
    long nonFiniteSamples() const { return nonFinite.load(); }

private:
    void run()
    {
        for (long block = 0; keepRunning.load(); ++block)
        {
            midi.clear();
            const int note = 48 + (int) (block % 24);

            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 3);
            if (block % 8 == 5)
                midi.addEvent (juce::MidiMessage::noteOff (1, note - 5), 60);

            // Completes whatever learn the message thread has armed, then drives it.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + (int) (block % 4), (int) (block % 128)), 10);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, (int) (block * 97 % 16384)), 20);

            // As the VST3 client delivers a host's automation, on this thread.
            if (block % 3 == 0)
                cutoff->setValueNotifyingHost ((float) (block % 100) / 99.0f);

            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int index = 0; index < blockSize; ++index)
                    if (! std::isfinite (buffer.getSample (channel, index)))
                        nonFinite.fetch_add (1);

            blocks.fetch_add (1);
        }
    }

    ZelvaneAudioProcessor& processor;
    juce::AudioProcessorParameter* cutoff;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::atomic<bool> keepRunning { true };
    std::atomic<long> blocks { 0 };
    std::atomic<long> nonFinite { 0 };
    std::thread thread;
};
} // namespace

TEST (Concurrency, AudioKeepsRenderingWhileTheMessageThreadLoadsAutomatesLearnsAndOpensTheEditor)
{
    ZelvaneAudioProcessor processor;
    prepareProcessor (processor, sampleRate, blockSize);

    const auto freshState = saveState (processor);
    const auto otherState = nonAsciiSavedState();
    const std::vector<juce::MemoryBlock> damagedStates {
        firstBytes (otherState, otherState.getSize() / 2),
        cutInsideCharacter (otherState, 0xc3, 1),
        cutInsideCharacter (otherState, 0xe2, 2),
        cutInsideCharacter (otherState, 0xf0, 3),
        wrapStateText ("<PARAMS><PARAM id="),
        firstBytes (otherState, 8),
    };
    const auto preset = juce::parseXML ("<PARAMS><PARAM id=\"filterReso\" value=\"0.8\"/><PARAM id=\"osc1Wave\" value=\"3\"/></PARAMS>");
    ASSERT_NE (preset, nullptr);

    juce::StringArray parameterIds;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameterIds.add (ranged->paramID);

    std::array<int, 6> actionsDone {};
    {
        AudioThread audio (processor);
        juce::Random random (0x7a1e);
        std::unique_ptr<juce::AudioProcessorEditor> editor;

        // As a host's plug-in client closes it: the processor hears of it first.
        auto closeEditor = [&]
        {
            if (editor != nullptr)
                processor.editorBeingDeleted (editor.get());

            editor.reset();
        };
        const auto endTime = juce::Time::getMillisecondCounter() + (juce::uint32) runMilliseconds;

        for (int step = 0; juce::Time::getMillisecondCounter() < endTime; ++step)
        {
            const int action = step % (int) actionsDone.size();
            ++actionsDone[(size_t) action];

            switch (action)
            {
                case 0:
                    loadState (processor, step % 12 == 0 ? freshState : otherState);
                    break;

                case 1:
                    loadState (processor, damagedStates[(size_t) random.nextInt ((int) damagedStates.size())]);
                    break;

                case 2:
                {
                    // One gesture per user action, as a control makes it.
                    auto* parameter = processor.apvts.getParameter (parameterIds[random.nextInt (parameterIds.size())]);
                    parameter->beginChangeGesture();
                    for (int move = 0; move < 4; ++move)
                        parameter->setValueNotifyingHost (random.nextFloat());
                    parameter->endChangeGesture();
                    break;
                }

                case 3:
                    if (random.nextBool())
                        processor.beginMidiLearn (parameterIds[random.nextInt (parameterIds.size())]);
                    else
                        processor.cancelMidiLearn();
                    processor.timerCallback();
                    break;

                case 4:
                    processor.applyStateXml (*preset);
                    processor.setPresetInfo ("Preset " + juce::String (step), "factory:preset.xml");
                    EXPECT_GT (saveState (processor).getSize(), 8u);
                    break;

                default:
                    if (editor == nullptr)
                    {
                        editor.reset (processor.createEditorIfNeeded());
                        ASSERT_NE (editor, nullptr);
                        editor->addToDesktop (0);
                        editor->setVisible (true);
                    }
                    else
                    {
                        closeEditor();
                    }
                    break;
            }

            // Lets the timers (learned values, the tree's flush, the editor's polling) and
            // asynchronous updates run between the actions.
            pumpMessagesFor (1);
        }

        closeEditor();
        audio.stop();

        EXPECT_EQ (audio.nonFiniteSamples(), 0);
        // The audio thread ran all along (a tenth of real time is plenty even under a sanitizer).
        EXPECT_GT (audio.blocksRendered(), runMilliseconds / 10);
    }

    for (const auto count : actionsDone)
        EXPECT_GT (count, 2);

    // Still whole afterwards: a good state loads exactly and a note sounds.
    ZelvaneAudioProcessor reference;
    loadState (reference, otherState);
    loadState (processor, otherState);
    EXPECT_EQ (saveState (processor), saveState (reference));
    const auto rendered = renderProcessor (processor, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } }, 4096, blockSize);
    EXPECT_GT (rendered.getMagnitude (0, 0, rendered.getNumSamples()), 1.0e-3f);
    for (int channel = 0; channel < rendered.getNumChannels(); ++channel)
        for (int index = 0; index < rendered.getNumSamples(); ++index)
            ASSERT_TRUE (std::isfinite (rendered.getSample (channel, index)));
}
