// What a listener hears where one note changes into the next state: a key-up lets the sound go
// from where it is, over its release time, with no step; a note-on with another velocity moves
// the level, drive and filter of a sounding voice without a step either.

#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/Biquad.h"
#include "tests/support/FactoryRenders.h"
#include "tests/support/ProcessorRender.h"
#include "tests/support/SignalAnalysis.h"
#include "tests/support/SignalMeasure.h"
#include "tests/support/Spectrogram.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <iostream>

using namespace zelvane::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int noteOnAt = 480;
constexpr int fiveMs = 240;
constexpr float inaudible = 1.0e-5f; // -100 dBFS: steps below it count as this

juce::MidiMessage on (int note, int velocity) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

/** The largest one-sample step of either channel in [start, end). */
float largestStepOfBoth (const juce::AudioBuffer<float>& audio, int start, int end)
{
    return std::max (largestStep (audio.getReadPointer (0), start, end), largestStep (audio.getReadPointer (1), start, end));
}

float rmsOfBoth (const juce::AudioBuffer<float>& audio, int start, int end)
{
    const auto l = rmsLevel (audio.getReadPointer (0), start, end);
    const auto r = rmsLevel (audio.getReadPointer (1), start, end);
    return std::sqrt (0.5f * (l * l + r * r));
}

std::vector<float> midOf (const juce::AudioBuffer<float>& audio)
{
    std::vector<float> mid ((size_t) audio.getNumSamples());
    for (int i = 0; i < audio.getNumSamples(); ++i)
        mid[(size_t) i] = 0.5f * (audio.getSample (0, i) + audio.getSample (1, i));
    return mid;
}

/** A processor at 48 kHz, blocks of 512, with a factory sound and then the settings given. */
struct FactoryPlayer
{
    using Settings = std::initializer_list<std::pair<const char*, float>>;

    explicit FactoryPlayer (std::size_t entryIndex, Settings settings = {}) : index (entryIndex)
    {
        prepareProcessor (processor, rate, blockSize);
        loaded = applyFactoryPreset (processor, FactoryRenders::shared().entry (index));
        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);
    }

    explicit FactoryPlayer (const juce::String& displayName, Settings settings = {})
        : FactoryPlayer (FactoryRenders::shared().indexOf (displayName), settings)
    {
    }

    float releaseSeconds() { return processor.apvts.getRawParameterValue ("ampRelease")->load(); }

    std::size_t index = 0;
    ZelvaneAudioProcessor processor;
    bool loaded = false;
};

/** The peak above 8 kHz of the mid signal in the 5 ms after each position: the click of a
    note-on shows there, well above what a held tone leaves in that band. */
std::vector<double> highBandPeaksAfter (const std::vector<float>& mid, const std::vector<int>& positions)
{
    auto a = Biquad::highPass (8000.0, 0.7071, rate), b = a;
    std::vector<double> high (mid.size());
    for (std::size_t n = 0; n < mid.size(); ++n)
        high[n] = b.process (a.process (mid[n]));

    std::vector<double> peaks;
    for (auto p : positions)
    {
        double peak = 0.0;
        for (int n = p; n < p + fiveMs && n < (int) high.size(); ++n)
            peak = std::max (peak, std::abs (high[(size_t) n]));
        peaks.push_back (peak);
    }
    return peaks;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

/** A 16th-note line at 140 BPM, each note held for three quarters of its length, so every
    note-on after the first comes while the last note still releases. */
struct NoteLine
{
    std::vector<TimedMidi> events;
    std::vector<int> noteOns;
    int length = 0;
};

NoteLine sixteenthLine (int note, int count, std::initializer_list<int> velocityPattern)
{
    constexpr int sixteenth = 5143; // 60 / 140 / 4 s
    const std::vector<int> velocities (velocityPattern);
    NoteLine line;
    for (int k = 0; k < count; ++k)
    {
        const auto start = noteOnAt + k * sixteenth;
        line.events.push_back ({ start, on (note, velocities[(size_t) k % velocities.size()]) });
        line.events.push_back ({ start + sixteenth * 3 / 4, off (note) });
        line.noteOns.push_back (start);
    }
    line.length = noteOnAt + count * sixteenth + 24000;
    return line;
}
} // namespace

