/*
 * Stresses the synth with extreme input and checks the samples for validity rather than for sound.
 * The first test drives the full processor with random parameters and MIDI over a grid of sample
 * rates and block sizes. The second drives the engine directly, using a processor only as the
 * holder of the parameters the engine is bound to, and counts subnormal samples while a quiet note
 * dies away.
 */
#include "dsp/SynthEngine.h"
#include "processor/EngineBinding.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/ProcessorRender.h"
#include "tests/support/SignalAnalysis.h"
#include <gtest/gtest.h>

using namespace zelvane::test;

namespace
{
void randomiseParameters (ZelvaneAudioProcessor& processor, juce::Random& random)
{
    // Host values are normalised, so a draw from 0 up to 1 can reach nearly the whole range of
    // every parameter, switches and choices included.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

std::vector<TimedMidi> randomMidi (juce::Random& random, int numSamples)
{
    std::vector<TimedMidi> events;
    for (int i = 0; i < 40; ++i)
    {
        const int position = random.nextInt (numSamples);
        const int note = 24 + random.nextInt (84);
        switch (random.nextInt (6))
        {
            case 0:
            // Velocity starts at 1 because a MIDI note-on with velocity 0 means note-off. Two of
            // the six cases lead here, so note-ons are twice as likely as any other event.
            case 1: events.push_back ({ position, juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))) }); break;
            case 2: events.push_back ({ position, juce::MidiMessage::noteOff (1, note) }); break;
            case 3: events.push_back ({ position, juce::MidiMessage::pitchWheel (1, random.nextInt (16384)) }); break;
            case 4: events.push_back ({ position, juce::MidiMessage::controllerEvent (1, 1, random.nextInt (128)) }); break;
            default: events.push_back ({ position, juce::MidiMessage::channelPressureChange (1, random.nextInt (128)) }); break;
        }
    }
    // Positions are drawn in no order, so they are sorted into time order. Events at the same
    // position may end up in either order.
    std::sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.samplePosition < b.samplePosition; });
    return events;
}
} // namespace

TEST (EngineRobustness, RandomPatchesAndMidiStayFiniteAndBoundedAtEveryRateAndBlockSize)
{
    // The fixed seed makes failures repeatable, but all combinations draw from this one sequence,
    // so changing a loop or adding a draw alters every later patch.
    juce::Random random (0x5EED1234);

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int blockSize : { 1, 7, 32, 64, 512, 4096 })
        {
            ZelvaneAudioProcessor processor;
            // Prepared once for both rounds, so the second patch meets whatever state the first
            // left behind.
            prepareProcessor (processor, rate, blockSize);

            // Two random patches in a row, each with its own random performance.
            for (int round = 0; round < 2; ++round)
            {
                randomiseParameters (processor, random);
                const int numSamples = (int) (rate * 0.3);
                const auto out = renderProcessor (processor, randomMidi (random, numSamples), numSamples, blockSize);

                ASSERT_TRUE (allFinite (out)) << rate << " Hz, block " << blockSize;
                // Levels are bounded by the largest gains the parameters and matrix allow
                // (+6 dB levels, +60 dB level offsets, ring products), never by a runaway filter.
                EXPECT_LT (out.getMagnitude (0, numSamples), 1.0e8f) << rate << " Hz, block " << blockSize;
            }
        }
    }
}

TEST (EngineRobustness, LongTailsStayFreeOfSubnormals)
{
    // A long quiet release through a nearly closed resonant filter: the tail decays for seconds.
    ZelvaneAudioProcessor processor;
    // Declared after the processor whose parameters it is bound to, so it is destroyed first.
    zelvane::dsp::SynthEngine engine;
    engine.bind (zelvane::bindEngineParameters (processor.apvts));
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "ampRelease", 4.0f }, { "filterCutoff", 20.0f }, { "filterReso", 0.95f }, { "outputGain", -60.0f },
             { "osc1Level", -60.0f }, { "noiseLevel", -80.0f } })
        setParameter (processor, id, value);

    // Rendered straight through the engine, without the processor's own denormal guard.
    engine.prepare (48000.0, 512);
    engine.noteOn (30, 0.05f, false);
    juce::AudioBuffer<float> buffer (2, 512);
    int subnormals = 0;
    // 500 blocks last about 5.3 s. The note ends after 20 blocks, about 0.21 s, leaving 5.12 s for
    // the 4 s release and what follows it.
    for (int b = 0; b < 500; ++b)
    {
        if (b == 20)
            engine.noteOff();
        buffer.clear();
        engine.render (buffer, 0, 512);
        subnormals += countSubnormals (buffer);
        ASSERT_TRUE (allFinite (buffer));
    }
    EXPECT_EQ (subnormals, 0);
}
