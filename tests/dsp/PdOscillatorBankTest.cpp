/*
 * Checks PdOscillatorBank, which renders four oscillator lanes at once, against slower reference
 * renderings of the same sound. The first test drives four linked PdOscillator objects beside two
 * banks, one stepped sample by sample and one rendered in runs, and wants equal output from all
 * three. The second feeds one bank chunks of per-host-sample settings and compares it with a twin
 * that gets those settings through its setters. Lanes 0 and 1 are oscillator 1 and lanes 2 and 3
 * oscillator 2, left before right. Oscillators and envelopes carry state between samples, so both
 * sides need the same seeds, settings and note events at the same sample.
 */
#include "dsp/PdOscillator.h"
#include "dsp/PdOscillatorBank.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include <vector>

using namespace zelvane::dsp;

namespace
{
constexpr double rate = 96000.0;

// One setup for the four lanes. Oscillator 1 has a single frequency for both sides, while
// oscillator 2 has one for each side; the other settings are shared by the two lanes of an
// oscillator.
struct BankCase
{
    const char* name;
    int shape1, shape2;
    float osc1Hz, osc2LeftHz, osc2RightHz;
    float dcw1, dcw2, width1, width2, drift;
    bool sync1, sync2;
};
} // namespace

TEST (PdOscillatorBank, EveryLaneGivesTheSingleOscillatorsSamplesBitForBit)
{
    // The cases mix equal and differing shapes, sync in either direction, drift and negative
    // frequencies, which run the phase backwards. DCW bending is gone above 1/60 of the rate, here
    // 1600 Hz, so 2500 Hz and 3000 Hz lie beyond that limit.
    const BankCase cases[] = {
        { "saw pair", saw, saw, 130.8f, 131.2f, 130.4f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, false, false },
        { "two shapes, DCW envelope", square, resSaw, 220.0f, 221.0f, 219.0f, 0.9f, 0.6f, 0.5f, 0.5f, 0.0f, false, false },
        { "pulse widths", pwm, pulse, 440.0f, 660.0f, 661.0f, 0.3f, 0.8f, 0.3f, 0.7f, 0.0f, false, false },
        { "oscillator 2 synced", halfSine, resTrapezoid, 110.0f, 164.8f, 166.0f, 1.0f, 0.7f, 0.5f, 0.5f, 0.0f, false, true },
        { "both synced with drift", sinePulse, pwm, 98.0f, 147.0f, 150.0f, 0.5f, 0.0f, 0.5f, 0.2f, 1.0f, true, true },
        { "backwards and above the depth limit", resTriangle, saw, 2500.0f, 30.0f, -80.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.3f, true, false },
        { "one shape with DCW envelope and drift", resTriangle, resTriangle, 196.0f, 197.5f, 194.0f, 0.8f, 0.4f, 0.5f, 0.5f, 0.8f, false, false },
        { "one shape above the depth limit", square, square, 3000.0f, 2990.0f, -3010.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.0f, false, false },
        { "one shape, synced, with drift", saw, saw, 150.0f, 371.0f, 373.5f, 0.7f, 0.9f, 0.5f, 0.5f, 0.6f, true, true },
    };

    // Times are in seconds. The zero attack starts the second envelope at full level, and its zero
    // release ends it at once on note-off, while the first one ramps in both places.
    const juce::ADSR::Parameters envelope1 { 0.01f, 0.02f, 0.4f, 0.05f }, envelope2 { 0.0f, 0.03f, 0.7f, 0.0f };
    const auto& loudness = waveLoudnessTable();

    for (const auto& c : cases)
    {
        PdOscillator single[4];
        PdOscillatorBank bank;
        bank.prepare (rate);

        // Each lane has its own seed, so its drift differs from the others; the banks must get the
        // same seeds lane by lane or the drifting cases diverge.
        const std::uint64_t seeds[] = { 0xA1A1A1A1u, 0xA2A2A2A2u, 0xB1B1B1B1u, 0xB2B2B2B2u };
        const float frequencies[] = { c.osc1Hz, c.osc1Hz, c.osc2LeftHz, c.osc2RightHz };
        for (int lane = 0; lane < 4; ++lane)
        {
            auto& osc = single[lane];
            const bool first = lane < 2;
            osc.prepare (rate);
            osc.driftRng = seeds[lane];
            // The partner is the other oscillator on the same side: 0 pairs with 2 and 1 with 3.
            // These pointers refer into the array, so its elements must stay in place while the
            // case runs.
            osc.syncPartner = &single[(lane + 2) % 4];
            osc.syncEnabled = first ? c.sync1 : c.sync2;
            osc.shape = first ? c.shape1 : c.shape2;
            // Loudness is a separate field that does not follow the shape by itself, so it is
            // looked up again for the shape just set.
            osc.loudness = loudness[(size_t) osc.shape];
            osc.frequency = frequencies[lane];
            osc.dcwDepth = first ? c.dcw1 : c.dcw2;
            osc.pulseWidth = first ? c.width1 : c.width2;
            osc.driftAmount = c.drift;
            osc.dcwEnv.setParameters (first ? envelope1 : envelope2);
            osc.dcwEnv.noteOn();
        }

        // A twin bank renders the same samples in runs of assorted lengths.
        PdOscillatorBank runBank;
        runBank.prepare (rate);
        for (auto* b : { &bank, &runBank })
        {
            for (int lane = 0; lane < 4; ++lane)
                b->seedDrift (lane, seeds[lane]);
            b->setShape (PdOscillatorBank::oscillator1, c.shape1, loudness[(size_t) c.shape1]);
            b->setShape (PdOscillatorBank::oscillator2, c.shape2, loudness[(size_t) c.shape2]);
            b->setSyncEnabled (PdOscillatorBank::oscillator1, c.sync1);
            b->setSyncEnabled (PdOscillatorBank::oscillator2, c.sync2);
            b->setFrequencies (c.osc1Hz, c.osc2LeftHz, c.osc2RightHz);
            b->setShaping (c.dcw1, c.dcw2, c.width1, c.width2);
            b->setDriftAmount (c.drift);
            b->dcwEnvelope (PdOscillatorBank::oscillator1).setParameters (envelope1);
            b->dcwEnvelope (PdOscillatorBank::oscillator2).setParameters (envelope2);
            for (int pair = 0; pair < 2; ++pair)
                b->dcwEnvelope (pair).noteOn();
        }

        std::vector<Float4> rendered (9600);
        const int runLengths[] = { 1, 7, 64, 3, 250, 2 };
        for (int start = 0, k = 0; start < 9600; ++k)
        {
            if (start == 6000)
                for (int pair = 0; pair < 2; ++pair)
                    runBank.dcwEnvelope (pair).noteOff();

            // A run is cut short at sample 6000 so that the note-off above falls exactly there.
            // The six lengths add up to 327; after 18 rounds and four more runs start is 5961, and
            // the 250 is trimmed to 39. The same cut at 9600 keeps the last run inside the buffer.
            const auto length = std::min (runLengths[k % 6], (start < 6000 ? 6000 : 9600) - start);
            runBank.render (rendered.data() + start, length);
            start += length;
        }

        int mismatches = 0;
        // The limit is tested between samples, so the lanes of the sample that reaches it are all
        // still compared.
        for (int n = 0; n < 9600 && mismatches < 5; ++n)
        {
            // The release comes before sample 6000 is drawn, matching the place where the run bank
            // got its note-off.
            if (n == 6000)
            {
                // Release the envelopes half way, as a note-off would.
                for (auto& osc : single)
                    osc.dcwEnv.noteOff();
                for (int pair = 0; pair < 2; ++pair)
                    bank.dcwEnvelope (pair).noteOff();
            }

            const auto lanes = bank.nextSamples();
            for (int lane = 0; lane < 4; ++lane)
            {
                // Lanes step in order, so oscillator 1 moves before its partner and oscillator 2
                // after it. A synced oscillator depends on its partner's state, so another order
                // would change the expected samples.
                const auto expected = single[lane].nextSample();
                // bit for bit: the same operations in the same order
                if (! exactlyEqual (lanes[lane], expected) || ! exactlyEqual (rendered[(size_t) n][lane], expected))
                {
                    ADD_FAILURE() << c.name << ": lane " << lane << " sample " << n << ": " << lanes[lane] << " and "
                                  << rendered[(size_t) n][lane] << " (runs) vs " << expected;
                    ++mismatches;
                }
            }
        }
    }
}