TEST (KeyUp, EveryFactorySoundLetsGoWithoutAStep)
{
    // Held briefly (a key-up in the attack or decay) and for a second (in the sustain, or after
    // a hit has died away). The steps of the 5 ms after the key-up against those before it: the
    // waveform's own steps, plus a release's fall, which is far smaller unless it clicks. The
    // waveform's own steepest step comes once a cycle, so the time before is one cycle of the
    // sounding note when that is longer than 5 ms (a bass's cycle is up to 30 ms).
    struct Worst
    {
        std::string name;
        double rise = -200.0;
    };
    std::vector<Worst> rises;
    auto& renders = FactoryRenders::shared();

    for (std::size_t i = 0; i < renders.size(); ++i)
        for (const double held : { 0.1, 1.0 })
        {
            const auto& entry = renders.entry (i);
            const auto name = entry.displayName.toStdString() + (held < 0.5 ? ", 0.1 s" : ", 1 s");
            SCOPED_TRACE (name);

            FactoryPlayer player (i);
            ASSERT_TRUE (player.loaded);
            auto& processor = player.processor;

            const auto note = renders.noteFor (i);
            const auto keyUp = noteOnAt + (int) (held * rate);
            const auto audio = renderProcessor (processor, { { noteOnAt, on (note, 100) }, { keyUp, off (note) } },
                                                keyUp + 2 * fiveMs, blockSize);
            ASSERT_TRUE (allFinite (audio));

            const auto octaveShift = 12 * ((int) processor.apvts.getRawParameterValue ("octave")->load() - 2);
            const auto cycle = (int) std::ceil (rate / juce::MidiMessage::getMidiNoteInHertz (note + octaveShift));
            const auto before = std::max (inaudible, largestStepOfBoth (audio, keyUp - std::max (fiveMs, cycle), keyUp));
            const auto after = std::max (inaudible, largestStepOfBoth (audio, keyUp, keyUp + fiveMs));
            const auto rise = gainToDb (after / before);
            EXPECT_LE (rise, 6.0) << "largest step " << gainToDb (before) << " dBFS before the key-up, "
                                  << gainToDb (after) << " dBFS after it";
            rises.push_back ({ name, rise });
        }

    std::sort (rises.begin(), rises.end(), [] (const auto& a, const auto& b) { return a.rise > b.rise; });
    std::cout << "Largest step after a key-up against the one before it:\n";
    for (std::size_t k = 0; k < std::min<std::size_t> (5, rises.size()); ++k)
        std::cout << "  " << rises[k].name << ": " << rises[k].rise << " dB\n";
}

TEST (KeyUp, TheEnginesAmplitudeAndDcwEnvelopesFallFromTheKeyUpLevel)
{
    // A plain cosine whose amplitude and DCW envelopes both decay to 0 while held; slot 1 shows
    // the DCW envelope (its copy, which the matrix reads) through a destination that changes
    // nothing audible. The key-up comes in the decay; half way through each release half of the
    // key-up level is left, and at its end nothing.
    ZelvaneAudioProcessor processor;
    constexpr int block = 64;
    constexpr double ampRelease = 0.4, dcwRelease = 0.3;
    prepareProcessor (processor, rate, block);
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "osc1DcwDepth", 0.0f }, { "ampAttack", 0.001f }, { "ampDecay", 1.0f }, { "ampSustain", 0.0f },
             { "ampRelease", (float) ampRelease }, { "osc1DcwAttack", 0.001f }, { "osc1DcwDecay", 1.0f },
             { "osc1DcwSustain", 0.0f }, { "osc1DcwRelease", (float) dcwRelease }, { "mod1Source", 6.0f },
             { "mod1Dest", 12.0f }, { "mod1Amount", 1.0f } })
        setParameter (processor, id, value);

    auto blocksIn = [] (double seconds) { return (std::size_t) (seconds * rate) / block; };
    const auto keyUp = blocksIn (0.2);
    std::vector<float> dcw, amplitude;
    for (std::size_t b = 0; b <= keyUp + blocksIn (ampRelease) + 4; ++b)
    {
        std::vector<TimedMidi> events;
        if (b == 0)
            events.push_back ({ 0, on (84, 127) });
        if (b == keyUp)
            events.push_back ({ 0, off (84) });
        const auto audio = renderProcessor (processor, events, block, block);
        dcw.push_back (processor.engine.modSlotOutputs[0].load());
        amplitude.push_back (peakLevel (audio.getReadPointer (0), 0, block));
    }

    const auto dcwAtKeyUp = dcw[keyUp - 1], amplitudeAtKeyUp = amplitude[keyUp - 1];
    SCOPED_TRACE ("at the key-up: DCW " + std::to_string (dcwAtKeyUp) + ", amplitude " + std::to_string (amplitudeAtKeyUp));
    ASSERT_GT (dcwAtKeyUp, 0.5f);
    ASSERT_GT (amplitudeAtKeyUp, 0.1f);

    EXPECT_NEAR (dcw[keyUp + blocksIn (dcwRelease / 2)] / dcwAtKeyUp, 0.5f, 0.02f);
    EXPECT_GT (dcw[keyUp + blocksIn (dcwRelease) - 2], 0.0f);
    EXPECT_EQ (dcw[keyUp + blocksIn (dcwRelease) + 2], 0.0f);

    EXPECT_NEAR (amplitude[keyUp + blocksIn (ampRelease / 2)] / amplitudeAtKeyUp, 0.5f, 0.05f);
    EXPECT_GT (amplitude[keyUp + blocksIn (ampRelease) - 2], 0.0f);
    EXPECT_LT (amplitude[keyUp + blocksIn (ampRelease) + 2], 1.0e-3f * amplitudeAtKeyUp);
}

