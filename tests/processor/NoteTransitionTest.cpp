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
#include <string>
#include <tuple>
#include <vector>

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
    using Settings = std::vector<std::pair<const char*, float>>;

    explicit FactoryPlayer (std::size_t entryIndex, const Settings& settings = {}) : index (entryIndex)
    {
        prepareProcessor (processor, rate, blockSize);
        loaded = applyFactoryPreset (processor, FactoryRenders::shared().entry (index));
        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);
    }

    explicit FactoryPlayer (const juce::String& displayName, const Settings& settings = {})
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
    // velocity again is part of the sound's own steps there. The plain sine also plays with the
    // velocity on a full drive (no make-up, so the drive's level moves with it) and, made bright,
    // on a filter envelope held open at its sustain.
    struct Case
    {
        const char* sound;
        const char* patch;
        FactoryPlayer::Settings settings;
        bool legato;
        bool levelSettles; ///< the amplitude envelope holds still, so the level is the velocity's alone
    };
    const FactoryPlayer::Settings velocityDrive { { "drive", 24.0f }, { "velToDrive", 1.0f }, { "driveAutoMakeup", 0.0f } };
    const FactoryPlayer::Settings velocityFilter { { "osc1Level", 0.0f }, { "osc1DcwDepth", 1.0f }, { "filterCutoff", 150.0f },
                                                   { "filterEnvAmount", 48.0f }, { "filterSustain", 1.0f },
                                                   { "velToFilterEnv", 1.0f } };
    const Case cases[] = {
        { "foundation sine", "", {}, true, true },
        { "foundation sine", "", {}, false, true },
        { "foundation sine", "velocity to drive 24 dB", velocityDrive, true, false },
        { "foundation sine", "velocity to drive 24 dB", velocityDrive, false, false },
        { "foundation sine", "velocity to a 48-semitone filter envelope", velocityFilter, true, false },
        { "foundation sine", "velocity to a 48-semitone filter envelope", velocityFilter, false, false },
        { "steady roller", "", {}, true, true },
        { "steady roller", "", {}, false, false },
    };
    const std::pair<int, int> velocityPairs[] = { { 127, 30 }, { 30, 127 } };
    constexpr int secondOn = noteOnAt + 24000;

    for (const auto& c : cases)
        for (const auto& [first, second] : velocityPairs)
        {
            const auto name = std::string (c.sound) + (*c.patch != 0 ? std::string (" with ") + c.patch : std::string())
                            + (c.legato ? ", legato, " : ", overlapping, ") + std::to_string (first) + " to "
                            + std::to_string (second);
            SCOPED_TRACE (name);

            auto play = [&c, first = first] (int secondVelocity)
            {
                auto settings = c.settings;
                settings.push_back ({ "legato", c.legato ? 1.0f : 0.0f });
                settings.push_back ({ "phaseMode", 1.0f });
                FactoryPlayer player (c.sound, settings);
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
    auto clicksOf = [] (const std::vector<int>& velocities)
    {
        FactoryPlayer player ("steady roller");
        const auto line = sixteenthLine (FactoryRenders::shared().noteFor (player.index), 16, velocities, noteOnAt, rate);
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

namespace
{
constexpr int hundredMs = 4800;

/** Third-octave band levels in dB (25 Hz to 16 kHz) over the 100 ms from start on. */
std::vector<double> bandLevelsOfHundredMs (const std::vector<float>& x, int start)
{
    const std::vector<float> excerpt (x.begin() + start, x.begin() + start + hundredMs);
    const auto spectrogram = thirdOctaveSpectrogram (excerpt, rate);
    std::vector<double> levels;
    for (int band = 0; band < (int) spectrogram.bandCentresHz.size(); ++band)
    {
        double power = 0.0;
        for (int frame = 0; frame < spectrogram.frameCount; ++frame)
            power += std::pow (10.0, spectrogram.level (frame, band) / 10.0);
        levels.push_back (10.0 * std::log10 (power / spectrogram.frameCount + 1.0e-30));
    }
    return levels;
}

/** A key held, released, and after 2 s of silence struck again, as one render (mid signal). */
struct KeyTwice
{
    std::vector<float> mid;
    int first = noteOnAt, keyUp = 0, again = 0;
};

KeyTwice playKeyTwice (const char* sound, double heldSeconds, int extraSamples)
{
    FactoryPlayer player (sound);
    EXPECT_TRUE (player.loaded);
    const auto note = FactoryRenders::shared().noteFor (player.index);
    KeyTwice k;
    k.keyUp = noteOnAt + (int) (heldSeconds * rate);
    k.again = k.keyUp + (int) ((player.releaseSeconds() + 2.0) * rate);
    k.mid = midOf (renderProcessor (player.processor,
                                    { { k.first, on (note, 100) }, { k.keyUp, off (note) }, { k.again, on (note, 100) } },
                                    k.again + extraSamples, blockSize));
    return k;
}

/** A plain sine at the rate given, legato from one note to another with the glide time given. */
struct GlideRender
{
    juce::AudioBuffer<float> audio;
    int change = 0;  ///< the sample of the second note-on
    int latency = 0; ///< the voice's delay in samples
};

GlideRender renderGlide (double sampleRate, float glideSeconds, int from, int to, int length)
{
    ZelvaneAudioProcessor processor;
    prepareProcessor (processor, sampleRate, blockSize);
    setParameter (processor, "legato", 1.0f);
    setParameter (processor, "glideTime", glideSeconds);
    GlideRender g;
    g.change = (int) (0.1 * sampleRate);
    g.audio = renderProcessor (processor, { { 0, on (from, 100) }, { g.change, on (to, 100) } }, length, blockSize);
    g.latency = processor.getLatencySamples();
    return g;
}

double noteOfHz (double hz) { return 69.0 + 12.0 * std::log2 (hz / 440.0); }

/** The pitch of the plain sine farthest from a note over the whole cycles in [start, end), in
    cents (signed), and where that cycle lies. */
struct PitchError
{
    double cents = 0.0;
    double at = 0.0; ///< the cycle's middle, in samples
};

PitchError worstPitchError (const juce::AudioBuffer<float>& audio, int start, int end, double sampleRate, double note)
{
    const auto crossings = risingZeroCrossings (audio.getReadPointer (0), start, end);
    PitchError worst;
    for (std::size_t k = 1; k < crossings.size(); ++k)
    {
        const auto cents = 100.0 * (noteOfHz (sampleRate / (crossings[k] - crossings[k - 1])) - note);
        if (std::abs (cents) > std::abs (worst.cents))
            worst = { cents, 0.5 * (crossings[k - 1] + crossings[k]) };
    }
    return worst;
}

/** How far in cents the first whole cycles after a pitch jump may lie from the new note: the
    DC blockers settle onto the new cycle (and a note from silence rises through its attack)
    over some milliseconds, which shifts the zero crossings by up to 4 cents after a jump of
    seven semitones down. A note that started elsewhere is hundreds of cents off. */
constexpr double pitchJumpTolerance = 10.0;

/** A glide from one note to another, then a next note, at a rate and glide time. */
struct GlideCase
{
    double sampleRate;
    float glide; ///< seconds
    int from, to, next;
    std::string name;
};

/** Each of the note moves (from, to, next) at 44.1, 96 and 192 kHz, with a short and the
    longest glide time. */
std::vector<GlideCase> glideCases (std::initializer_list<std::tuple<int, int, int>> moves)
{
    std::vector<GlideCase> cases;
    for (const double sampleRate : { 44100.0, 96000.0, 192000.0 })
        for (const float glide : { 0.25f, 2.0f })
            for (const auto& [from, to, next] : moves)
                cases.push_back ({ sampleRate, glide, from, to, next,
                                   std::to_string ((int) sampleRate) + " Hz, " + std::to_string (glide) + " s, "
                                       + std::to_string (from) + " to " + std::to_string (to) + ", then "
                                       + std::to_string (next) });
    return cases;
}

/** The default sound, a plain sine, played legato with the glide time given. */
struct GlidePlayer
{
    GlidePlayer (double sampleRate, float glideSeconds)
    {
        prepareProcessor (processor, sampleRate, blockSize);
        setParameter (processor, "legato", 1.0f);
        setParameter (processor, "glideTime", glideSeconds);
    }

    ZelvaneAudioProcessor processor;
};
} // namespace

TEST (NoteAfterSilence, TheSameKeySoundsAsItDidTheFirstTime)
{
    // Sounds whose filter or DCW envelope releases for longer than their amplitude: once the
    // voice has fallen silent, what those envelopes had left must not carry into the next note.
    // The first 100 ms of the two notes compare band by band (third octaves within 30 dB of the
    // loudest of either).
    struct Case
    {
        const char* sound;
        double held;
    };
    const Case cases[] = { { "lift shaft", 3.5 }, { "drop stone", 3.5 }, { "rising growl", 3.5 } };

    for (const auto& c : cases)
    {
        const auto name = std::string (c.sound) + ", held " + std::to_string (c.held) + " s";
        SCOPED_TRACE (name);
        const auto k = playKeyTwice (c.sound, c.held, hundredMs);
        ASSERT_LT (peakLevel (k.mid.data(), k.again - (int) rate, k.again), 1.0e-6f) << "no silence before the second note";

        const auto first = bandLevelsOfHundredMs (k.mid, k.first);
        const auto second = bandLevelsOfHundredMs (k.mid, k.again);
        const auto loudest = std::max (*std::max_element (first.begin(), first.end()),
                                       *std::max_element (second.begin(), second.end()));
        double worst = 0.0;
        std::size_t worstBand = 0;
        for (std::size_t band = 0; band < first.size(); ++band)
            if ((first[band] > loudest - 30.0 || second[band] > loudest - 30.0) && std::abs (first[band] - second[band]) > worst)
            {
                worst = std::abs (first[band] - second[band]);
                worstBand = band;
            }

        const auto bandHz = 1000.0 * std::pow (2.0, ((int) worstBand - 16) / 3.0);
        std::cout << name << ": largest band difference " << worst << " dB at " << bandHz << " Hz\n";
        EXPECT_LE (worst, 3.0) << "third octave at " << bandHz << " Hz: " << first[worstBand] << " dB the first time, "
                               << second[worstBand] << " dB after the silence";
    }
}

TEST (Glide, LandsOnItsNoteAtEveryRate)
{
    // A plain sine gliding an octave up and down, legato. Cycle by cycle its pitch follows the
    // exponential approach whose time constant is the glide time; ten time constants on it sits
    // on the new note.
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const float glide : { 0.25f, 2.0f })
            for (const auto& [from, to] : { std::pair { 57, 69 }, std::pair { 69, 57 } })
            {
                const auto name = std::to_string ((int) sampleRate) + " Hz, " + std::to_string (glide) + " s, "
                                + std::to_string (from) + " to " + std::to_string (to);
                SCOPED_TRACE (name);

                const auto tau = (double) glide * sampleRate; // in samples
                const auto landed = (int) (0.1 * sampleRate + 10.0 * tau);
                const auto length = landed + (int) (0.1 * sampleRate);
                const auto g = renderGlide (sampleRate, glide, from, to, length);
                const auto* left = g.audio.getReadPointer (0);

                // Each cycle's pitch against the curve at the cycle's middle (the glide's first step
                // comes with the note-on's sample), and against its neighbour's: a step in pitch
                // would jump there.
                const auto crossings = risingZeroCrossings (left, g.change + g.latency, length);
                double worst = 0.0, worstAt = 0.0, worstJump = 0.0, previous = 0.0;
                for (std::size_t k = 1; k < crossings.size(); ++k)
                {
                    const auto middle = 0.5 * (crossings[k - 1] + crossings[k]);
                    const auto steps = middle - g.latency - g.change + 1.0;
                    const auto expected = to + (from - to) * std::exp (-steps / tau);
                    const auto cents = 100.0 * (noteOfHz (sampleRate / (crossings[k] - crossings[k - 1])) - expected);
                    if (std::abs (cents) > std::abs (worst))
                    {
                        worst = cents;
                        worstAt = steps / tau;
                    }
                    if (k > 1)
                        worstJump = std::max (worstJump, std::abs (cents - previous));
                    previous = cents;
                }

                const auto settledCents = 100.0 * (noteOfHz (zeroCrossingFrequency (left, landed, length, sampleRate)) - to);
                std::cout << name << ": off the curve by up to " << worst << " cents (at " << worstAt
                          << " time constants), " << worstJump << " cents from one cycle to the next, "
                          << settledCents << " cents off the note after ten\n";
                // Where the glide is steepest the DC blockers' phase lag shows as up to 0.6 cents.
                EXPECT_LE (std::abs (worst), 1.0) << "at " << worstAt << " time constants";
                EXPECT_LE (worstJump, 0.3);
                EXPECT_LE (std::abs (settledCents), 0.1);
            }
}

TEST (Glide, ANoteFromSilenceAfterAGlideLetGoHalfWayStartsOnItsOwnPitch)
{
    // A legato glide of an octave is let go one time constant in (63 % of the way), while it
    // still moves; the release falls silent long before the glide could end. The next key,
    // struck from silence, sounds its own pitch from its first cycles on: nothing of the
    // unfinished glide carries over.
    for (const auto& [sampleRate, glide, from, to, next, name] : glideCases ({ { 57, 69, 50 }, { 69, 57, 76 } }))
    {
        SCOPED_TRACE (name);

        GlidePlayer player (sampleRate, glide);
        const auto change = (int) (0.1 * sampleRate);
        const auto letGo = change + (int) (glide * sampleRate);
        const auto again = letGo + (int) (0.6 * sampleRate); // the release is 0.2 s
        const auto length = again + (int) (0.15 * sampleRate);
        const auto audio = renderProcessor (player.processor,
                                            { { 0, on (from, 100) }, { change, on (to, 100) }, { letGo, off (from) },
                                              { letGo, off (to) }, { again, on (next, 100) } },
                                            length, blockSize);
        const auto latency = player.processor.getLatencySamples();
        ASSERT_LT (peakLevel (audio.getReadPointer (0), again - (int) (0.1 * sampleRate), again + latency), 1.0e-6f)
            << "no silence before the next note";

        // Whole cycles from 10 ms on (past the first cycle, which holds the note's start).
        const auto start = again + latency + (int) (0.01 * sampleRate);
        const auto worst = worstPitchError (audio, start, length, sampleRate, next);
        std::cout << name << ": the next note up to " << worst.cents << " cents off its pitch, "
                  << 1000.0 * (worst.at - again - latency) / sampleRate << " ms in\n";
        EXPECT_LE (std::abs (worst.cents), pitchJumpTolerance) << (worst.at - again - latency) / sampleRate << " s after its start";
    }
}

TEST (Glide, TimeSetToZeroMidGlideBringsEachNoteOnItsPitchAtOnce)
{
    // Half-way through a slow legato glide the glide time is turned to 0: the glide ends within
    // the next block, and the next legato note sounds its own pitch at once.
    for (const auto& [sampleRate, glide, from, to, next, name] : glideCases ({ { 57, 69, 76 }, { 69, 57, 50 } }))
    {
        SCOPED_TRACE (name);

        GlidePlayer player (sampleRate, glide);
        const auto change = (int) (0.1 * sampleRate);
        const auto gliding = renderProcessor (player.processor, { { 0, on (from, 100) }, { change, on (to, 100) } },
                                              change + (int) (0.7 * glide * sampleRate), blockSize);
        setParameter (player.processor, "glideTime", 0.0f);
        const auto nextAt = (int) (0.05 * sampleRate);
        const auto length = nextAt + (int) (0.1 * sampleRate);
        const auto after = renderProcessor (player.processor, { { nextAt, on (next, 100) } }, length, blockSize);
        const auto latency = player.processor.getLatencySamples();

        // Whole cycles from one block plus 2 ms after the change until the next note, and
        // from 2 ms after the next note on.
        const auto twoMs = (int) (0.002 * sampleRate);
        const auto landed = worstPitchError (after, blockSize + twoMs, nextAt + latency, sampleRate, to);
        const auto nextOn = worstPitchError (after, nextAt + latency + twoMs, length, sampleRate, next);
        std::cout << name << ": after the glide time went to 0, up to " << landed.cents
                  << " cents off the glide's note; the next note up to " << nextOn.cents << " cents off, "
                  << 1000.0 * (nextOn.at - nextAt - latency) / sampleRate << " ms in\n";
        EXPECT_LE (std::abs (landed.cents), pitchJumpTolerance);
        EXPECT_LE (std::abs (nextOn.cents), pitchJumpTolerance) << (nextOn.at - nextAt - latency) / sampleRate << " s after its start";
        EXPECT_GT (rmsLevel (gliding.getReadPointer (0), change, gliding.getNumSamples()), 0.01f);
    }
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
        const auto line = sixteenthLine (FactoryRenders::shared().noteFor (player.index), 16, { 127, 40, 70, 40 }, noteOnAt, rate);
        const auto audio = renderProcessor (player.processor, line.events, line.length, blockSize);
        writeSpectrogramPng (thirdOctaveSpectrogram (midOf (audio), rate), "steady roller",
                             "16ths at 140 BPM, velocities 127 40 70 40", folder.getChildFile ("accents steady roller.png"));
        EXPECT_TRUE (allFinite (audio));
    }
}

TEST (NoteTransitionPictures, AKeyAfterSilenceAndALongGlide)
{
    // For a person to look at: "lift shaft" struck twice with silence between (the two notes
    // start alike), and a sine gliding an octave up over a 2 s time constant.
    const auto folder = spectrogramSnapshotFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());

    {
        const auto k = playKeyTwice ("lift shaft", 3.5, (int) (3.5 * rate));
        writeSpectrogramPng (thirdOctaveSpectrogram (k.mid, rate), "lift shaft",
                             "held 3.5 s, released, 2 s of silence, the same key again",
                             folder.getChildFile ("silence between lift shaft.png"));
        EXPECT_GT (rmsLevel (k.mid.data(), k.again + hundredMs, k.again + 2 * hundredMs), 1.0e-3f);
    }

    {
        const auto g = renderGlide (rate, 2.0f, 57, 69, (int) (8.0 * rate));
        const auto left = std::vector<float> (g.audio.getReadPointer (0), g.audio.getReadPointer (0) + g.audio.getNumSamples());
        writeSpectrogramPng (thirdOctaveSpectrogram (left, rate), "glide",
                             "plain sine, 57 to 69 legato after 0.1 s, glide 2 s", folder.getChildFile ("glide 2 s.png"));
        EXPECT_TRUE (allFinite (g.audio));
    }
}
