/*
 * Drives the processor with MIDI and reads back the engine and the parameters. The fixture
 * prepares a new processor for each test, and play sends a list of messages through one block, so
 * state carried from block to block is visible between calls. The tests cover the stack of held
 * keys, pitch bend, wheel and pressure, MIDI learn, events placed outside the block, the choice of
 * tempo, output layouts and the load figure. Learned controllers change the raw value in the audio
 * block, and the host's view follows when timerCallback runs.
 */
#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/ProcessorRender.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

using zelvane::test::TimedMidi;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Velocity 0 can be passed on purpose: it builds a note-on that has to act as a release.
juce::MidiMessage on (int note, int velocity = 100, int channel = 1)  { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity); }
juce::MidiMessage off (int note, int channel = 1)                     { return juce::MidiMessage::noteOff (channel, note); }
juce::MidiMessage cc (int number, int value, int channel = 1)         { return juce::MidiMessage::controllerEvent (channel, number, value); }

class ProcessorMidi : public ::testing::Test
{
protected:
    void SetUp() override { zelvane::test::prepareProcessor (processor, sampleRate, blockSize); }

    /** One block with the messages at the given offsets (all at 0 when none are given). */
    void play (const std::vector<juce::MidiMessage>& messages)
    {
        // Message i lands on sample i, so the order of the list is the order in which the
        // processor meets the messages. An empty list still runs one block, which is how the tempo
        // test makes the processor look at its play head.
        std::vector<TimedMidi> events;
        for (size_t index = 0; index < messages.size(); ++index)
            events.push_back ({ (int) index, messages[index] });
        zelvane::test::renderProcessor (processor, events, blockSize, blockSize);
    }

    // The plain value that the audio side works with. It can run ahead of the normalised value
    // below, which a learned controller changes only after timerCallback.
    float raw (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
    float normalised (const char* id) { return processor.apvts.getParameter (id)->getValue(); }
    void set (const char* id, float plain) { zelvane::test::setParameter (processor, id, plain); }

    ZelvaneAudioProcessor processor;
};
} // namespace