// Two bank samples belong to each host sample, so the 3000 records give 6000 samples to compare.
TEST (PdOscillatorBank, HostSampleSettingsGiveTheSamplesOfSettingEachInTurn)
{
    // Settings that hold for a few host samples and then move every host sample (a glide, a DCW
    // sweep, drift switching on and off, a few non-finite values), read from records larger than
    // the settings, against a twin bank given each host sample's settings and stepped sample by
    // sample.
    struct Record
    {
        // The extra float after the settings makes the records wider than Settings, so reading
        // them as a packed array would pick up wrong values.
        PdOscillatorBank::Settings settings;
        float unrelated = 7.0f;
    };

    struct ShapeCase
    {
        const char* name;
        int shape1, shape2;
        bool sync1, sync2;
    };

    const ShapeCase cases[] = {
        { "two shapes, oscillator 2 synced", saw, resSaw, false, true },
        { "one shape, both synced", resTrapezoid, resTrapezoid, true, true },
        { "two shapes, no sync", pulse, halfSine, false, false },
        { "one shape, no sync", square, square, false, false },
        { "pwm and sync", pwm, sinePulse, false, true },
    };

    const juce::ADSR::Parameters envelope { 0.005f, 0.02f, 0.5f, 0.01f };
    const auto& loudness = waveLoudnessTable();
    constexpr int hostSamples = 3000;

    std::vector<Record> records ((size_t) hostSamples);
    for (int h = 0; h < hostSamples; ++h)
    {
        auto& s = records[(size_t) h].settings;
        // Integer division rounds down to a multiple of five: h = 7 gives 5, so host samples 5 to
        // 9 share one value. From 1000 on the value moves every time.
        const int held = h < 1000 ? h / 5 * 5 : h; // runs of five, then a new value every host sample
        const auto x = (float) held / (float) hostSamples;
        s.osc1Hz = 110.0f + 300.0f * x;
        s.osc2LeftHz = 2.0f * s.osc1Hz + 1.5f;
        // The sign flips in one step after host sample 2500, from about 719 Hz to about -720 Hz,
        // so the direction of the phase changes in mid-render.
        s.osc2RightHz = h > 2500 ? -(2.0f * s.osc1Hz) : 2.0f * s.osc1Hz - 1.5f;
        s.dcw1 = x;
        s.dcw2 = 1.0f - x;
        s.width1 = 0.2f + 0.5f * x;
        s.width2 = 0.5f;
        // Drift alternates in blocks of 400 host samples: zero for 0 to 399, about 0.55 at 400,
        // and zero again from 800.
        s.drift = (held / 400) % 2 == 0 ? 0.0f : 0.5f + 0.4f * x;
        if (h >= 1500 && h < 1504) // a few broken values from upstream
        {
            s.osc2LeftHz = std::numeric_limits<float>::quiet_NaN();
            s.dcw1 = std::numeric_limits<float>::infinity();
            s.drift = std::numeric_limits<float>::quiet_NaN();
        }
    }

    for (const auto& c : cases)
    {
        PdOscillatorBank chunked, stepped;
        for (auto* b : { &chunked, &stepped })
        {
            // Twice the 48 kHz host rate, in keeping with the two samples rendered for each host
            // sample.
            b->prepare (2.0 * 48000.0);
            for (int lane = 0; lane < 4; ++lane)
                b->seedDrift (lane, 0x1234u + (std::uint64_t) lane * 77u);
            b->setShape (PdOscillatorBank::oscillator1, c.shape1, loudness[(size_t) c.shape1]);
            b->setShape (PdOscillatorBank::oscillator2, c.shape2, loudness[(size_t) c.shape2]);
            b->setSyncEnabled (PdOscillatorBank::oscillator1, c.sync1);
            b->setSyncEnabled (PdOscillatorBank::oscillator2, c.sync2);
            b->setPhases (0.0f, 0.25f);
            for (int pair = 0; pair < 2; ++pair)
            {
                b->dcwEnvelope (pair).setParameters (envelope);
                b->dcwEnvelope (pair).noteOn();
            }
        }

        // Chunks of assorted lengths, as the engine's chunks would be.
        std::vector<Float4> rendered ((size_t) (2 * hostSamples));
        // These lengths do not line up with the runs of five: the second chunk starts at host
        // sample 1, inside the first run, so held settings also continue across chunk borders.
        const int chunkLengths[] = { 1, 32, 5, 64, 2, 17 };
        for (int start = 0, k = 0; start < hostSamples; ++k)
        {
            const auto length = std::min (chunkLengths[k % 6], hostSamples - start);
            // The output offset counts bank samples and the record index host samples: a chunk
            // starting at 33 writes from 66. The stride is the size of the whole record, in bytes.
            chunked.renderHostSamples (rendered.data() + 2 * start, &records[(size_t) start].settings,
                                       (std::ptrdiff_t) sizeof (Record), length);
            start += length;
        }

        int mismatches = 0;
        for (int n = 0; n < 2 * hostSamples && mismatches < 5; ++n)
        {
            // Samples 66 and 67 both use record 33. Setting the same values again before the
            // second of them must not alter the result, since the chunked bank is held to this
            // sequence.
            const auto& s = records[(size_t) (n / 2)].settings;
            stepped.setFrequencies (s.osc1Hz, s.osc2LeftHz, s.osc2RightHz);
            stepped.setShaping (s.dcw1, s.dcw2, s.width1, s.width2);
            stepped.setDriftAmount (s.drift);
            const auto expected = stepped.nextSamples();

            for (int lane = 0; lane < 4; ++lane)
                if (! exactlyEqual (rendered[(size_t) n][lane], expected[lane]))
                {
                    ADD_FAILURE() << c.name << ": lane " << lane << " sample " << n << ": "
                                  << rendered[(size_t) n][lane] << " vs " << expected[lane];
                    ++mismatches;
                }
        }
    }
}
