// How a note ends: after its release the output decays into exact silence with no step an ear
// could hear at the end, the processor then stays silent, a note played while that decay still
// runs starts as it would from silence, and a host's prepare during a release does not cut it.

#include "presets/Catalogue.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/ProcessorRender.h"
#include "tests/support/SignalAnalysis.h"
#include "tests/support/SignalMeasure.h"
#include "ui/views/FactoryPresetApply.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <iostream>

using namespace zelvane::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int noteOnAt = 480;
constexpr int holdSamples = 48000;          // 1 s
constexpr int renderStep = 48 * blockSize;  // the tail is rendered in pieces of 256 ms
constexpr int longestTail = 15 * 48000;     // a note still sounding 15 s after its note-off never ends
constexpr int silenceAfterEnd = 24000;      // 0.5 s of exact zeros must follow the last sound
constexpr int endWindow = 2400;             // the last 50 ms before the silence
constexpr float inaudible = 1.0e-5f;        // -100 dBFS

juce::MidiMessage on (int note, int velocity) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

/** The note a sound is played at, by its category: basses at C2, leads and plucks at C4, the rest
    (pads, textures, hits, effects, the init sounds) at C3. */
int noteFor (const juce::String& categoryId)
{
    if (categoryId.startsWith ("bass"))
        return 36;
    if (categoryId == "leads" || categoryId == "plucks")
        return 60;
    return 48;
}

struct NoteEnd
{
    std::vector<float> channels[2];
    int noteOff = noteOnAt + holdSamples;
    int releaseEnd = 0;  ///< where the amplitude envelope's release ends, by the sound's release time
    int silentFrom = -1; ///< the first sample of the final silence; -1 when it never came
    int subnormals = 0;
    bool finite = true;
};

void append (NoteEnd& result, const juce::AudioBuffer<float>& audio)
{
    result.subnormals += countSubnormals (audio);
    result.finite = result.finite && allFinite (audio);
    for (int ch = 0; ch < 2; ++ch)
        result.channels[ch].insert (result.channels[ch].end(), audio.getReadPointer (ch),
                                    audio.getReadPointer (ch) + audio.getNumSamples());
}

/** Plays a note at velocity 100 for a second, releases it and renders on until the output has
    stayed exactly zero for half a second, or for at most 15 s. */
NoteEnd playToSilence (ZelvaneAudioProcessor& processor, int note)
{
    NoteEnd result;
    result.releaseEnd = result.noteOff + (int) std::ceil (processor.apvts.getRawParameterValue ("ampRelease")->load() * rate);
    append (result, renderProcessor (processor, { { noteOnAt, on (note, 100) }, { result.noteOff, off (note) } },
                                     result.noteOff + blockSize, blockSize));

    auto lastSound = [&result]
    {
        for (auto i = (int) result.channels[0].size(); --i >= 0;)
            if (! juce::exactlyEqual (result.channels[0][(size_t) i], 0.0f) || ! juce::exactlyEqual (result.channels[1][(size_t) i], 0.0f))
                return i;
        return -1;
    };

    while ((int) result.channels[0].size() - lastSound() <= silenceAfterEnd
           && (int) result.channels[0].size() < result.noteOff + longestTail)
        append (result, renderProcessor (processor, {}, renderStep, blockSize));

    if ((int) result.channels[0].size() - lastSound() > silenceAfterEnd)
        result.silentFrom = lastSound() + 1;
    return result;
}

struct EndStep
{
    std::string name;
    float step = 0.0f;   ///< the largest step of the last 50 ms, the one into silence included
    double tailMs = 0.0; ///< from the note-off to the silence (negative for a hit that fades while held)
};

