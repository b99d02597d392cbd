/*
 * Renders held notes through a complete processor and measures the audio for two faults: jumps
 * when a model or routing changes mid-note, and a constant offset in the output. The first test
 * joins half a second before the change to half a second after it, then compares the steepest
 * sample step near the join with those far from it. The second compares the mean of the settled
 * audio with its peak. A new processor is built for each render, so cases share no state.
 */
#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/ProcessorRender.h"
#include "tests/support/SignalAnalysis.h"
#include <gtest/gtest.h>

using namespace zelvane::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int half = 24000; // samples before and after the switch

using Patch = std::vector<std::pair<const char*, float>>;

struct SwitchCase
{
    const char* name;
    Patch patch;
    const char* id;
    float from, to;
};

/** Holds a note, flips one parameter half way and returns the left channel of the whole render. */
juce::AudioBuffer<float> renderSwitch (const Patch& patch, const char* id, float from, float to)
{
    ZelvaneAudioProcessor processor;
    prepareProcessor (processor, rate, 256);
    for (const auto& [pid, value] : patch)
        setParameter (processor, pid, value);
    // Set after the patch, so this starting value wins if the patch names the same parameter.
    setParameter (processor, id, from);

    const auto before = renderProcessor (processor, { { 0, juce::MidiMessage::noteOn (1, 45, (juce::uint8) 127) } }, half, 256);
    // The note is still held here, and the change falls at sample 24000 of the joined audio.
    setParameter (processor, id, to);
    const auto after = renderProcessor (processor, {}, half, 256);
    return concatenate (before, after);
}

const Patch darkDrivenPatch { { "osc1DcwDepth", 0.4f }, { "drive", 15.0f }, { "filterCutoff", 900.0f },
                              { "filterReso", 0.4f } };

Patch with (Patch base, std::initializer_list<std::pair<const char*, float>> more)
{
    // base is a copy, so the shared patch stays unchanged.
    base.insert (base.end(), more);
    return base;
}
} // namespace

TEST (EngineClicks, SwitchingModelsAndRoutingMidNoteStaysWithinTheSignalsOwnSlope)
{
    const std::vector<SwitchCase> cases {
        { "drive position", with (darkDrivenPatch, { { "driveMode", 2.0f } }), "drivePosition", 0.0f, 1.0f },
        { "drive position back", with (darkDrivenPatch, { { "driveMode", 1.0f } }), "drivePosition", 1.0f, 0.0f },
        { "drive soft to fold", darkDrivenPatch, "driveMode", 0.0f, 2.0f },
        { "drive diode to soft", darkDrivenPatch, "driveMode", 1.0f, 0.0f },
        { "filter ladder to phase", darkDrivenPatch, "filterModel", 0.0f, 3.0f },
        { "filter diode to state", darkDrivenPatch, "filterModel", 1.0f, 2.0f },
        { "sub pre drive to post filter", with (darkDrivenPatch, { { "subLevel", 0.0f } }), "subRouting", 0.0f, 1.0f },
        { "sub post filter to pre drive", with (darkDrivenPatch, { { "subLevel", 0.0f }, { "driveMode", 2.0f } }),
          "subRouting", 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto out = renderSwitch (c.patch, c.id, c.from, c.to);
        const auto* x = out.getReadPointer (0);

        // Steady slopes well before the switch and well after the 5 ms crossfade has ended.
        const auto steadyBefore = largestStep (x, half / 2, half);
        const auto steadyAfter = largestStep (x, half + half / 2, 2 * half);
        // Runs from 64 samples before the join to 50 ms after it, so it takes in the step across
        // the join and the full 240-sample crossfade.
        const auto aroundSwitch = largestStep (x, half - 64, half + 2400);

        // With silence on both sides the check below would compare 0 with 0 and pass.
        ASSERT_GT (steadyBefore, 0.0f) << c.name;
        // An equal-power blend of two signals can be up to sqrt(2) steeper than either alone.
        EXPECT_LE (aroundSwitch, 1.5f * std::max (steadyBefore, steadyAfter))
            << c.name << ": before " << steadyBefore << ", after " << steadyAfter;
        EXPECT_TRUE (allFinite (out)) << c.name;
    }
}

TEST (EngineClicks, OutputIsFreeOfDc)
{
    // Each patch tends to create an offset. A pulse of width 0.15 between -1 and 1 has a mean of
    // -0.7, and multiplying two equal cosines gives 0.5 plus a tone at twice the pitch.
    const std::vector<std::pair<const char*, Patch>> patches {
        { "narrow pulse", { { "osc1Wave", 8.0f }, { "osc1PulseWidth", 0.15f } } },
        { "diode drive", { { "driveMode", 1.0f }, { "drive", 24.0f } } },
        { "ring of equal pitches", { { "mode", 1.0f }, { "osc2Level", 0.0f } } },
        { "pulse into fold and ring", { { "mode", 1.0f }, { "osc2Level", 0.0f }, { "osc2Wave", 8.0f },
                                        { "osc2PulseWidth", 0.8f }, { "driveMode", 2.0f }, { "drive", 12.0f } } },
    };

    for (const auto& [name, patch] : patches)
    {
        ZelvaneAudioProcessor processor;
        prepareProcessor (processor, rate, 512);
        for (const auto& [id, value] : patch)
            setParameter (processor, id, value);

        const auto out = renderProcessor (processor, { { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) } }, 96000);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* x = out.getReadPointer (ch);
            // Skips the first half second so that the start of the note has settled. The remaining
            // 1.5 s hold 660 periods of 440 Hz, so the tone itself averages out.
            const auto peak = peakLevel (x, 24000, 96000);
            ASSERT_GT (peak, 0.05f) << name;
            EXPECT_LT (std::abs (meanLevel (x, 24000, 96000)), 0.003 * peak) << name;
        }
    }
}
