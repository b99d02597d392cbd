#include "presets/Catalogue.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/FactoryRenders.h"
#include "tests/support/ProcessorRender.h"
#include "tests/support/SignalAnalysis.h"
#include "tests/support/SignalMeasure.h"

#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>

using namespace zelvane::presets;
using namespace zelvane::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int leadIn = 480;              // 10 ms of silence before the note
constexpr int loudnessWindow = 2400;     // 50 ms
constexpr int loudnessHop = 480;         // 10 ms

/** How a sound is played for its test: the note and the controllers it is made for. */
struct Play
{
    int note = 48;
    int velocity = 100;
    float wheel = 0.0f;     // 0..1, sent before the note
    float pressure = 0.0f;  // channel pressure 0..1, sent before the note
    double holdSeconds = 1.0;
    double tailSeconds = 1.0;
};

Play playFor (const juce::String& categoryId, const juce::String& name)
{
    static const std::map<juce::String, Play> byCategory {
        { "init", { 48, 100, 0.0f, 0.0f, 2.0, 1.0 } },
        { "bass-reese", { 36, 100, 0.0f, 0.0f, 3.0, 1.0 } },
        { "bass-sub", { 40, 100, 0.0f, 0.0f, 1.0, 1.0 } },
        { "bass-mid", { 43, 100, 0.0f, 0.0f, 1.0, 1.0 } },
        { "bass-motion", { 40, 100, 0.0f, 0.0f, 2.0, 1.0 } },
        { "bass-resonant", { 43, 110, 0.0f, 0.0f, 1.0, 1.0 } },
        { "leads", { 64, 100, 0.0f, 0.0f, 1.0, 1.0 } },
        { "plucks", { 60, 100, 0.0f, 0.0f, 2.0, 1.5 } },
        { "textures", { 55, 90, 0.0f, 0.0f, 3.0, 2.5 } },
        { "percussion", { 48, 120, 0.0f, 0.0f, 0.6, 0.5 } },
        { "fx", { 60, 100, 0.0f, 0.0f, 3.0, 2.5 } },
    };

    auto play = byCategory.at (categoryId);

    // Sounds made for a controller or another register.
    if (name == "murk line")       play.wheel = 0.5f;
    if (name == "constant beat")   play.wheel = 0.3f;
    if (name == "acid runner")     { play.velocity = 127; play.wheel = 0.25f; }
    if (name == "pressure fold" || name == "pressure bloom" || name == "pressure dust") play.pressure = 0.6f;
    if (name == "glass cry")       play.pressure = 0.5f;
    if (name == "thin whistle")    play.note = 76;
    if (name == "noise body")      play.note = 60;
    if (name == "metal tick")      play.note = 72;
    if (name == "sonar ping")      play.note = 84;
    return play;
}

double noteHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

struct Render
{
    std::vector<float> left, right, mid;
    int noteOn = 0, noteOff = 0;
};

Render renderPreset (const Entry& entry, const Play& play)
{
    ZelvaneAudioProcessor processor;
    prepareProcessor (processor, rate, blockSize);
    EXPECT_TRUE (applyFactoryPreset (processor, entry)) << entry.xml;

    Render result;
    result.noteOn = leadIn;
    result.noteOff = leadIn + (int) (play.holdSeconds * rate);
    const int length = result.noteOff + (int) (play.tailSeconds * rate);

    std::vector<TimedMidi> events;
    if (play.wheel > 0.0f)
        events.push_back ({ 0, juce::MidiMessage::controllerEvent (1, 1, juce::roundToInt (play.wheel * 127.0f)) });
    if (play.pressure > 0.0f)
        events.push_back ({ 0, juce::MidiMessage::channelPressureChange (1, juce::roundToInt (play.pressure * 127.0f)) });
    events.push_back ({ result.noteOn, juce::MidiMessage::noteOn (1, play.note, (juce::uint8) play.velocity) });
    events.push_back ({ result.noteOff, juce::MidiMessage::noteOff (1, play.note) });

    const auto buffer = renderProcessor (processor, events, length, blockSize);
    result.left.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    result.right.assign (buffer.getReadPointer (1), buffer.getReadPointer (1) + length);
    result.mid.resize ((std::size_t) length);
    for (int i = 0; i < length; ++i)
        result.mid[(std::size_t) i] = 0.5f * (result.left[(std::size_t) i] + result.right[(std::size_t) i]);
    return result;
}

