#pragma once

#include "dsp/SynthEngine.h"
#include "processor/HeldNoteStack.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/** The instrument's audio processor: owns the parameter tree, the sound engine, the held-note
    stack, the MIDI-learn map and the current preset's bookkeeping.

    Threads: the host (or the standalone frame) constructs, prepares and destroys it on its message
    thread; processBlock runs on the audio thread; the MIDI-learn operations, the preset accessors
    and the 33 ms timer run on the message thread; the state operations run on the host's state
    thread (the message thread in the standalone program). */
class ZelvaneAudioProcessor : public juce::AudioProcessor,
                              private juce::Timer
{
public:
    ZelvaneAudioProcessor();
    ~ZelvaneAudioProcessor() override;

    /** Constructing thread: the 82 sound parameters in the processor's order. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    // Host interface. The fixed answers below may be asked from any thread.
    const juce::String getName() const override { return "Zelvane"; }

    /** Host thread, while not processing: prepares the engine, reports its latency, forgets
        every held key and releases the voice. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;

    /** Host thread, while not processing. */
    void releaseResources() override {}

    /** Audio thread: renders the voice between the block's MIDI events and applies each event at
        its own sample position. Takes no lock and allocates nothing. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }

    /** Message thread. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    /** Host state thread: the parameters, the MIDI-learn map and the preset information, as
        XML wrapped by copyXmlToBinary. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Host state thread: restores what getStateInformation wrote. Data that is not a saved
        state changes nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Host thread: true exactly for a mono or stereo main output. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // MIDI learn, message thread

    /** Position of the parameter in the processor's order, or -1. Also used by state loading. */
    int indexOfParameter (const juce::String& parameterId) const;

    /** The next controller to arrive (other than 120 and 123) will drive this parameter; replaces
        any learn already pending. Returns the parameter's index, -1 (and nothing pending) for an
        unknown identifier. */
    int beginMidiLearn (const juce::String& parameterId);

    /** Drops a pending learn. */
    void cancelMidiLearn();

    /** True while a learn for this parameter waits for its controller. */
    bool isMidiLearnPending (const juce::String& parameterId) const;

    /** Message thread, every 33 ms: passes values set by learned controllers on to the parameters,
        so the host, the controls, the saved state and the edited flag see them. Public so that a
        caller without a running event loop (the tests) can pass them on at once. */
    void timerCallback() override;

    //==============================================================================
    /** Any thread: smoothed processing load of the audio callback, percent of real time. */
    float getCpuLoad() const noexcept { return cpuLoad.load (std::memory_order_relaxed); }

    /** Any thread: the tempo the host reported for the latest processed block, in BPM as given
        (not clamped), or 0 when it reported none or one that is not usable. Written once per
        block by processBlock, so the editor reads the host tempo without touching the play head. */
    float getHostTempo() const noexcept { return hostTempoBpm.load (std::memory_order_relaxed); }

    /** Any thread: the "legato" switch is on. */
    bool isLegatoEnabled() const noexcept;

    //==============================================================================
    // Saved state and preset information (message thread unless said otherwise)

    /** The parameter state as XML, root "PARAMS", one "PARAM" per parameter. */
    std::unique_ptr<juce::XmlElement> getStateXml();

    /** Makes a preset or state element the parameter state. Parameters missing from it take their
        defaults; the learn map, the preset name and source stay; the edited flag clears.
        Returns false, changing nothing, for an element whose root is not "PARAMS". */
    bool applyStateXml (const juce::XmlElement& element);

    /** Names the current preset and where it came from; clears the edited flag. */
    void setPresetInfo (const juce::String& name, const juce::String& source);

    /** Renames the current preset; the edited flag stays as it is. */
    void setPresetName (const juce::String& name);

    juce::String getPresetName() const;
    juce::String getPresetSource() const;

    /** Any thread: the sound changed since the current preset was set or loaded. */
    bool isPresetDirty() const noexcept { return presetDirty.load (std::memory_order_relaxed); }

    /** Marks the sound as edited without a parameter change of its own (a preset auditioned over
        the current one); the next setPresetInfo or load clears it. */
    void markPresetEdited() noexcept { presetDirty.store (true, std::memory_order_relaxed); }

    /** State thread: replaces every non-finite "value" of a parameter's child by that
        parameter's default, in plain units. */
    void sanitiseState (juce::ValueTree& state) const;

    //==============================================================================
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    zelvane::dsp::SynthEngine engine;

private:
    /** Marks the preset as edited whenever a parameter changes outside a state or preset load.
        Runs on whichever thread changed the parameter. */
    class DirtyTracker final : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit DirtyTracker (ZelvaneAudioProcessor& owner) : processor (&owner) {}
        void parameterChanged (const juce::String& parameterId, float newValue) override;

    private:
        ZelvaneAudioProcessor* processor;
    };

    // Audio thread
    void handleMidiEvent (const juce::uint8* data, int numBytes) noexcept;
    void handleController (int controller, int value) noexcept;
    void applyVoiceCommand (const HeldNoteStack::VoiceCommand& command) noexcept;
    void releaseAllNotes() noexcept;
    float readHostTempo() const noexcept;
    float currentTempo (float hostTempo) const noexcept;
    void updateCpuLoad (juce::int64 startTicks, int numSamples) noexcept;
    bool isParameterIndex (int index) const noexcept;

    // State
    juce::ValueTree copyParameterState();
    juce::ValueTree prepareLoadedState (const juce::ValueTree& loaded) const;
    void replaceParameterState (const juce::ValueTree& state);
    void discardPendingLearnedValues() noexcept;

    HeldNoteStack heldNotes;

    std::vector<juce::RangedAudioParameter*> parameterList;
    std::vector<std::atomic<float>*> rawParameterValues;
    std::atomic<float>* syncBpmValue = nullptr;
    std::atomic<float>* legatoValue = nullptr;

    // Written by the audio thread (a completed learn) and by state loading; read by both.
    std::array<std::atomic<int>, 128> ccToParameter;
    std::atomic<int> pendingLearnIndex { -1 };

    // Values of learned controllers waiting for the timer: normalised 0..1, and a flag per
    // parameter that the timer takes by exchange.
    std::unique_ptr<std::atomic<float>[]> learnedValues;
    std::unique_ptr<std::atomic<std::uint8_t>[]> learnedChanged;
    std::size_t learnedCount = 0;

    std::atomic<float> cpuLoad { 0.0f };
    std::atomic<float> hostTempoBpm { 0.0f };

    juce::CriticalSection presetLock;
    juce::String presetName;
    juce::String presetSource;
    std::atomic<bool> presetDirty { false };
    std::atomic<int> activeView { 0 };
    std::atomic<bool> suppressDirty { false };
    std::atomic<bool> stateLoaded { false };
    DirtyTracker dirtyTracker { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvaneAudioProcessor)
};
