#include "processor/ZelvaneAudioProcessor.h"
#include "processor/EngineBinding.h"

#include "ui/Editor.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace
{
constexpr int learnTimerIntervalMs = 33;
constexpr int allNotesOffController = 123;
constexpr int allSoundOffController = 120;
constexpr int modWheelController = 1;
constexpr float pitchBendRangeSemitones = 2.0f;
constexpr float minimumSyncTempoBpm = 40.0f;
constexpr float maximumSyncTempoBpm = 240.0f;

float unitFromMidiByte (int value) noexcept
{
    return juce::jlimit (0.0f, 1.0f, (float) value / 127.0f);
}

/** A value a few units in the last place above the given one: inaudible, on the same choice or
    switch step, yet never "approximately equal" to it for the parameter tree. */
float distinctNeighbour (float value) noexcept
{
    constexpr float relativeStep = 16.0f * std::numeric_limits<float>::epsilon();
    constexpr float smallestStep = 1.0e-20f;
    return value + juce::jmax (std::abs (value) * relativeStep, smallestStep);
}
} // namespace

//==============================================================================
ZelvaneAudioProcessor::ZelvaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "PARAMS", createParameterLayout())
{
    engine.bind (zelvane::bindEngineParameters (apvts));

    for (auto& entry : ccToParameter)
        entry.store (-1, std::memory_order_relaxed);

    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        parameterList.push_back (ranged);
        rawParameterValues.push_back (ranged != nullptr ? apvts.getRawParameterValue (ranged->paramID) : nullptr);
    }

    syncBpmValue = apvts.getRawParameterValue ("lfoSyncBpm");
    legatoValue = apvts.getRawParameterValue ("legato");

    learnedCount = parameterList.size();
    learnedValues = std::make_unique<std::atomic<float>[]> (learnedCount);
    learnedChanged = std::make_unique<std::atomic<std::uint8_t>[]> (learnedCount);

    for (std::size_t index = 0; index < learnedCount; ++index)
    {
        learnedValues[index].store (0.0f, std::memory_order_relaxed);
        learnedChanged[index].store (0, std::memory_order_relaxed);
    }

    for (auto* parameter : parameterList)
        if (parameter != nullptr)
            apvts.addParameterListener (parameter->paramID, &dirtyTracker);

    startTimer (learnTimerIntervalMs);
}

ZelvaneAudioProcessor::~ZelvaneAudioProcessor()
{
    stopTimer();

    for (auto* parameter : parameterList)
        if (parameter != nullptr)
            apvts.removeParameterListener (parameter->paramID, &dirtyTracker);
}

//==============================================================================
void ZelvaneAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    engine.prepare (sampleRate, maximumBlockSize);
    setLatencySamples (engine.getLatencySamples());

    // A voice left sounding from before would hang on with no key to release it.
    releaseAllNotes();
}

void ZelvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    const auto startTicks = juce::Time::getHighResolutionTicks();
    const int numSamples = buffer.getNumSamples();

    buffer.clear();

    if (stateLoaded.exchange (false, std::memory_order_acq_rel))
        releaseAllNotes();

    const float hostTempo = readHostTempo();
    hostTempoBpm.store (hostTempo, std::memory_order_relaxed);
    engine.tempoBpm = currentTempo (hostTempo);

    int renderedUpTo = 0;

    for (const auto metadata : midiMessages)
    {
        const int eventEnd = metadata.samplePosition < 0 ? 0 : juce::jmin (metadata.samplePosition, numSamples);

        if (eventEnd > renderedUpTo)
        {
            engine.render (buffer, renderedUpTo, eventEnd - renderedUpTo);
            renderedUpTo = eventEnd;
        }

        handleMidiEvent (metadata.data, metadata.numBytes);
    }

    if (renderedUpTo < numSamples)
        engine.render (buffer, renderedUpTo, numSamples - renderedUpTo);

    updateCpuLoad (startTicks, numSamples);
}

float ZelvaneAudioProcessor::readHostTempo() const noexcept
{
    // A host tempo is taken as it is, but only when it is a usable one: some hosts report zero
    // or garbage while stopped, and the engine divides by it.
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto hostBpm = position->getBpm())
                if (const auto hostTempo = (float) *hostBpm; std::isfinite (hostTempo) && hostTempo > 0.0f)
                    return hostTempo;

    return 0.0f;
}

float ZelvaneAudioProcessor::currentTempo (float hostTempo) const noexcept
{
    if (hostTempo > 0.0f)
        return hostTempo;

    float tempo = zelvane::dsp::fallbackTempoBpm;

    if (syncBpmValue != nullptr)
    {
        const float syncTempo = syncBpmValue->load (std::memory_order_relaxed);

        if (std::isfinite (syncTempo))
            tempo = juce::jlimit (minimumSyncTempoBpm, maximumSyncTempoBpm, syncTempo);
    }

    return tempo;
}

void ZelvaneAudioProcessor::updateCpuLoad (juce::int64 startTicks, int numSamples) noexcept
{
    const double sampleRate = getSampleRate();

    if (sampleRate <= 0.0 || numSamples <= 0)
        return;

    const auto elapsedSeconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    const double blockSeconds = numSamples / sampleRate;
    const double loadPercent = elapsedSeconds / blockSeconds * 100.0;

    // One block's duration as the coefficient: the figure settles in about a second whatever
    // the block size.
    const double coefficient = juce::jlimit (0.005, 0.5, blockSeconds);
    const float previous = cpuLoad.load (std::memory_order_relaxed);
    cpuLoad.store (previous + (float) ((loadPercent - previous) * coefficient), std::memory_order_relaxed);
}

