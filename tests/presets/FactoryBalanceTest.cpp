#include "tests/support/BandMeasure.h"
#include "tests/support/FactoryRenders.h"
#include "tests/support/Loudness.h"
#include "tests/support/SignalAnalysis.h"
#include "tests/support/SignalMeasure.h"
#include "tests/support/Spectrogram.h"

#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <set>

using namespace zelvane::test;

namespace
{
constexpr double rate = FactoryRenders::sampleRate;
constexpr int fullMidi = 127;

bool reporting() { return std::getenv ("ZELVANE_SOUND_REPORT") != nullptr; }

/** The note and its release, without the silence before it. */
std::vector<float> sounding (const std::vector<float>& x, const FactoryRender& r)
{
    return { x.begin() + r.noteOn, x.end() };
}

double loudnessOf (const FactoryRender& r)
{
    return integratedLoudness (sounding (r.left, r), sounding (r.right, r), rate);
}

enum class Control { velocity, wheel, pressure };
enum class Brightness { brighter, unclaimed };

const char* nameOf (Control c) { return c == Control::velocity ? "velocity" : c == Control::wheel ? "wheel" : "pressure"; }

/** The sounds whose descriptions name an expression, and which way their text says it moves the
    tone. */
struct Expression
{
    const char* preset;
    Control control;
    Brightness brightness;
};

const Expression expressions[] = {
    { "murk line", Control::wheel, Brightness::brighter },          // "wheel opens the top"
    { "pressure fold", Control::pressure, Brightness::brighter },   // "growls under pressure"
    { "constant beat", Control::wheel, Brightness::unclaimed },     // "wheel speeds the beat"
    { "concrete edge", Control::velocity, Brightness::brighter },   // "velocity drives harder"
    { "pressure bloom", Control::pressure, Brightness::brighter },  // "opens under pressure"
    { "acid runner", Control::velocity, Brightness::brighter },     // "accent on velocity"
    { "acid runner", Control::wheel, Brightness::brighter },        // "wheel opens the cutoff"
    { "glass cry", Control::pressure, Brightness::brighter },       // "pressure opens the DCW"
    { "pressure dust", Control::pressure, Brightness::brighter },   // "pressure adds grit"
};

/** The controls a description names. */
std::set<Control> namedControls (const juce::String& description)
{
    std::set<Control> named;
    if (description.contains ("velocity"))
        named.insert (Control::velocity);
    if (description.contains ("wheel"))
        named.insert (Control::wheel);
    if (description.contains ("pressure") || description.contains ("aftertouch"))
        named.insert (Control::pressure);
    return named;
}

/** The sound's note with one control at its least and at its most (velocity 1 stands for 0, as
    velocity 0 is a note-off). */
std::pair<NotePlay, NotePlay> leastAndMost (const NotePlay& plain, Control control)
{
    auto least = plain, most = plain;
    if (control == Control::velocity)
    {
        least.velocity = 1;
        most.velocity = fullMidi;
    }
    else if (control == Control::wheel)
        most.wheel = fullMidi;
    else
        most.pressure = fullMidi;
    return { least, most };
}
} // namespace

