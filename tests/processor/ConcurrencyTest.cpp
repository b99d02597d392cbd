// A real audio thread renders without pause while the message thread does, cycle after cycle,
// everything a host and a musician do to a running instrument: load states (good and damaged),
// automate parameters in gestures, arm and cancel MIDI learn, save, apply presets, and open and
// close the editor. The host's own automation of one parameter arrives on the audio thread, as
// the VST3 client delivers it, also while the editor opens and closes. Run under ThreadSanitizer
// (scripts/test --tsan) this is the race check of the processor and the editor.
//
// The run is bounded by its number of cycles, not by the clock: a slow or busy machine (or a
// sanitizer) makes it take longer, never do less. The clock only stops a run whose audio thread
// has stopped.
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
#include <functional>
#include <thread>
#include <vector>

using namespace zelvane::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

// Each cycle does every kind of action (the editor's opens or closes it), so every kind is done
// this many times at least and the editor opens and closes half as often.
constexpr int cycles = 8;

// Every action lasts until the audio thread has finished this many blocks since it began, so at
// least one whole block was rendered while it ran: a quick action is repeated until then.
constexpr long blocksPerAction = 2;

// After the processor's actions and after the editor's, the message thread runs its queue this
// long, so the timers (learned values, the tree's flush, the editor's polling and displays) and
// asynchronous updates run while the audio thread renders.
constexpr int settleMilliseconds = 60;

// Far beyond what a slow machine under a sanitizer needs for two blocks: reached only by an audio
// thread that has stopped rendering.
constexpr juce::uint32 stallTimeoutMilliseconds = 60000;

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

/** The processor's editor on the desktop, opened and closed as a host's plug-in client does. */
class EditorWindow
{
public:
    explicit EditorWindow (ZelvaneAudioProcessor& processorToShow) : processor (processorToShow) {}
    ~EditorWindow() { close(); }

    bool isOpen() const { return editor != nullptr; }

    void open()
    {
        editor.reset (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    // The processor hears of it first.
    void close()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
    }

private:
    ZelvaneAudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** One kind of message-thread action. */
struct Action
{
    const char* name;
    std::function<void()> run;
    // An action that flips a state is done an odd number of times, so that it does flip it.
    bool toggles = false;
};

/** Repeats the action until the audio thread has finished blocksPerAction blocks since it began,
    so that a whole block was rendered while this kind of action ran, however quick it is. Fails
    if the action does, or if the audio thread renders nothing for the stall time-out. */
testing::AssertionResult runWhileAudioRenders (const Action& action, const AudioThread& audio)
{
    const auto blocksBefore = audio.blocksRendered();
    const auto stallTime = juce::Time::getMillisecondCounter() + stallTimeoutMilliseconds;

    for (int repeats = 1;; ++repeats)
    {
        action.run();

        if (testing::Test::HasFatalFailure())
            return testing::AssertionFailure() << action.name << " failed";

        const bool rendered = audio.blocksRendered() - blocksBefore >= blocksPerAction;

        if (rendered && (! action.toggles || repeats % 2 == 1))
            return testing::AssertionSuccess();

        if (! rendered && juce::Time::getMillisecondCounter() > stallTime)
            return testing::AssertionFailure() << "the audio thread stopped rendering while " << action.name;
    }
}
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

    {
        AudioThread audio (processor);
        juce::Random random (0x7a1e);
        EditorWindow editor (processor);

        const std::vector<Action> processorActions {
            { "loading a state", [&] { loadState (processor, random.nextInt (4) == 0 ? freshState : otherState); } },
            { "loading a damaged state", [&] { loadState (processor, damagedStates[(size_t) random.nextInt ((int) damagedStates.size())]); } },
            { "a gesture on a parameter", [&]
              {
                  // One gesture per user action, as a control makes it.
                  auto* parameter = processor.apvts.getParameter (parameterIds[random.nextInt (parameterIds.size())]);
                  parameter->beginChangeGesture();
                  for (int move = 0; move < 4; ++move)
                      parameter->setValueNotifyingHost (random.nextFloat());
                  parameter->endChangeGesture();
              } },
            { "arming or cancelling MIDI learn", [&]
              {
                  if (random.nextBool())
                      processor.beginMidiLearn (parameterIds[random.nextInt (parameterIds.size())]);
                  else
                      processor.cancelMidiLearn();
                  processor.timerCallback();
              } },
            { "applying a preset and saving", [&]
              {
                  processor.applyStateXml (*preset);
                  processor.setPresetInfo ("Preset " + juce::String (random.nextInt (100)), "factory:preset.xml");
                  EXPECT_GT (saveState (processor).getSize(), 8u);
              } },
        };
        const Action openOrCloseEditor {
            "opening or closing the editor",
            [&]
            {
                if (editor.isOpen())
                    editor.close();
                else
                    editor.open();
            },
            true
        };

        // The editor is closed in even cycles and open in odd ones while the processor's actions
        // run. The queue runs between the groups, not after every action: its work is on this
        // thread as the actions are, so what it overlaps with on the audio thread is the same, and
        // with the editor open each turn of it repaints, the slowest thing under a sanitizer.
        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            for (const auto& action : processorActions)
                ASSERT_TRUE (runWhileAudioRenders (action, audio));

            pumpMessagesFor (settleMilliseconds);
            ASSERT_TRUE (runWhileAudioRenders (openOrCloseEditor, audio));
            pumpMessagesFor (settleMilliseconds);
        }

        editor.close();
        audio.stop();

        EXPECT_EQ (audio.nonFiniteSamples(), 0);
    }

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