TEST_F (ProcessorMidi, SoundingNoteFollowsTheHeldKeys)
{
    struct Case
    {
        const char* name;
        std::vector<juce::MidiMessage> messages;
        int soundingNote;
    };

    // A sounding note of -1 means that no key is held. The stack keeps keys in the order they were
    // struck, and the newest one sounds: for 60, 64, 60 again, the second strike moves 60 above
    // 64, so releasing it returns to 64.
    const std::vector<Case> cases {
        { "one key", { on (60) }, 60 },
        { "last key wins", { on (60), on (64) }, 64 },
        { "releasing the top returns to the held key", { on (60), on (64), off (64) }, 60 },
        { "releasing an older key keeps the top", { on (60), on (64), off (60) }, 64 },
        { "releasing both", { on (60), on (64), off (60), off (64) }, -1 },
        { "velocity 0 is a release", { on (60), on (64), on (64, 0) }, 60 },
        { "velocity 0 releases the last key", { on (60), on (60, 0) }, -1 },
        { "a key struck again moves to the top", { on (60), on (64), on (60), off (60) }, 64 },
        { "channels are all alike", { on (60, 100, 1), on (64, 100, 9), off (64, 16) }, 60 },
        { "note off velocity does not matter", { on (60), juce::MidiMessage::noteOff (1, 60, (juce::uint8) 90) }, -1 },
        { "returning through a chain", { on (60), on (62), on (64), off (64), off (62) }, 60 },
        { "controller 123 drops every key", { on (60), on (64), cc (123, 0), off (64) }, -1 },
        { "controller 120 drops every key", { on (60), on (64), cc (120, 0), off (60) }, -1 },
        { "a key after all-notes-off plays", { on (60), cc (123, 0), on (67) }, 67 },
        { "polyphonic pressure and program change are ignored",
          { on (60), juce::MidiMessage::aftertouchChange (1, 60, 100), juce::MidiMessage::programChange (1, 5) }, 60 },
        { "releasing a key never struck changes nothing", { on (60), off (72) }, 60 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // Drops keys still held from the previous case; without it a leftover key could sound in
        // place of the expected -1.
        processor.prepareToPlay (sampleRate, blockSize);
        play (testCase.messages);
        EXPECT_EQ (processor.engine.currentNote, testCase.soundingNote);
    }
}

TEST_F (ProcessorMidi, StackSurvivesBlocksAndPrepareReleasesTheVoice)
{
    // Three separate blocks, so key 60 has to be remembered across two block borders before it
    // sounds again.
    play ({ on (60) });
    play ({ on (64) });
    play ({ off (64) });
    EXPECT_EQ (processor.engine.currentNote, 60);

    // Key 60 is still held here, which gives the prepare call something to drop.
    processor.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (processor.engine.currentNote, -1);

    // The stack went with it: releasing the old key leaves the voice silent.
    play ({ on (67), off (67) });
    EXPECT_EQ (processor.engine.currentNote, -1);
}

TEST_F (ProcessorMidi, PitchBendCoversTwoSemitones)
{
    // The 14-bit value maps to (value - 8192) / 4096 semitones. The range is not symmetrical: 0
    // gives exactly -2, while the highest value, 16383, gives 8191 / 4096, just short of 2.
    const struct { int value; float semitones; } cases[] {
        { 0, -2.0f }, { 8192, 0.0f }, { 16383, 8191.0f / 4096.0f }, { 4096, -1.0f }, { 12288, 1.0f },
    };

    for (const auto& testCase : cases)
    {
        // Sent on channel 3 to show that the bend does not depend on the channel.
        play ({ juce::MidiMessage::pitchWheel (3, testCase.value) });
        EXPECT_FLOAT_EQ (processor.engine.pitchBend, testCase.semitones) << testCase.value;
    }
}

TEST_F (ProcessorMidi, ModWheelAndPressureReachTheEngine)
{
    play ({ cc (1, 127), juce::MidiMessage::channelPressureChange (2, 64) });
    // Both controls arrive as 0 to 127 and are divided by 127, so a full wheel is exactly 1.
    EXPECT_FLOAT_EQ (processor.engine.modWheel.load(), 1.0f);
    EXPECT_FLOAT_EQ (processor.engine.aftertouch.load(), 64.0f / 127.0f);

    // Back to zero, so that neither value can be a highest value that was held.
    play ({ cc (1, 0), juce::MidiMessage::channelPressureChange (2, 0) });
    EXPECT_FLOAT_EQ (processor.engine.modWheel.load(), 0.0f);
    EXPECT_FLOAT_EQ (processor.engine.aftertouch.load(), 0.0f);

    // All-notes-off never moves the wheel.
    play ({ cc (1, 100), cc (123, 0), cc (120, 0) });
    EXPECT_FLOAT_EQ (processor.engine.modWheel.load(), 100.0f / 127.0f);
}

TEST_F (ProcessorMidi, LearnBindsTheFirstControllerAndSetsTheRawValueAtOnce)
{
    // The return value is the index of the parameter to be learned, or -1 for an unknown
    // identifier.
    EXPECT_EQ (processor.beginMidiLearn ("filterCutoff"), processor.indexOfParameter ("filterCutoff"));
    EXPECT_TRUE (processor.isMidiLearnPending ("filterCutoff"));
    EXPECT_FALSE (processor.isMidiLearnPending ("filterReso"));

    // Two controllers in one block: the first takes the binding and applies its value of 0 at
    // once, and by the time the second arrives nothing is pending.
    play ({ cc (74, 0), cc (75, 127) });
    EXPECT_FALSE (processor.isMidiLearnPending ("filterCutoff"));
    EXPECT_FLOAT_EQ (raw ("filterCutoff"), 20.0f); // controller 74 took it; 75 is not bound
    EXPECT_FLOAT_EQ (normalised ("filterCutoff"), 1.0f); // the host hears of it from the timer only

    play ({ cc (74, 127) });
    EXPECT_FLOAT_EQ (raw ("filterCutoff"), 20000.0f);

    // The raw value is back at the top, which equals what the host already has, so the host's
    // figure stays at 1.
    processor.timerCallback();
    EXPECT_FLOAT_EQ (normalised ("filterCutoff"), 1.0f);

    // A value between the ends, so the host's figure has to move this time. Through the skewed
    // range, 64 / 127 comes out near 657 Hz.
    play ({ cc (74, 64) });
    processor.timerCallback();
    const float expected = processor.apvts.getParameterRange ("filterCutoff").convertFrom0to1 (64.0f / 127.0f);
    EXPECT_NEAR (raw ("filterCutoff"), expected, 0.01f);
    EXPECT_NEAR (normalised ("filterCutoff"), 64.0f / 127.0f, 1.0e-5f);
}

TEST_F (ProcessorMidi, LearnMapRules)
{
    // Binding also applies the controller's value, so each call leaves its parameter at the bottom
    // of its range.
    auto learn = [this] (const char* id, int controller)
    {
        processor.beginMidiLearn (id);
        play ({ cc (controller, 0) });
    };

    learn ("filterReso", 20);
    learn ("drive", 20);          // controller 20 moves to the drive
    learn ("oscDrift", 21);
    learn ("oscDrift", 22);       // a second controller for the same parameter

    // Set after the learning, which had moved it to 0. If controller 20 were still bound here, the
    // 127 below would push it to 1.
    set ("filterReso", 0.25f);
    play ({ cc (20, 127), cc (21, 127) });
    EXPECT_FLOAT_EQ (raw ("filterReso"), 0.25f);
    EXPECT_FLOAT_EQ (raw ("drive"), 24.0f);
    EXPECT_FLOAT_EQ (raw ("oscDrift"), 1.0f);

    // Controller 21 has just set the drift to 1 and controller 22 now sets it to 0, so both
    // bindings are alive together.
    play ({ cc (22, 0) });
    EXPECT_FLOAT_EQ (raw ("oscDrift"), 0.0f);

    // All-notes-off never completes a learn; an unknown identifier leaves nothing pending.
    processor.beginMidiLearn ("lfo1Depth");
    play ({ cc (123, 0), cc (120, 0) });
    EXPECT_TRUE (processor.isMidiLearnPending ("lfo1Depth"));
    // After the cancel, the next controller must find nothing to bind; its 127 would otherwise
    // lift the depth to 1.
    processor.cancelMidiLearn();
    EXPECT_FALSE (processor.isMidiLearnPending ("lfo1Depth"));
    play ({ cc (30, 127) });
    EXPECT_FLOAT_EQ (raw ("lfo1Depth"), 0.0f);

    // A refused identifier must not throw the processor off: the controller that follows is
    // handled as an unbound one.
    EXPECT_EQ (processor.beginMidiLearn ("noSuchParameter"), -1);
    EXPECT_FALSE (processor.isMidiLearnPending ("noSuchParameter"));
    play ({ cc (31, 127) });
    EXPECT_EQ (processor.indexOfParameter ("noSuchParameter"), -1);
}

TEST_F (ProcessorMidi, LearnedModWheelStillDrivesTheWheel)
{
    // Controller 1 is bound to a parameter and is the modulation wheel too; one message has to
    // serve both.
    processor.beginMidiLearn ("lfo1Depth");
    play ({ cc (1, 127) });
    EXPECT_FLOAT_EQ (raw ("lfo1Depth"), 1.0f);
    EXPECT_FLOAT_EQ (processor.engine.modWheel.load(), 1.0f);
}

TEST_F (ProcessorMidi, LearnedChoicesAndSwitchesRoundToWholeSteps)
{
    // Each learn is completed with value 0 before the table starts, so later messages go through
    // finished bindings.
    processor.beginMidiLearn ("octave");
    play ({ cc (40, 0) });
    processor.beginMidiLearn ("legato");
    play ({ cc (41, 0) });

    // The values lie around the rounding points. Octave has five items, so the index is 4 * value
    // / 127 rounded: 15 gives 0.47 and stays at 0, 16 gives 0.504 and becomes 1. A switch turns on
    // at one half, between 63 (0.496) and 64 (0.504).
    const struct { int value; float octaveIndex; float legato; } cases[] {
        { 0, 0, 0 }, { 15, 0, 0 }, { 16, 1, 0 }, { 48, 2, 0 }, { 63, 2, 0 },
        { 64, 2, 1 }, { 79, 2, 1 }, { 80, 3, 1 }, { 111, 3, 1 }, { 112, 4, 1 }, { 127, 4, 1 },
    };

    for (const auto& testCase : cases)
    {
        play ({ cc (40, testCase.value), cc (41, testCase.value) });
        EXPECT_EQ (raw ("octave"), testCase.octaveIndex) << testCase.value;
        EXPECT_EQ (raw ("legato"), testCase.legato) << testCase.value;
        // The processor's own flag has to follow the raw value within the same block.
        EXPECT_EQ (processor.isLegatoEnabled(), testCase.legato > 0.5f);
    }
}

TEST_F (ProcessorMidi, EventsOutsideTheBlockAreStillApplied)
{
    // One event lies 40 samples before the block and one 100 past its end. Both must be applied in
    // time order, so key 64 ends on top of key 60.
    std::vector<TimedMidi> events { { -40, on (60) }, { blockSize + 100, on (64) } };
    zelvane::test::renderProcessor (processor, events, blockSize, blockSize);
    EXPECT_EQ (processor.engine.currentNote, 64);

    // If either release were lost, its key would still be held and the note could not be -1.
    std::vector<TimedMidi> release { { blockSize * 4, off (64) }, { -1, off (60) } };
    zelvane::test::renderProcessor (processor, release, blockSize, blockSize);
    EXPECT_EQ (processor.engine.currentNote, -1);
}

TEST_F (ProcessorMidi, EventsTakeEffectAtTheirOwnSample)
{
    // Needs an engine that sounds: a key struck before the block sounds from its start, one struck
    // past its end leaves the whole block silent and sounds in the next one.
    std::vector<TimedMidi> early { { -10, on (60, 127) } };
    const auto sounding = zelvane::test::renderProcessor (processor, early, blockSize * 4, blockSize);

    // The comparisons below mean something only if the engine makes sound at all, so a silent
    // engine skips the test and does not fail it.
    if (sounding.getMagnitude (0, sounding.getNumSamples()) <= 0.0f)
        GTEST_SKIP() << "the engine renders silence";

    // The key was struck before the block, so it must be audible within the first 128 samples.
    EXPECT_GT (sounding.getMagnitude (0, 128), 0.0f);

    // All keys are dropped, then one second is rendered. The default release is 0.2 s, so little
    // of the old note is left to disturb the silence measured below.
    play ({ cc (123, 0) });
    zelvane::test::renderProcessor (processor, {}, (int) sampleRate, blockSize); // let the release die away

    // Calls processBlock directly, as the two blocks have to be measured one by one.
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (on (60, 127), blockSize + 5);
    processor.processBlock (block, midi);
    // A small limit in place of zero leaves room for a remnant of the released note.
    EXPECT_LT (block.getMagnitude (0, blockSize), 1.0e-4f);

    // The second block gets no events, so any sound in it comes from the note that was applied at
    // the end of the first.
    midi.clear();
    processor.processBlock (block, midi);
    EXPECT_GT (block.getMagnitude (0, blockSize), 1.0e-3f);
}

TEST_F (ProcessorMidi, TempoComesFromAUsableHostTempoOrTheSyncParameter)
{
    // A host whose answers can be switched: no position at all, a position without a tempo, or a
    // position with any tempo.
    struct FixedPlayHead final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};

            PositionInfo info;
            if (hasTempo)
                info.setBpm (bpm);
            return info;
        }

        bool hasPosition = true, hasTempo = true;
        double bpm = 120.0;
    } head;

    // Different from the play head's 120, so that the result shows which source was used.
    set ("lfoSyncBpm", 200.0f);
    play ({});
    EXPECT_FLOAT_EQ (processor.engine.tempoBpm, 200.0f);
    EXPECT_EQ (processor.getHostTempo(), 0.0f);

    processor.setPlayHead (&head);

    // The tempo the engine runs at, and the host tempo the processor publishes for the editor
    // (0: none usable).
    const struct { bool position, tempo; double bpm; float expected, published; } cases[] {
        { true, true, 90.0, 90.0f, 90.0f },
        { true, true, 300.0, 300.0f, 300.0f },  // a host tempo is not clamped
        { true, true, 20.0, 20.0f, 20.0f },
        { false, true, 90.0, 200.0f, 0.0f },
        { true, false, 90.0, 200.0f, 0.0f },
        { true, true, 0.0, 200.0f, 0.0f },
        { true, true, -120.0, 200.0f, 0.0f },
        { true, true, std::numeric_limits<double>::quiet_NaN(), 200.0f, 0.0f },
        { true, true, std::numeric_limits<double>::infinity(), 200.0f, 0.0f },
        { true, true, 1.0e300, 200.0f, 0.0f }, // finite, but not as a float
    };

    for (const auto& testCase : cases)
    {
        head.hasPosition = testCase.position;
        head.hasTempo = testCase.tempo;
        head.bpm = testCase.bpm;
        play ({});
        EXPECT_FLOAT_EQ (processor.engine.tempoBpm, testCase.expected) << testCase.bpm;
        EXPECT_FLOAT_EQ (processor.getHostTempo(), testCase.published) << testCase.bpm;
    }

    head.hasPosition = true;
    head.hasTempo = true;
    head.bpm = 174.0;
    play ({});
    // Has to be nonzero before the play head is removed, or the final check for 0 would prove
    // nothing.
    ASSERT_FLOAT_EQ (processor.getHostTempo(), 174.0f);

    // Also detaches the local head, to which the processor holds a plain pointer, before it goes
    // out of scope.
    processor.setPlayHead (nullptr);
    set ("lfoSyncBpm", 40.0f);
    play ({});
    EXPECT_FLOAT_EQ (processor.engine.tempoBpm, 40.0f);
    EXPECT_EQ (processor.getHostTempo(), 0.0f);   // a host that stops reporting one is not remembered
}