TEST (SoundRulers, ReadKnownSignals)
{
    const auto length = (std::size_t) (3.0 * rate);
    const auto sine = sineWave (1000.0, rate, length);
    const std::vector<float> silence (length, 0.0f);

    // Loudness: a full-scale 1 kHz sine in both channels is 0 LUFS, in one channel -3 LUFS,
    // 20 dB down is -20 LUFS; silence does not pass the gate.
    EXPECT_NEAR (integratedLoudness (sine, sine, rate), 0.0, 0.1);
    EXPECT_NEAR (integratedLoudness (sine, silence, rate), -3.01, 0.1);
    EXPECT_NEAR (integratedLoudness (sineWave (1000.0, rate, length, 0.1f), sineWave (1000.0, rate, length, 0.1f), rate), -20.0, 0.1);
    EXPECT_LT (integratedLoudness (silence, silence, rate), -150.0);

    // The relative gate leaves out a long passage 40 dB down (ungated, a second of full scale in
    // three would read -4.8 LUFS; only the blocks that straddle the drop count against it).
    auto loudThenQuiet = sine;
    for (std::size_t n = length / 3; n < length; ++n)
        loudThenQuiet[n] *= 0.01f;
    EXPECT_NEAR (integratedLoudness (loudThenQuiet, loudThenQuiet, rate), 0.0, 1.0);

    // K-weighting: a 30 Hz sine reads several LU below a 1 kHz one of the same level.
    const auto low = sineWave (30.0, rate, length);
    EXPECT_LT (integratedLoudness (low, low, rate), -3.0);

    EXPECT_NEAR (peakDbfs (sineWave (1000.0, rate, length, 0.5f), silence), -6.02, 0.05);

    // Low band: a 50 Hz sine is all low end, a 2 kHz one has none, and a side-only bass
    // vanishes in the mono sum.
    const auto bass = sineWave (50.0, rate, length);
    auto inverted = bass;
    for (auto& v : inverted)
        v = -v;
    std::vector<float> mono (length);
    for (std::size_t n = 0; n < length; ++n)
        mono[n] = 0.5f * (bass[n] + inverted[n]);
    EXPECT_NEAR (lowBandLevelDb (bass, rate, 200.0, 4800, (int) length), -3.01, 0.1);
    EXPECT_LT (lowBandLevelDb (sineWave (2000.0, rate, length), rate, 200.0, 4800, (int) length), -70.0);
    EXPECT_LT (lowBandLevelDb (mono, rate, 200.0, 4800, (int) length), -100.0);

    // Centroid: a sine sits at its frequency; adding its twelfth harmonic lifts it.
    EXPECT_NEAR (spectralCentroidHz (sine, rate, 0, (int) length), 1000.0, 20.0);
    auto brighter = sine;
    const auto overtone = sineWave (12000.0, rate, length);
    for (std::size_t n = 0; n < length; ++n)
        brighter[n] += overtone[n];
    EXPECT_GT (spectralCentroidHz (brighter, rate, 0, (int) length), 5000.0);

    // Spectrogram: the loudest band of a 1 kHz sine is the 1 kHz band; a sound and a quieter
    // copy of it are the same sound, a tone three octaves away is far off.
    const auto picture = thirdOctaveSpectrogram (sine, rate);
    ASSERT_EQ (picture.frameCount, (int) (length / 2400));
    int loudestBand = 0;
    for (int band = 0; band < (int) picture.bandCentresHz.size(); ++band)
        if (picture.level (10, band) > picture.level (10, loudestBand))
            loudestBand = band;
    EXPECT_NEAR (picture.bandCentresHz[(std::size_t) loudestBand], 1000.0, 1.0);
    EXPECT_NEAR (picture.level (10, loudestBand), -3.01, 0.5);
    EXPECT_LT (spectrogramDistance (picture, thirdOctaveSpectrogram (sineWave (1000.0, rate, length, 0.25f), rate)), 0.01);
    EXPECT_GT (spectrogramDistance (picture, thirdOctaveSpectrogram (sineWave (125.0, rate, length), rate)), 30.0);
}

TEST (FactoryBalance, PlayedHardestNothingPassesMinusOneDbfs)
{
    // Full velocity, with the wheel and pressure both at rest and both at full: a sound made for
    // a controller is heard as its player pushes it and as it starts, one that routes neither
    // is unchanged by them.
    auto& set = FactoryRenders::shared();
    for (std::size_t i = 0; i < set.size(); ++i)
    {
        double peak = -240.0;
        for (const int controllers : { 0, fullMidi })
        {
            const auto& r = set.render (i, { set.noteFor (i), fullMidi, controllers, controllers });
            peak = std::max (peak, peakDbfs (r.left, r.right));
        }
        if (reporting())
            std::cout << "peak " << juce::String (peak, 1) << " dBFS  " << set.entry (i).displayName << "\n";
        EXPECT_LE (peak, -1.0) << set.entry (i).displayName;
    }
}