TEST (KeyUp, RingingSoundsPlayTheirReleaseFromTheKeyUpLevel)
{
    // Both decay to nothing while held (sustain 0); released early, the long tail rings out:
    // a quarter of the release time later, three quarters of the key-up level are left.
    for (const auto* name : { "sonar ping", "hollow bell" })
    {
        SCOPED_TRACE (name);
        FactoryPlayer player (name);
        ASSERT_TRUE (player.loaded);

        const auto note = FactoryRenders::shared().noteFor (player.index);
        const auto release = player.releaseSeconds();
        const auto keyUp = noteOnAt + (int) (0.3 * rate);
        const auto quarter = keyUp + (int) (0.25 * release * rate);
        constexpr int window = 960; // 20 ms
        const auto audio = renderProcessor (player.processor, { { noteOnAt, on (note, 100) }, { keyUp, off (note) } },
                                            quarter + window, blockSize);

        const auto atKeyUp = rmsOfBoth (audio, keyUp - window, keyUp);
        const auto atQuarter = rmsOfBoth (audio, quarter - window / 2, quarter + window / 2);
        ASSERT_GT (atKeyUp, 0.01f);
        EXPECT_NEAR (gainToDb (atQuarter / (0.75f * atKeyUp)), 0.0, 3.0)
            << gainToDb (atKeyUp) << " dBFS at the key-up, " << gainToDb (atQuarter) << " dBFS a quarter of "
            << release << " s later";
    }
}