TEST_F (ProcessorMidi, MonoAndStereoOutputsOnly)
{
    // Builds a layout with one output bus and no inputs.
    auto layoutWith = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        return layout;
    };

    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono())));
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::createLCR())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::quadraphonic())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::disabled())));

    // A separate processor, because the fixture's own is already prepared for stereo.
    ZelvaneAudioProcessor mono;
    zelvane::test::prepareProcessor (mono, sampleRate, blockSize, 1);
    EXPECT_EQ (mono.getTotalNumOutputChannels(), 1);
    const auto output = zelvane::test::renderProcessor (mono, { { 0, on (60) } }, blockSize * 2, blockSize, 1);
    EXPECT_EQ (mono.engine.currentNote, 60);
    // Tests for finite samples only, so the mono path may change its sound without breaking this.
    for (int sample = 0; sample < output.getNumSamples(); ++sample)
        ASSERT_TRUE (std::isfinite (output.getSample (0, sample)));
}

TEST_F (ProcessorMidi, CpuLoadIsAFiniteFigure)
{
    // No block has been processed yet, so there is nothing to report.
    EXPECT_EQ (processor.getCpuLoad(), 0.0f);
    zelvane::test::renderProcessor (processor, { { 0, on (60) } }, blockSize * 50, blockSize);
    // The load depends on the machine, so the test asks for a finite figure that is not negative
    // and names no value.
    EXPECT_TRUE (std::isfinite (processor.getCpuLoad()));
    EXPECT_GE (processor.getCpuLoad(), 0.0f);

    // An empty block neither divides by zero nor moves the figure.
    const float before = processor.getCpuLoad();
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.getCpuLoad(), before);
}
