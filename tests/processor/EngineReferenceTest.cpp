// The voice against stored renders: every patch below must sound as it did when its reference
// was written, within -100 dB of the reference's peak. The references are float32
// little-endian files, channel after channel, in tests/fixtures/engine/.
//
// To rewrite them on purpose (a deliberate change of the sound), run this test with
// ZELVANE_WRITE_ENGINE_REFERENCES=1 in the environment and commit the new files.

#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/EnginePatches.h"
#include "tests/support/ProcessorRender.h"
#include "tests/support/SignalAnalysis.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

using namespace zelvane::test;

namespace
{
constexpr int renderLength = 4096;
constexpr float allowedErrorDb = -100.0f;

using Settings = std::vector<std::pair<const char*, float>>;

void apply (ZelvaneAudioProcessor& p, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        setParameter (p, id, value);
}

juce::MidiMessage on (int note, int velocity) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }
juce::MidiMessage wheel (int value) { return juce::MidiMessage::controllerEvent (1, 1, value); }

const Settings heavySettings (std::begin (heavyPatchSettings), std::end (heavyPatchSettings));

struct ReferenceCase
{
    const char* name;
    std::function<juce::AudioBuffer<float>()> render;
};

/** One held note as the benchmark plays it (note 48, velocity 110, the wheel at half). */
juce::AudioBuffer<float> heldNote (const Settings& settings)
{
    ZelvaneAudioProcessor p;
    prepareProcessor (p, 48000.0, 512);
    apply (p, settings);
    return renderProcessor (p, { { 0, on (48, 110) }, { 0, wheel (64) } }, renderLength);
}

const std::vector<ReferenceCase>& referenceCases()
{
    static const std::vector<ReferenceCase> cases {
        { "default", [] { return heldNote ({}); } },
        { "heavy", [] { return heldNote (heavySettings); } },

        // Models and routings flipped every 256 samples, as the host's automation would.
        { "crossfades", []
          {
              ZelvaneAudioProcessor p;
              prepareProcessor (p, 48000.0, 64);
              apply (p, heavySettings);
              auto out = renderProcessor (p, { { 0, on (48, 110) }, { 0, wheel (64) } }, 64, 64);
              for (int block = 1; block * 64 < renderLength; ++block)
              {
                  if (block % 4 == 0)
                  {
                      const auto flip = (float) ((block / 4) % 2);
                      apply (p, { { "drivePosition", flip }, { "driveMode", flip * 2.0f },
                                  { "filterModel", flip * 3.0f }, { "subRouting", flip } });
                  }
                  out = concatenate (out, renderProcessor (p, {}, 64, 64));
              }
              return out;
          } },

        // Pulse with a PD square beside it in Hz detune, a sine sub after the filter, the
        // cascade filter, soft drive after it, glide into a second note, at 44.1 kHz in odd blocks.
        { "pwmGlide", []
          {
              ZelvaneAudioProcessor p;
              prepareProcessor (p, 44100.0, 100);
              apply (p, { { "osc1Wave", 8 }, { "osc1PulseWidth", 0.3f }, { "osc2Wave", 1 }, { "osc2Level", -3 },
                          { "osc2DcwDepth", 0.8f }, { "detuneMode", 1 }, { "osc2DetuneHz", 3 }, { "stereoMode", 1 },
                          { "subLevel", -6 }, { "subRouting", 1 }, { "filterModel", 2 }, { "filterReso", 0.5f },
                          { "filterCutoff", 3000 }, { "drive", 12 }, { "drivePosition", 1 }, { "glideTime", 0.05f } });
              return renderProcessor (p, { { 0, on (45, 90) }, { 1500, on (52, 100) } }, renderLength, 100);
          } },

        // Phaser with a synced sample-and-hold LFO on the cutoff, hard sync of oscillator 1,
        // brown noise, diode drive and a release, on a mono bus.
        { "phaserMono", []
          {
              ZelvaneAudioProcessor p;
              prepareProcessor (p, 48000.0, 256, 1);
              apply (p, { { "osc1Wave", 4 }, { "osc1DcwDepth", 0.8f }, { "osc2Wave", 7 }, { "osc2Level", -2 },
                          { "osc2Detune", 40 }, { "syncOsc1", 1 }, { "filterModel", 3 }, { "filterReso", 0.7f },
                          { "filterCutoff", 900 }, { "lfo1Shape", 3 }, { "lfo1Sync", 1 }, { "lfo1Rate", 20 },
                          { "lfo1Depth", 1 }, { "mod2Source", 5 }, { "mod2Dest", 1 }, { "mod2Amount", 0.3f },
                          { "noiseLevel", -30 }, { "noiseColour", 2 }, { "driveMode", 1 }, { "drive", 9 },
                          { "ampRelease", 0.02f } });
              return renderProcessor (p, { { 0, on (57, 127) }, { 2500, off (57) } }, renderLength, 256, 1);
          } },

        // Ring mode of sinepulse and resonant triangle with full drift, aftertouch on the
        // resonance and the DCW envelope of oscillator 1 on the sub's DCW, PD sub before the drive.
        { "ringDrift", []
          {
              ZelvaneAudioProcessor p;
              prepareProcessor (p, 96000.0, 333);
              apply (p, { { "mode", 1 }, { "osc1Wave", 3 }, { "osc1DcwDepth", 1 }, { "osc2Wave", 6 },
                          { "osc2Level", 0 }, { "osc2DcwDepth", 0.5f }, { "oscDrift", 1 }, { "subMode", 1 },
                          { "subWave", 0 }, { "subLevel", -10 }, { "filterCutoff", 5000 }, { "filterReso", 0.4f },
                          { "mod2Source", 4 }, { "mod2Dest", 14 }, { "mod2Amount", 0.5f },
                          { "mod3Source", 6 }, { "mod3Dest", 13 }, { "mod3Amount", 1 }, { "matrix3Curve", 1 } });
              return renderProcessor (p, { { 0, on (62, 80) }, { 200, juce::MidiMessage::channelPressureChange (1, 100) } },
                                      renderLength, 333);
          } },
    };
    return cases;
}