double rmsOf (const std::vector<float>& x, int start, int end)
{
    start = juce::jlimit (0, (int) x.size(), start);
    end = juce::jlimit (start, (int) x.size(), end);
    return end > start ? (double) rmsLevel (x.data(), start, end) : 0.0;
}

/** Short-term level in dB (50 ms windows every 10 ms) from start on. */
std::vector<double> levelCurve (const std::vector<float>& x, int start)
{
    std::vector<double> curve;
    for (int i = start; i + loudnessWindow <= (int) x.size(); i += loudnessHop)
        curve.push_back (gainToDb (rmsOf (x, i, i + loudnessWindow)));
    return curve;
}

double loudestDb (const std::vector<float>& x)
{
    const auto curve = levelCurve (x, 0);
    return curve.empty() ? -240.0 : *std::max_element (curve.begin(), curve.end());
}

/** Level in dB of the 50 ms that start `seconds` after the note-on. */
double levelAfter (const Render& r, double seconds)
{
    const int start = r.noteOn + (int) (seconds * rate);
    return gainToDb (rmsOf (r.mid, start, start + loudnessWindow));
}

/** A coarse picture of a sound: octave-band levels (from 22 Hz up) of consecutive 250 ms slices,
    in dB below the loudest band, floored at -80 dB. */
std::vector<double> fingerprint (const std::vector<float>& x)
{
    constexpr int order = 13, size = 1 << order, slice = 12000;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window ((std::size_t) size, juce::dsp::WindowingFunction<float>::hann);
    std::vector<double> bands;

    for (int start = 0; start + size <= (int) x.size(); start += slice)
    {
        std::vector<float> frame ((std::size_t) size * 2, 0.0f);
        std::copy (x.begin() + start, x.begin() + start + size, frame.begin());
        window.multiplyWithWindowingTable (frame.data(), (std::size_t) size);
        fft.performFrequencyOnlyForwardTransform (frame.data());

        for (double low = 22.0; low < 16000.0; low *= 2.0)
        {
            double energy = 1.0e-12;
            for (int bin = (int) std::ceil (low * size / rate); bin < (int) (2.0 * low * size / rate) && bin < size / 2; ++bin)
                energy += (double) frame[(std::size_t) bin] * frame[(std::size_t) bin];
            bands.push_back (10.0 * std::log10 (energy));
        }
    }

    const double loudest = *std::max_element (bands.begin(), bands.end());
    for (auto& band : bands)
        band = std::max (band - loudest, -80.0);
    return bands;
}

/** Spectral centroid in Hz of samples [start, start + 8192). */
double centroidHz (const std::vector<float>& x, int start)
{
    constexpr int order = 13, size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window ((std::size_t) size, juce::dsp::WindowingFunction<float>::hann);
    std::vector<float> frame ((std::size_t) size * 2, 0.0f);
    std::copy (x.begin() + start, x.begin() + start + size, frame.begin());
    window.multiplyWithWindowingTable (frame.data(), (std::size_t) size);
    fft.performFrequencyOnlyForwardTransform (frame.data());
    double weighted = 0.0, total = 0.0;
    for (int bin = 1; bin < size / 2; ++bin)
    {
        weighted += bin * rate / size * frame[(std::size_t) bin];
        total += frame[(std::size_t) bin];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

struct FactoryRenders
{
    Catalogue catalogue = Catalogue::loadEmbeddedManifest();
    std::vector<const Entry*> entries;
    std::vector<juce::String> categoryOf;
    std::vector<Play> plays;
    std::vector<Render> renders;

    FactoryRenders()
    {
        for (const auto& category : catalogue.categories)
            for (const auto& entry : category.entries)
            {
                entries.push_back (&entry);
                categoryOf.push_back (category.id);
                plays.push_back (playFor (category.id, entry.displayName));
                renders.push_back (renderPreset (entry, plays.back()));
            }
    }

    const Render& named (const juce::String& name) const
    {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i]->displayName == name)
                return renders[i];
        throw std::runtime_error ("no factory preset " + name.toStdString());
    }
};