TEST (FactoryBalance, SummedToMonoTheLowEndStays)
{
    // The band below 200 Hz of (L + R) / 2 against the mean of the two sides' own levels, over
    // the held note: a bass that cancels on a mono system loses its weight there.
    constexpr double cornerHz = 200.0;
    auto& set = FactoryRenders::shared();
    for (std::size_t i = 0; i < set.size(); ++i)
    {
        const auto& r = set.render (i, set.plain (i));
        const int start = r.noteOn + (int) (0.05 * rate), end = r.noteOff;
        const double sides = 0.5 * (lowBandLevelDb (r.left, rate, cornerHz, start, end)
                                    + lowBandLevelDb (r.right, rate, cornerHz, start, end));
        const double loss = sides - lowBandLevelDb (r.mid(), rate, cornerHz, start, end);
        if (reporting())
            std::cout << "mono low-end loss " << juce::String (loss, 2) << " dB (low band " << juce::String (sides, 1)
                      << " dBFS)  " << set.entry (i).displayName << "\n";
        EXPECT_LE (loss, 3.0) << set.entry (i).displayName << ": low band " << sides << " dBFS per side";
    }
}

TEST (FactoryBalance, NoTwoPresetsSoundAlike)
{
    // Each sound at its own note as a third-octave spectrogram; two sounds a musician can tell
    // apart differ by more than this many dB across the cells either of them fills.
    constexpr double closestAllowedDb = 3.5;
    auto& set = FactoryRenders::shared();

    std::vector<Spectrogram> pictures;
    for (std::size_t i = 0; i < set.size(); ++i)
    {
        pictures.push_back (thirdOctaveSpectrogram (set.render (i, set.plain (i)).mid(), rate));
        const auto& entry = set.entry (i);
        writeSpectrogramPng (pictures.back(), entry.displayName, entry.description,
                             spectrogramSnapshotFolder().getChildFile (entry.xml.upToLastOccurrenceOf (".", false, false) + ".png"));
    }

    struct Pair
    {
        double distance;
        std::size_t a, b;
    };
    std::vector<Pair> pairs;
    for (std::size_t a = 0; a < pictures.size(); ++a)
        for (std::size_t b = a + 1; b < pictures.size(); ++b)
            pairs.push_back ({ spectrogramDistance (pictures[a], pictures[b]), a, b });
    std::sort (pairs.begin(), pairs.end(), [] (const Pair& x, const Pair& y) { return x.distance < y.distance; });

    std::cout << "closest factory pairs (third-octave spectrogram distance, dB; median pair "
              << juce::String (pairs[pairs.size() / 2].distance, 1) << " dB):\n";
    for (std::size_t k = 0; k < std::min<std::size_t> (reporting() ? 40 : 5, pairs.size()); ++k)
        std::cout << "  " << juce::String (pairs[k].distance, 1) << "  " << set.entry (pairs[k].a).displayName
                  << " / " << set.entry (pairs[k].b).displayName << "\n";

    for (const auto& pair : pairs)
        EXPECT_GT (pair.distance, closestAllowedDb) << set.entry (pair.a).displayName << " and " << set.entry (pair.b).displayName;
}

TEST (FactoryBalance, ExpressionsTheDescriptionsNameAreInTheTable)
{
    auto& set = FactoryRenders::shared();
    std::set<std::pair<juce::String, Control>> described, listed;
    for (std::size_t i = 0; i < set.size(); ++i)
        for (const auto control : namedControls (set.entry (i).description))
            described.insert ({ set.entry (i).displayName, control });
    for (const auto& e : expressions)
        listed.insert ({ e.preset, e.control });
    EXPECT_EQ (described, listed);
}