/** Checks one note's end and returns its largest step there. */
EndStep checkNoteEnd (const std::string& name, const NoteEnd& r)
{
    SCOPED_TRACE (name);
    EndStep result { name, 0.0f, 0.0 };

    EXPECT_TRUE (r.finite);
    EXPECT_EQ (r.subnormals, 0);
    EXPECT_GE (r.silentFrom, 0) << "still sounding 15 s after its note-off";
    if (r.silentFrom < 0)
        return result;

    // A hit whose envelope decays to nothing may fall silent before its note-off.
    result.tailMs = 1000.0 * (r.silentFrom - r.noteOff) / rate;

    // The last 50 ms before the silence, the step into it included, but none of the release: a
    // slow release fades the voice so far that little or nothing is left to decay after it, so
    // the silence may come less than 50 ms after the release ends, and the release's own fading
    // waveform is no click.
    const auto windowStart = std::min (std::max (r.silentFrom - endWindow, r.releaseEnd), r.silentFrom - 1);

    for (const auto& x : r.channels)
    {
        result.step = std::max (result.step, largestStep (x.data(), windowStart, r.silentFrom + 1));

        // Nowhere does the sound drop into an exact zero from an audible value.
        for (auto i = (size_t) noteOnAt + 1; i < x.size(); ++i)
            if (juce::exactlyEqual (x[i], 0.0f) && std::abs (x[i - 1]) >= inaudible)
            {
                ADD_FAILURE() << "jumps to zero from " << gainToDb (std::abs (x[i - 1])) << " dBFS at "
                              << 1000.0 * ((double) i - r.noteOff) / rate << " ms from the note-off";
                break;
            }
    }

    EXPECT_LT (result.step, inaudible) << "largest step in the last 50 ms: " << gainToDb (result.step) << " dBFS";
    return result;
}
} // namespace

TEST (NoteEnd, EveryFactorySoundAndAShortReleaseDecayIntoSilenceWithoutAStep)
{
    std::vector<EndStep> ends;

    {
        ZelvaneAudioProcessor processor;
        prepareProcessor (processor, rate, blockSize);
        setParameter (processor, "ampRelease", 0.001f);
        ends.push_back (checkNoteEnd ("default sound, 1 ms release", playToSilence (processor, 48)));
    }

    const auto catalogue = zelvane::presets::Catalogue::loadEmbeddedManifest();
    for (const auto& category : catalogue.categories)
        for (const auto& entry : category.entries)
        {
            ZelvaneAudioProcessor processor;
            prepareProcessor (processor, rate, blockSize);
            ASSERT_TRUE (zelvane::ui::views::applyFactoryPreset (processor, entry)) << entry.xml;
            ends.push_back (checkNoteEnd (entry.displayName.toStdString(),
                                          playToSilence (processor, noteFor (category.id))));
        }

    EXPECT_GE (ends.size(), 65u);

    std::sort (ends.begin(), ends.end(), [] (const auto& a, const auto& b) { return a.step > b.step; });
    const auto listAll = juce::SystemStats::getEnvironmentVariable ("ZELVANE_SOUND_REPORT", {}).isNotEmpty();
    std::cout << "Largest steps before the silence at a note's end:\n";
    for (std::size_t i = 0; i < (listAll ? ends.size() : std::min<std::size_t> (5, ends.size())); ++i)
        std::cout << "  " << ends[i].name << ": " << gainToDb (ends[i].step) << " dBFS, silent at "
                  << ends[i].tailMs << " ms from the note-off\n";
}