const FactoryRenders& factoryRenders()
{
    static const FactoryRenders renders;
    return renders;
}
} // namespace

TEST (FactorySounds, EveryPresetSoundsCleanlyAtItsNote)
{
    const auto& set = factoryRenders();
    ASSERT_EQ (set.renders.size(), 64u);

    for (std::size_t i = 0; i < set.renders.size(); ++i)
    {
        const auto& r = set.renders[i];
        const auto& name = set.entries[i]->displayName;
        SCOPED_TRACE (name.toStdString());

        ASSERT_TRUE (allFinite (r.left) && allFinite (r.right));

        const float peak = std::max (peakAbs (r.left), peakAbs (r.right));
        EXPECT_GT (peak, 0.01f);
        EXPECT_LT (peak, 1.0f);

        // No DC: the mean over the whole sound is tiny against its level.
        const double level = rmsOf (r.mid, r.noteOn, (int) r.mid.size());
        EXPECT_LT (std::abs (meanLevel (r.mid.data(), r.noteOn, (int) r.mid.size())), 0.02 * level);

        for (const auto* channel : { &r.left, &r.right })
        {
            // Silence before the note; the onset rises instead of jumping: the first 0.5 ms stay
            // far below the sound's peak.
            EXPECT_EQ (peakLevel (channel->data(), 0, r.noteOn), 0.0f);
            EXPECT_LT (peakLevel (channel->data(), r.noteOn, r.noteOn + 24), 0.15f * peak);

            // The release is no steeper than the held sound's own steepest edge, and it ends in
            // silence.
            const float held = largestStep (channel->data(), r.noteOn + 2400, r.noteOff);
            const float released = largestStep (channel->data(), r.noteOff, r.noteOff + 480);
            EXPECT_LE (released, 1.5f * held + 1.0e-4f);
            EXPECT_LT (peakLevel (channel->data(), (int) channel->size() - 480, (int) channel->size()), 1.0e-3f * peak);
        }
    }
}

TEST (FactorySounds, LoudnessStaysNearTheSetsMedian)
{
    // Loudness is the loudest 50 ms of each sound, so a short kick and a slow bed compare by what
    // the ear takes from them; every sound, the hits and the beds included, sits inside the window.
    // Set ZELVANE_SOUND_REPORT to list each sound's distance from the median while tuning levels.
    const auto& set = factoryRenders();
    std::vector<double> loudness;
    for (const auto& r : set.renders)
        loudness.push_back (loudestDb (r.mid));

    auto sorted = loudness;
    std::sort (sorted.begin(), sorted.end());
    const double median = 0.5 * (sorted[31] + sorted[32]);

    for (std::size_t i = 0; i < loudness.size(); ++i)
    {
        if (std::getenv ("ZELVANE_SOUND_REPORT") != nullptr)
            std::cout << juce::String (loudness[i] - median, 1) << " dB  " << set.entries[i]->displayName << "\n";

        EXPECT_NEAR (loudness[i], median, 6.0) << set.entries[i]->displayName;
    }
}

TEST (FactorySounds, NoTwoPresetsSoundAlike)
{
    // Every sound played the same way, so that only the sound itself tells them apart.
    const auto catalogue = Catalogue::loadEmbeddedManifest();
    const auto entries = catalogue.allEntries();
    std::vector<std::vector<double>> prints;
    for (const auto* entry : entries)
        prints.push_back (fingerprint (renderPreset (*entry, { 48, 100, 0.0f, 0.0f, 1.0, 0.5 }).mid));

    for (std::size_t a = 0; a < prints.size(); ++a)
        for (std::size_t b = a + 1; b < prints.size(); ++b)
        {
            double sum = 0.0;
            for (std::size_t k = 0; k < prints[a].size(); ++k)
                sum += (prints[a][k] - prints[b][k]) * (prints[a][k] - prints[b][k]);
            const double distance = std::sqrt (sum / (double) prints[a].size());
            EXPECT_GT (distance, 1.5) << entries[a]->displayName << " and " << entries[b]->displayName;
        }
}