TEST (FactoryBalance, PlayingHarderSoundsHarderNotQuieter)
{
    // From none to full, a named expression may not take more than 3 LU away, and where the
    // description says it opens the sound it lifts the centroid by at least a quarter octave.
    const double quarterOctave = std::pow (2.0, 0.25);
    auto& set = FactoryRenders::shared();
    for (const auto& e : expressions)
    {
        const auto index = set.indexOf (e.preset);
        const auto [least, most] = leastAndMost (set.plain (index), e.control);
        const auto& soft = set.render (index, least);
        const auto& hard = set.render (index, most);
        SCOPED_TRACE (std::string (e.preset) + ", " + nameOf (e.control));

        for (const auto* r : { &soft, &hard })
        {
            const auto& entry = set.entry (index);
            const auto amount = juce::String (nameOf (e.control)) + (r == &soft ? " none" : " full");
            writeSpectrogramPng (thirdOctaveSpectrogram (r->mid(), rate), entry.displayName + ", " + amount, entry.description,
                                 spectrogramSnapshotFolder().getChildFile (entry.xml.upToLastOccurrenceOf (".", false, false) + "_"
                                                                + amount.replaceCharacter (' ', '_') + ".png"));
        }

        const double change = loudnessOf (hard) - loudnessOf (soft);
        const double softHz = spectralCentroidHz (soft.mid(), rate, soft.noteOn + (int) (0.05 * rate), soft.noteOff);
        const double hardHz = spectralCentroidHz (hard.mid(), rate, hard.noteOn + (int) (0.05 * rate), hard.noteOff);
        if (reporting())
            std::cout << e.preset << " " << nameOf (e.control) << ": " << juce::String (change, 1) << " LU, centroid "
                      << juce::roundToInt (softHz) << " -> " << juce::roundToInt (hardHz) << " Hz\n";

        EXPECT_GE (change, -3.0);
        if (e.brightness == Brightness::brighter)
        {
            EXPECT_GE (hardHz, quarterOctave * softHz) << softHz << " -> " << hardHz << " Hz";
        }
    }
}

TEST (FactoryBalance, LoudnessStaysWithinSixLuOfTheMedian)
{
    // Integrated loudness (gated, so a short hit is judged by its hit and a decaying pluck by
    // its body, not by the silence after them) of each sound at its note: the kick and the
    // plucks included, none needs to be left out.
    auto& set = FactoryRenders::shared();
    std::vector<double> loudness;
    for (std::size_t i = 0; i < set.size(); ++i)
        loudness.push_back (loudnessOf (set.render (i, set.plain (i))));

    auto sorted = loudness;
    std::sort (sorted.begin(), sorted.end());
    const double median = 0.5 * (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]);
    if (reporting())
        std::cout << "median " << juce::String (median, 1) << " LUFS, spread " << juce::String (sorted.front() - median, 1)
                  << " .. +" << juce::String (sorted.back() - median, 1) << " LU\n";

    for (std::size_t i = 0; i < set.size(); ++i)
    {
        const auto& name = set.entry (i).displayName;
        if (reporting())
            std::cout << "loudness " << juce::String (loudness[i], 1) << " LUFS (" << juce::String (loudness[i] - median, 1)
                      << " LU)  " << name << "\n";
        EXPECT_NEAR (loudness[i], median, 6.0) << name;
    }
}

TEST (FactoryCharacter, TheMetallicReeseRingsBetweenTheHarmonics)
{
    // Struck metal puts its partials between the harmonics of its note. Of the power from 200 Hz
    // to 3 kHz of the held note (a 1.4 s spectrum, 0.7 Hz per bin), the share within 2 Hz of a
    // multiple of the sub's frequency (half the note's) stays under half; a harmonic tone puts
    // nearly all of it there, partials at random about an eighth.
    constexpr int order = 16, size = 1 << order;
    constexpr double nearHz = 2.0;
    auto& set = FactoryRenders::shared();
    const auto index = set.indexOf ("iron split");
    const auto& r = set.render (index, set.plain (index));
    const auto mid = r.mid();
    const auto start = mid.begin() + r.noteOn + (int) (0.1 * rate);
    ASSERT_LE (r.noteOn + (int) (0.1 * rate) + size, r.noteOff);

    std::vector<float> frame (2 * (std::size_t) size, 0.0f);
    std::copy (start, start + size, frame.begin());
    juce::dsp::WindowingFunction<float> ((std::size_t) size, juce::dsp::WindowingFunction<float>::hann, false)
        .multiplyWithWindowingTable (frame.data(), (std::size_t) size);
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (frame.data());

    const double binHz = rate / size;
    const double subHz = 440.0 * std::pow (2.0, (set.noteFor (index) - 69) / 12.0) / 2.0;
    double onHarmonics = 0.0, total = 0.0;
    for (int bin = (int) (200.0 / binHz); bin <= (int) (3000.0 / binHz); ++bin)
    {
        const double hz = bin * binHz;
        const double power = (double) frame[(std::size_t) bin] * frame[(std::size_t) bin];
        total += power;
        if (std::abs (hz - std::round (hz / subHz) * subHz) <= nearHz)
            onHarmonics += power;
    }
    if (reporting())
        std::cout << "iron split: " << juce::String (100.0 * onHarmonics / total, 1) << " % of 200 Hz .. 3 kHz on harmonics\n";
    EXPECT_LT (onHarmonics / total, 0.5);
}