//==============================================================================
void ZelvaneAudioProcessor::handleMidiEvent (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes <= 0)
        return;

    const int status = data[0] & 0xf0;
    const int data1 = numBytes > 1 ? data[1] : 0;
    const int data2 = numBytes > 2 ? data[2] : 0;

    if (status == 0x90 && data2 != 0)
    {
        applyVoiceCommand (heldNotes.noteOn (data1, unitFromMidiByte (data2), isLegatoEnabled()));
    }
    else if (status == 0x80 || status == 0x90)
    {
        applyVoiceCommand (heldNotes.noteOff (data1, engine.currentNote));
    }
    else if (status == 0xb0 && (data1 == allNotesOffController || data1 == allSoundOffController))
    {
        releaseAllNotes();
    }
    else if (status == 0xe0)
    {
        const int bend = juce::jlimit (0, 16383, data2 * 128 + data1);
        engine.pitchBend = (float) (bend - 8192) * (1.0f / 8192.0f) * pitchBendRangeSemitones;
    }
    else if (status == 0xb0)
    {
        handleController (data1, data2);
    }
    else if (status == 0xd0)
    {
        engine.aftertouch.exchange (unitFromMidiByte (data1));
    }
}

void ZelvaneAudioProcessor::handleController (int controller, int value) noexcept
{
    if (controller < 0 || controller > 127)
        return;

    // A pending learn binds whichever controller comes first. The exchange only succeeds if the
    // message thread has not started another learn in the meantime.
    int pending = pendingLearnIndex.load (std::memory_order_relaxed);

    if (isParameterIndex (pending)
        && pendingLearnIndex.compare_exchange_strong (pending, -1, std::memory_order_relaxed))
        ccToParameter[(std::size_t) controller].store (pending, std::memory_order_relaxed);

    const int index = ccToParameter[(std::size_t) controller].load (std::memory_order_relaxed);

    if (isParameterIndex (index))
    {
        auto* parameter = parameterList[(std::size_t) index];
        auto* rawValue = rawParameterValues[(std::size_t) index];

        if (parameter != nullptr && rawValue != nullptr)
        {
            const auto& range = parameter->getNormalisableRange();
            const float plainValue = range.snapToLegalValue (range.convertFrom0to1 (unitFromMidiByte (value)));

            // The engine hears the raw value at its next stretch; the host and the tree learn of
            // it from the timer, which must never be done from here.
            rawValue->store (plainValue, std::memory_order_relaxed);
            learnedValues[(std::size_t) index].store (parameter->convertTo0to1 (plainValue), std::memory_order_relaxed);
            learnedChanged[(std::size_t) index].store (1, std::memory_order_release);
        }
    }

    if (controller == modWheelController)
        engine.modWheel.exchange (unitFromMidiByte (value));
}

void ZelvaneAudioProcessor::applyVoiceCommand (const HeldNoteStack::VoiceCommand& command) noexcept
{
    using Action = HeldNoteStack::VoiceCommand::Action;

    if (command.action == Action::start)
        engine.noteOn (command.note, command.velocity, command.legato);
    else if (command.action == Action::release)
        engine.noteOff();
}

void ZelvaneAudioProcessor::releaseAllNotes() noexcept
{
    heldNotes.clear();
    engine.noteOff();
}

bool ZelvaneAudioProcessor::isParameterIndex (int index) const noexcept
{
    return index >= 0 && (std::size_t) index < parameterList.size();
}

bool ZelvaneAudioProcessor::isLegatoEnabled() const noexcept
{
    return legatoValue != nullptr && legatoValue->load (std::memory_order_relaxed) > 0.5f;
}

//==============================================================================
void ZelvaneAudioProcessor::timerCallback()
{
    for (std::size_t index = 0; index < learnedCount; ++index)
    {
        if (learnedChanged[index].exchange (0, std::memory_order_acquire) == 0)
            continue;

        auto* parameter = parameterList[index];

        if (parameter == nullptr)
            continue;

        const float normalisedValue = juce::jlimit (0.0f, 1.0f, learnedValues[index].load (std::memory_order_relaxed));

        // The audio thread has already put this value into the tree's raw value, and the tree
        // passes a parameter change on (to its listeners, to its own copy that the saved state is
        // made of) only when the new value differs from the raw one. Moving the raw value a few
        // units in the last place away first makes the change visible; the tree then writes the
        // exact value back. If the audio thread has stored a newer value meanwhile, it stays.
        if (auto* rawValue = rawParameterValues[index])
        {
            float current = rawValue->load (std::memory_order_relaxed);
            rawValue->compare_exchange_strong (current, distinctNeighbour (current), std::memory_order_relaxed);
        }

        parameter->setValueNotifyingHost (normalisedValue);
    }
}

int ZelvaneAudioProcessor::indexOfParameter (const juce::String& parameterId) const
{
    for (std::size_t index = 0; index < parameterList.size(); ++index)
        if (parameterList[index] != nullptr && parameterList[index]->paramID == parameterId)
            return (int) index;

    return -1;
}

int ZelvaneAudioProcessor::beginMidiLearn (const juce::String& parameterId)
{
    const int index = indexOfParameter (parameterId);
    pendingLearnIndex.store (index, std::memory_order_relaxed);
    return index;
}

void ZelvaneAudioProcessor::cancelMidiLearn()
{
    pendingLearnIndex.store (-1, std::memory_order_relaxed);
}

bool ZelvaneAudioProcessor::isMidiLearnPending (const juce::String& parameterId) const
{
    const int index = indexOfParameter (parameterId);
    return index != -1 && index == pendingLearnIndex.load (std::memory_order_relaxed);
}

//==============================================================================
juce::AudioProcessorEditor* ZelvaneAudioProcessor::createEditor()
{
    return new zelvane::ui::Editor (*this);
}

bool ZelvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZelvaneAudioProcessor();
}