TEST (FactorySounds, EachSoundsLikeItsKind)
{
    const auto& set = factoryRenders();

    for (std::size_t i = 0; i < set.renders.size(); ++i)
    {
        const auto& r = set.renders[i];
        const auto& name = set.entries[i]->displayName;
        const auto& category = set.categoryOf[i];
        SCOPED_TRACE (name.toStdString());
        const double loudest = loudestDb (r.mid);

        // Plucks and hits die away while the key is still down.
        if (category == "plucks")
        {
            EXPECT_LT (levelAfter (r, 1.5), loudest - 30.0);
        }
        if (category == "percussion")
        {
            EXPECT_LT (levelAfter (r, 0.5), loudest - 30.0);
        }

        // Beds swell: their first 50 ms stay well below what they grow to.
        if (category == "textures")
        {
            EXPECT_LT (levelAfter (r, 0.0), loudest - 12.0);
        }

        // The risers climb and the drops dive, over the held note.
        if (name == "lift shaft" || name == "drop stone")
        {
            const double early = centroidHz (r.mid, r.noteOn + (int) (0.2 * rate));
            const double late = centroidHz (r.mid, r.noteOff - 8192);
            if (name == "lift shaft")
                EXPECT_GT (late, 1.5 * early);
            else
                EXPECT_LT (late, early / 1.5);
        }

        // A Reese beats: its fourth harmonic, where the two oscillators meet, swells and fades
        // while the note is held (heard in one ear: a wide pair beats the other way on the
        // other side).
        if (category == "bass-reese" || name == "init reese")
        {
            const double harmonicHz = 4.0 * noteHz (set.plays[i].note);
            constexpr int window = 4800, hop = 1200; // 100 ms every 25 ms
            std::vector<double> curve;
            for (int start = r.noteOn + (int) (0.3 * rate); start + window <= r.noteOff; start += hop)
                curve.push_back (gainToDb (std::abs (windowedBin (r.left, harmonicHz, rate, (std::size_t) start, window))));
            const auto [low, high] = std::minmax_element (curve.begin(), curve.end());
            EXPECT_GT (*high - *low, 6.0);
        }
    }
}

TEST (FactorySounds, TheKickThumpsAndTheSubStaysPure)
{
    const auto& set = factoryRenders();

    // The kick: a low body under a short, higher start.
    const auto& kick = set.named ("root kick");
    const double body = zeroCrossingFrequency (kick.mid.data(), kick.noteOn + 2400, kick.noteOn + 7200, rate);
    const double start = zeroCrossingFrequency (kick.mid.data(), kick.noteOn, kick.noteOn + 960, rate);
    EXPECT_GT (body, 40.0);
    EXPECT_LT (body, 120.0);
    EXPECT_GT (start, 1.5 * body);

    // The foundation sub: nearly all of its energy at one octave below the note.
    const auto& sub = set.named ("foundation sine");
    const std::vector<float> held (sub.mid.begin() + sub.noteOn + 4800, sub.mid.begin() + sub.noteOff);
    const double subHz = noteHz (playFor ("bass-sub", "foundation sine").note - 12);
    const double fundamental = toneAmplitude (held, subHz, rate, held.size()) / std::sqrt (2.0);
    EXPECT_GT (fundamental, 0.95 * rmsOf (held, 0, (int) held.size()));
}