TEST (FactoryCharacter, TheChirpSweepsDownAndFallsBack)
{
    // A chirp is a short resonant sweep with bite: its first 85 ms are at least an octave
    // brighter than the note it leaves behind, and what is held sits 10 dB or more under them.
    auto& set = FactoryRenders::shared();
    const auto index = set.indexOf ("clipped chirp");
    const auto& r = set.render (index, set.plain (index));
    const auto mid = r.mid();
    constexpr int attack = 4096;
    const int held = r.noteOn + (int) (0.5 * rate);

    const double attackHz = spectralCentroidHz (mid, rate, r.noteOn, r.noteOn + attack);
    const double heldHz = spectralCentroidHz (mid, rate, held, r.noteOff);
    EXPECT_GT (attackHz, 2.0 * heldHz) << attackHz << " Hz, then " << heldHz << " Hz";

    const double attackDb = gainToDb (rmsLevel (mid.data(), r.noteOn, r.noteOn + attack));
    const double heldDb = gainToDb (rmsLevel (mid.data(), held, r.noteOff));
    if (reporting())
        std::cout << "chirp: " << juce::roundToInt (attackHz) << " Hz at " << juce::String (attackDb, 1) << " dBFS, then "
                  << juce::roundToInt (heldHz) << " Hz at " << juce::String (heldDb, 1) << " dBFS\n";
    EXPECT_LT (heldDb, attackDb - 10.0) << attackDb << " dB, then " << heldDb << " dB";
}

TEST (FactoryCharacter, SoundsThatNameNoSineCarryOvertones)
{
    // Sounds built from shaped waves, noise, filters and drive, whose descriptions name no sine
    // ("knock root" names its sine body and is left out): over the held note the spectral
    // centroid lies at least a third of an octave above the fundamental, where a bare sine's sits
    // on it. The fundamental is the key's pitch, or the octave under it when that is the louder
    // of the two (a sound built on its sub).
    const double thirdOctave = std::pow (2.0, 1.0 / 3.0);
    auto& set = FactoryRenders::shared();
    for (const char* preset : { "clipped chirp", "low air", "glide floor", "wood grain", "iron split", "pressure fold",
                                "pressure bloom", "pressure dust", "concrete edge", "acid runner" })
    {
        const auto index = set.indexOf (preset);
        SCOPED_TRACE (preset);
        EXPECT_FALSE (juce::StringArray::fromTokens (set.entry (index).description, " ,-", "").contains ("sine"))
            << "the description names a sine";

        const auto& r = set.render (index, set.plain (index));
        const auto mid = r.mid();
        const int start = r.noteOn + (int) (0.05 * rate);
        const auto held = (std::size_t) (r.noteOff - start);
        const double keyHz = 440.0 * std::pow (2.0, (set.noteFor (index) - 69) / 12.0);
        const bool onItsSub = std::abs (windowedBin (mid, 0.5 * keyHz, rate, (std::size_t) start, held))
                              > std::abs (windowedBin (mid, keyHz, rate, (std::size_t) start, held));
        const double fundamentalHz = onItsSub ? 0.5 * keyHz : keyHz;
        const double centroidHz = spectralCentroidHz (mid, rate, start, r.noteOff);

        std::cout << preset << ": centroid " << juce::String (centroidHz, 1) << " Hz over a fundamental of "
                  << juce::String (fundamentalHz, 1) << " Hz (" << juce::String (centroidHz / fundamentalHz, 2) << "x)\n";
        EXPECT_GE (centroidHz, thirdOctave * fundamentalHz) << centroidHz << " Hz over " << fundamentalHz << " Hz";
    }
}