TEST (NoteEnd, ANoteDuringTheDecayStartsAsFromSilenceAndAddsToIt)
{
    // A deep sub with a short release leaves the most behind when its envelope ends.
    const std::vector<std::pair<const char*, float>> deepSub { { "osc1Level", -90.0f }, { "osc2Level", -90.0f },
                                                               { "subLevel", 0.0f }, { "ampRelease", 0.02f } };
    constexpr int note = 36, firstOff = noteOnAt + holdSamples;
    constexpr int duringDecay = firstOff + 1920;          // 40 ms after the note-off: 20 ms after the release
    constexpr int afterSilence = duringDecay + 375 * blockSize; // 2 s later, at the same place in a block
    constexpr int compared = 24000;

    auto play = [&deepSub] (std::vector<TimedMidi> events, int length)
    {
        ZelvaneAudioProcessor processor;
        prepareProcessor (processor, rate, blockSize);
        for (const auto& [id, value] : deepSub)
            setParameter (processor, id, value);
        events.insert (events.begin(), { { noteOnAt, on (note, 100) }, { firstOff, off (note) } });
        return renderProcessor (processor, events, length, blockSize);
    };

    const auto decayAlone = play ({}, duringDecay + compared);
    const auto intoDecay = play ({ { duringDecay, on (note, 100) } }, duringDecay + compared);
    const auto fromSilence = play ({ { afterSilence, on (note, 100) } }, afterSilence + compared);

    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch);
        const auto* alone = decayAlone.getReadPointer (ch);
        const auto* into = intoDecay.getReadPointer (ch);
        const auto* fresh = fromSilence.getReadPointer (ch);

        // After silence a note starts from zero: its first sample is the fade-in's, far below its peak.
        const auto peak = peakLevel (fresh, afterSilence, afterSilence + compared);
        ASSERT_GT (peak, 0.1f);
        EXPECT_EQ (peakLevel (fresh, afterSilence - 24000, afterSilence), 0.0f);
        EXPECT_LT (std::abs (fresh[afterSilence]), 1.0e-3f * peak);

        // The first note still sounds where the second one starts.
        EXPECT_GT (std::abs (alone[duringDecay]), inaudible);

        // Into the decay, the same note plus what was left of the first one.
        float worst = 0.0f;
        for (int i = 0; i < compared; ++i)
            worst = std::max (worst, std::abs (into[duringDecay + i] - (alone[duringDecay + i] + fresh[afterSilence + i])));
        EXPECT_LT (worst, inaudible * peak);
    }
}

TEST (NoteEnd, AReleaseCarriesOnThroughAHostsPrepareAtTheSameRate)
{
    // A host that re-activates the plug-in calls prepareToPlay again, possibly while a released
    // note still fades: the release goes on from where it was. prepare restarts the oscillators
    // and clears the filters and the half-band stage, so the waveform itself may jump at the
    // block edge; its level may not.
    constexpr int note = 48;
    constexpr int noteOff = noteOnAt + 12000;              // 250 ms held
    constexpr int reprepareAt = noteOff + 20 * blockSize;  // about 100 ms into the 500 ms release, at a block edge
    constexpr int window = 960;                            // 20 ms, two and a half periods of the note
    constexpr int fadedBy = 14400;                         // 300 ms after the re-prepare
    constexpr int rendered = 48000;                        // 1 s after the re-prepare

    ZelvaneAudioProcessor processor;
    prepareProcessor (processor, rate, blockSize);
    setParameter (processor, "ampSustain", 0.8f);
    setParameter (processor, "ampRelease", 0.5f);

    const auto before = renderProcessor (processor, { { noteOnAt, on (note, 100) }, { noteOff, off (note) } },
                                         reprepareAt, blockSize);
    processor.prepareToPlay (rate, blockSize);
    const auto out = concatenate (before, renderProcessor (processor, {}, rendered, blockSize));
    EXPECT_TRUE (allFinite (out));

    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch);
        const auto* x = out.getReadPointer (ch);
        const auto levelBefore = gainToDb (rmsLevel (x, reprepareAt - window, reprepareAt));
        const auto levelAfter = gainToDb (rmsLevel (x, reprepareAt, reprepareAt + window));
        const auto levelLater = gainToDb (rmsLevel (x, reprepareAt + fadedBy, reprepareAt + fadedBy + window));
        std::cout << "channel " << ch << ": 20 ms before the re-prepare " << levelBefore << " dBFS, after it " << levelAfter << " dBFS, 300 ms on "
                  << levelLater << " dBFS\n";

        ASSERT_GT (levelBefore, -30.0) << "the release has faded before the re-prepare";
        EXPECT_NEAR (levelAfter, levelBefore, 2.0);
        EXPECT_LT (levelLater, levelBefore - 6.0);
        EXPECT_LT (peakLevel (x, reprepareAt + rendered - window, reprepareAt + rendered), inaudible);
    }
}