juce::File referenceFile (const char* name)
{
    return juce::File (ZELVANE_TEST_FIXTURES_DIR).getChildFile ("engine").getChildFile (juce::String (name) + ".f32");
}

void writeReference (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.getParentDirectory().createDirectory();
    juce::MemoryBlock data;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto value = audio.getSample (ch, i);
            juce::uint32 bits;
            std::memcpy (&bits, &value, sizeof (bits));
            bits = juce::ByteOrder::swapIfBigEndian (bits);
            data.append (&bits, sizeof (bits));
        }
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize())) << file.getFullPathName();
}

std::vector<float> readReference (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return {};

    std::vector<float> samples (data.getSize() / sizeof (float));
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        juce::uint32 bits;
        std::memcpy (&bits, static_cast<const char*> (data.getData()) + i * sizeof (bits), sizeof (bits));
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (&samples[i], &bits, sizeof (bits));
    }
    return samples;
}
} // namespace

TEST (EngineReference, RendersMatchTheStoredSound)
{
    const auto rewrite = juce::SystemStats::getEnvironmentVariable ("ZELVANE_WRITE_ENGINE_REFERENCES", {}).isNotEmpty();

    for (const auto& c : referenceCases())
    {
        const auto audio = c.render();
        const auto file = referenceFile (c.name);

        if (rewrite)
        {
            writeReference (file, audio);
            continue;
        }

        const auto reference = readReference (file);
        ASSERT_EQ (reference.size(), (std::size_t) (audio.getNumChannels() * audio.getNumSamples())) << c.name;

        float peak = 0.0f, worst = 0.0f;
        int worstIndex = 0;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const auto expected = reference[(std::size_t) (ch * audio.getNumSamples() + i)];
                const auto error = std::abs (audio.getSample (ch, i) - expected);
                peak = std::max (peak, std::abs (expected));
                if (! (error <= worst)) // NaN counts as the worst
                {
                    worst = error;
                    worstIndex = ch * audio.getNumSamples() + i;
                }
            }

        ASSERT_GT (peak, 1.0e-3f) << c.name << ": the reference is silent";
        EXPECT_LE (worst, peak * juce::Decibels::decibelsToGain (allowedErrorDb))
            << c.name << ": " << juce::Decibels::gainToDecibels (worst / peak, -300.0f) << " dB at sample " << worstIndex;
    }
}