TEST (FactorySounds, ControllersOpenTheSoundsMadeForThem)
{
    const auto catalogue = Catalogue::loadEmbeddedManifest();
    const auto find = [&] (const juce::String& name) -> const Entry&
    {
        for (const auto* entry : catalogue.allEntries())
            if (entry->displayName == name)
                return *entry;
        throw std::runtime_error ("no factory preset " + name.toStdString());
    };

    struct Case
    {
        const char* preset;
        Play gentle, pushed;
    };

    const std::vector<Case> cases {
        { "murk line", { 36, 100, 0.0f, 0.0f, 0.5, 0.3 }, { 36, 100, 1.0f, 0.0f, 0.5, 0.3 } },   // the wheel opens the top
        { "acid runner", { 43, 40, 0.0f, 0.0f, 0.5, 0.3 }, { 43, 127, 0.0f, 0.0f, 0.5, 0.3 } },  // accent squelches
        { "glass cry", { 64, 100, 0.0f, 0.0f, 0.5, 0.3 }, { 64, 100, 0.0f, 1.0f, 0.5, 0.3 } },   // pressure brightens
        { "pressure bloom", { 40, 100, 0.0f, 0.0f, 0.5, 0.3 }, { 40, 100, 0.0f, 1.0f, 0.5, 0.3 } }, // pressure opens the filter
    };

    for (const auto& testCase : cases)
    {
        const auto& entry = find (testCase.preset);
        const auto gentle = renderPreset (entry, testCase.gentle);
        const auto pushed = renderPreset (entry, testCase.pushed);
        const double gentleHz = centroidHz (gentle.mid, gentle.noteOn + 960);
        const double pushedHz = centroidHz (pushed.mid, pushed.noteOn + 960);
        EXPECT_GT (pushedHz, 1.3 * gentleHz) << testCase.preset;
    }
}

TEST (FactorySounds, AcrossTheKeyboardNothingClipsOrFallsSilent)
{
    // An octave below and two above the note each sound was tuned at: resonance and drive that
    // track the key must not push past full scale, and nothing may vanish.
    const auto& set = factoryRenders();

    for (std::size_t i = 0; i < set.entries.size(); ++i)
        for (const int shift : { -12, 24 })
        {
            auto play = set.plays[i];
            play.note += shift;
            const auto r = renderPreset (*set.entries[i], play);
            const float peak = std::max (peakAbs (r.left), peakAbs (r.right));
            EXPECT_TRUE (allFinite (r.left) && allFinite (r.right)) << set.entries[i]->displayName << " " << shift;
            EXPECT_LT (peak, 1.0f) << set.entries[i]->displayName << " " << shift;
            EXPECT_GT (peak, 0.01f) << set.entries[i]->displayName << " " << shift;
        }
}

TEST (FactorySounds, NoteLinesStayUnderFullScale)
{
    // Played hard and fast, each note starting in the release of the one before: 16ths at
    // 140 BPM at velocity 127, over each sound's own keys (from an octave below its note to two
    // octaves above, every third semitone), with the controllers it is made for.
    const auto& set = factoryRenders();
    std::vector<std::pair<double, std::string>> loudest;

    for (std::size_t i = 0; i < set.entries.size(); ++i)
        for (int shift = -12; shift <= 24; shift += 3)
        {
            const auto& play = set.plays[i];
            const auto name = set.entries[i]->displayName.toStdString() + " " + std::to_string (play.note + shift);
            SCOPED_TRACE (name);

            ZelvaneAudioProcessor processor;
            prepareProcessor (processor, rate, blockSize);
            ASSERT_TRUE (applyFactoryPreset (processor, *set.entries[i]));

            auto line = sixteenthLine (play.note + shift, 8, { 127 }, leadIn, rate);
            line.events.insert (line.events.begin(), { 0, juce::MidiMessage::controllerEvent (1, 1, juce::roundToInt (play.wheel * 127.0f)) });
            line.events.insert (line.events.begin(), { 0, juce::MidiMessage::channelPressureChange (1, juce::roundToInt (play.pressure * 127.0f)) });
            const auto audio = renderProcessor (processor, line.events, line.length, blockSize);

            ASSERT_TRUE (allFinite (audio));
            const auto peak = std::max (peakLevel (audio.getReadPointer (0), 0, line.length),
                                        peakLevel (audio.getReadPointer (1), 0, line.length));
            EXPECT_LT (peak, 1.0f) << gainToDb (peak) << " dBFS";
            loudest.push_back ({ (double) peak, name });
        }

    std::sort (loudest.rbegin(), loudest.rend());
    std::cout << "Loudest peaks of the note lines:\n";
    for (std::size_t k = 0; k < std::min<std::size_t> (5, loudest.size()); ++k)
        std::cout << "  " << loudest[k].second << ": " << gainToDb (loudest[k].first) << " dBFS\n";
}