TEST (NoteOnVelocity, ANewVelocityOnASoundingVoiceMovesWithoutAStep)
{
    // The second note comes while the first is held: legato (envelopes and phases run on), or
    // overlapping with the phases kept ("first"), so that only the velocity and, overlapping,
    // the envelopes' new attack can step. "steady roller" sits at half its peak when the second
    // note comes, so its new attack climbs steeply by design: what it does with the first
    // velocity again is part of the sound's own steps there.
    struct Case
    {
        const char* sound;
        bool legato;
        bool levelSettles; ///< the amplitude envelope holds still, so the level is the velocity's
    };
    const Case cases[] = {
        { "foundation sine", true, true },
        { "foundation sine", false, true },
        { "steady roller", true, true },
        { "steady roller", false, false },
    };
    const std::pair<int, int> velocityPairs[] = { { 127, 30 }, { 30, 127 } };
    constexpr int secondOn = noteOnAt + 24000;

    for (const auto& c : cases)
        for (const auto& [first, second] : velocityPairs)
        {
            const auto name = std::string (c.sound) + (c.legato ? ", legato, " : ", overlapping, ")
                            + std::to_string (first) + " to " + std::to_string (second);
            SCOPED_TRACE (name);

            auto play = [&c, first = first] (int secondVelocity)
            {
                FactoryPlayer player (c.sound, { { "legato", c.legato ? 1.0f : 0.0f }, { "phaseMode", 1.0f } });
                EXPECT_TRUE (player.loaded);
                const auto note = FactoryRenders::shared().noteFor (player.index);
                return renderProcessor (player.processor,
                                        { { noteOnAt, on (note, first) }, { secondOn, on (note + 4, secondVelocity) } },
                                        secondOn + 24000, blockSize);
            };
            const auto audio = play (second);
            const auto sameVelocity = play (first);

            // The sound's own steps: the first note's before, the second's once settled, and the
            // note-on's with an unchanged velocity.
            const auto own = std::max ({ largestStepOfBoth (audio, secondOn - 960, secondOn),
                                         largestStepOfBoth (audio, secondOn + 14400, secondOn + 15360),
                                         largestStepOfBoth (sameVelocity, secondOn - 2, secondOn + fiveMs) });
            const auto atNoteOn = largestStepOfBoth (audio, secondOn - 2, secondOn + fiveMs);
            EXPECT_LE (gainToDb (atNoteOn / own), 6.0)
                << "largest step at the note-on " << gainToDb (atNoteOn) << " dBFS, the sound's own " << gainToDb (own);

            if (c.levelSettles)
            {
                // The new level 10 ms on, against where it settles.
                const auto early = peakLevel (audio.getReadPointer (0), secondOn + 480, secondOn + 960);
                const auto settled = peakLevel (audio.getReadPointer (0), secondOn + 14400, secondOn + 14880);
                EXPECT_NEAR (gainToDb (early / settled), 0.0, 1.0);
            }
        }
}

TEST (NoteOnVelocity, AccentsInANoteLineClickNoMoreThanEvenNotes)
{
    // Every note-on of this line comes during the last note's release and resets the phases
    // ("per"), which the sound is meant to do; accents must add nothing to that.
    auto clicksOf = [] (std::initializer_list<int> velocities)
    {
        FactoryPlayer player ("steady roller");
        const auto line = sixteenthLine (FactoryRenders::shared().noteFor (player.index), 16, velocities);
        const auto mid = midOf (renderProcessor (player.processor, line.events, line.length, blockSize));
        const std::vector<int> later (line.noteOns.begin() + 1, line.noteOns.end());
        return median (highBandPeaksAfter (mid, later));
    };

    const auto even = clicksOf ({ 100 });
    const auto accented = clicksOf ({ 127, 40, 70, 40 });
    std::cout << "steady roller, 16ths: median peak above 8 kHz at a note-on " << gainToDb (even)
              << " dBFS with one velocity, " << gainToDb (accented) << " dBFS accented\n";
    EXPECT_LE (gainToDb (accented / even), 6.0);
}

TEST (NoteTransitionPictures, ARingingReleaseAndAnAccentedLine)
{
    // For a person to look at: the spectrograms of a long release and of an accented line.
    const auto folder = spectrogramSnapshotFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());

    {
        FactoryPlayer player ("sonar ping");
        const auto note = FactoryRenders::shared().noteFor (player.index);
        const auto keyUp = noteOnAt + (int) (0.3 * rate);
        const auto audio = renderProcessor (player.processor, { { noteOnAt, on (note, 100) }, { keyUp, off (note) } },
                                            keyUp + (int) (2.5 * rate), blockSize);
        const auto picture = thirdOctaveSpectrogram (midOf (audio), rate);
        writeSpectrogramPng (picture, "sonar ping", "released after 0.3 s (release 2 s)",
                             folder.getChildFile ("release sonar ping.png"));

        // The tail still sounds a second after the key-up.
        EXPECT_GT (rmsOfBoth (audio, keyUp + 48000, keyUp + 52800), 0.01f);
    }

    {
        FactoryPlayer player ("steady roller");
        const auto line = sixteenthLine (FactoryRenders::shared().noteFor (player.index), 16, { 127, 40, 70, 40 });
        const auto audio = renderProcessor (player.processor, line.events, line.length, blockSize);
        writeSpectrogramPng (thirdOctaveSpectrogram (midOf (audio), rate), "steady roller",
                             "16ths at 140 BPM, velocities 127 40 70 40", folder.getChildFile ("accents steady roller.png"));
        EXPECT_TRUE (allFinite (audio));
    }
}
