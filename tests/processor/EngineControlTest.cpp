// How controls reach the voice over time, measured on rendered audio: the 5 ms smoothing of a
// level changed mid-note, the filter envelope's own times shaping a cutoff sweep, and the
// reported latency against the delay the voice really has, and the controls a moving source
// reaches moving as when every control is worked out every sample.

#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/ProcessorRender.h"
#include "tests/support/SignalAnalysis.h"
#include <gtest/gtest.h>
#include <cmath>
#include <complex>

using namespace zelvane::test;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;

juce::MidiMessage on (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 127); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

/** Amplitude and phase (radians, of a cosine) of the component at frequencyHz in [start, end),
    by a least-squares fit over whole samples. */
std::complex<double> fitTone (const float* samples, int start, int end, double frequencyHz, double sampleRate)
{
    double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0;
    for (int n = start; n < end; ++n)
    {
        const double w = 2.0 * pi * frequencyHz * n / sampleRate;
        const double c = std::cos (w), s = std::sin (w);
        cc += c * c; ss += s * s; cs += c * s;
        xc += samples[n] * c; xs += samples[n] * s;
    }
    // x = a cos + b sin; a cos(w) + b sin(w) = |z| cos(w + arg z) with z = a - j b.
    const double det = cc * ss - cs * cs;
    const double a = (xc * ss - xs * cs) / det;
    const double b = (xs * cc - xc * cs) / det;
    return { a, -b };
}

/** Phase (radians) that the DC blocker y = c (x - x[n-1] + y[n-1]) adds at frequencyHz. */
double dcBlockerPhase (double cutoffHz, double sampleRate, double frequencyHz)
{
    const double c = std::exp (-2.0 * pi * cutoffHz / sampleRate);
    const auto z1 = std::polar (1.0, -2.0 * pi * frequencyHz / sampleRate); // z^-1
    return std::arg (c * (1.0 - z1) / (1.0 - c * z1));
}
} // namespace

TEST (EngineControls, ContinuousControlsChangedMidNoteRampOverFiveMilliseconds)
{
    // One level on the host-rate output stage, one on the oscillator mix at the oversampled rate.
    for (const auto* id : { "outputGain", "osc1Level" })
    {
        const auto before = juce::String (id) == "outputGain" ? -6.0f : 0.0f;
        const auto after = before - 20.0f; // a tenth of the gain

        ZelvaneAudioProcessor changed, steady;
        for (auto* p : { &changed, &steady })
        {
            prepareProcessor (*p, rate, 64);
            setParameter (*p, id, before);
        }

        const int change = 4800; // a block start
        auto head = renderProcessor (changed, { { 0, on (69) } }, change, 64);
        setParameter (changed, id, after);
        const auto tail = renderProcessor (changed, {}, 1200, 64);
        const auto reference = renderProcessor (steady, { { 0, on (69) } }, change + 1200, 64);
        const auto got = concatenate (head, tail);

        const auto* x = got.getReadPointer (0);
        const auto* ref = reference.getReadPointer (0);
        const auto peak = peakLevel (ref, change, change + 1200);
        const int rampSamples = 240; // 5 ms

        int checked = 0;
        for (int i = change; i < change + 1200; ++i)
        {
            if (std::abs (ref[i]) < 0.5f * peak)
                continue;

            const auto step = std::min (i - change + 1, rampSamples);
            const auto expected = 1.0f - 0.9f * (float) step / (float) rampSamples;
            EXPECT_NEAR (x[i] / ref[i], expected, 0.03f) << id << " at " << i - change;
            ++checked;
        }
        EXPECT_GT (checked, 300) << id;
    }
}

TEST (EngineControls, FilterEnvelopeTimesShapeTheCutoffSweep)
{
    // A pure tone far above a closed ladder: its level says where the cutoff is, since the four
    // one-poles give |H| = (1 + (tan(pi f / fs) / tan(pi fc / fs))^2)^-2 without resonance.
    constexpr float baseCutoff = 100.0f, envelopeSemitones = 36.0f;
    constexpr float attack = 0.1f, decay = 0.3f, sustain = 0.25f, release = 0.08f;
    const int noteOff = 28800; // 0.6 s
    const int length = 38400;
    const int note = 96;
    const double toneHz = 440.0 * std::pow (2.0, (note - 69) / 12.0);

    auto renderWith = [&] (bool filterOn)
    {
        ZelvaneAudioProcessor p;
        prepareProcessor (p, rate, 512);
        for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                 { "subLevel", -120.0f }, { "ampAttack", 0.0f }, { "ampSustain", 1.0f }, { "ampRelease", 4.0f },
                 { "filterCutoff", baseCutoff }, { "filterReso", 0.0f }, { "filterEnvAmount", envelopeSemitones },
                 { "filterAttack", attack }, { "filterDecay", decay }, { "filterSustain", sustain },
                 { "filterRelease", release }, { "filterEnabled", filterOn ? 1.0f : 0.0f } })
            setParameter (p, id, value);
        return renderProcessor (p, { { 0, on (note) }, { noteOff, off (note) } }, length);
    };

    const auto filtered = renderWith (true);
    const auto open = renderWith (false);

    auto envelopeAt = [&] (double seconds)
    {
        const int centre = (int) (seconds * rate), half = 120;
        const double gain = rmsLevel (filtered.getReadPointer (0), centre - half, centre + half)
                          / rmsLevel (open.getReadPointer (0), centre - half, centre + half);
        const double fs = 2.0 * rate;
        const double cutoff = fs / pi * std::atan (std::tan (pi * toneHz / fs) / std::sqrt (1.0 / std::sqrt (gain) - 1.0));
        return 12.0 * std::log2 (cutoff / baseCutoff) / envelopeSemitones;
    };

    struct Point { double seconds, expected; };
    const double offSeconds = noteOff / rate;
    for (const auto& p : { Point { 0.5 * attack, 0.5 },                                             // attack half way
                           Point { attack + 0.5 * decay, 1.0 - 0.5 * (1.0 - sustain) },         // decay half way
                           Point { 0.5, sustain },                                           // sustain
                           Point { offSeconds + 0.5 * release, 0.5 * sustain },              // release half way
                           Point { offSeconds + 2.0 * release, 0.0 } })                      // closed again
        EXPECT_NEAR (envelopeAt (p.seconds), p.expected, 0.05) << "at " << p.seconds << " s";
}

TEST (EngineControls, ReportedLatencyIsTheDelayTheVoiceHas)
{
    // A plain cosine from oscillator 1 (no DCW) with drive and filter switched off: what delays
    // it is the oversampler, plus the known phase of the two DC blockers, taken out here.
    ZelvaneAudioProcessor p;
    prepareProcessor (p, rate, 512);
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "ampAttack", 0.0f }, { "driveEnabled", 0.0f }, { "filterEnabled", 0.0f }, { "subLevel", -120.0f } })
        setParameter (p, id, value);

    const int note = 57;
    const auto out = renderProcessor (p, { { 0, on (note) } }, 9600);

    // The oscillator's phase step is a float, so its frequency is the float step's.
    const auto step = (float) (440.0 * std::pow (2.0, (note - 69) / 12.0)) * (float) (1.0 / (2.0 * rate));
    const double toneHz = (double) step * 2.0 * rate;
    const auto fit = fitTone (out.getReadPointer (0), 2400, 9600, toneHz, rate);

    // Phase started at 0 at the note; out = cos(w (n - D) + blockers).
    const double blockers = dcBlockerPhase (15.0, 2.0 * rate, toneHz) + dcBlockerPhase (10.0, rate, toneHz);
    auto lag = blockers - std::arg (fit);
    while (lag < -pi) lag += 2.0 * pi;
    while (lag >= pi) lag -= 2.0 * pi;
    const double delaySamples = lag / (2.0 * pi * toneHz / rate);

    EXPECT_NEAR (delaySamples, (double) p.getLatencySamples(), 0.5) << "measured " << delaySamples;
}

TEST (EngineControls, ControlsTheLfoReachesMoveAsWhenEverythingIsWorkedOutEachSample)
{
    // With nothing else moving, the voice works out after a chunk's first sample only the
    // controls a moving source reaches, and of the matrix only the slots a moving source feeds.
    // A twin whose pulse width (which a saw ignores) ramps all the time works every control and
    // slot out every sample; the two must sound the same, whatever the LFO is routed to, beside
    // a still slot (velocity) on no destination, on the LFO's own one or on the amp.
    const int destinations[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 };
    enum StillSlot { noStillSlot, stillOnSameDestination, stillOnAmp };
    for (const auto still : { noStillSlot, stillOnSameDestination, stillOnAmp })
        for (const auto destination : destinations)
        {
            ZelvaneAudioProcessor settled, ramping;
            for (auto* p : { &settled, &ramping })
            {
                prepareProcessor (*p, rate, 256);
                setParameter (*p, "osc2Level", -6.0f);
                setParameter (*p, "subLevel", -12.0f);
                setParameter (*p, "noiseLevel", -30.0f);
                setParameter (*p, "drive", 6.0f);
                setParameter (*p, "filterCutoff", 2000.0f);
                setParameter (*p, "filterReso", 0.3f);
                setParameter (*p, "filterEnvAmount", 12.0f);
                setParameter (*p, "osc1DcwDepth", 0.5f);
                setParameter (*p, "lfo1Rate", 7.0f);
                setParameter (*p, "lfo1Depth", 0.8f);
                setParameter (*p, "mod2Source", 5.0f); // lfo 1
                setParameter (*p, "mod2Dest", (float) destination);
                setParameter (*p, "mod2Amount", 0.3f);
                if (still != noStillSlot)
                {
                    setParameter (*p, "mod1Source", 1.0f); // velocity
                    setParameter (*p, "mod1Dest", still == stillOnAmp ? 3.0f : (float) destination);
                    setParameter (*p, "mod1Amount", 0.2f);
                }
            }

            auto a = renderProcessor (settled, { { 0, on (57) } }, 256, 256);
            auto b = renderProcessor (ramping, { { 0, on (57) } }, 256, 256);
            for (int block = 1; block < 12; ++block)
            {
                setParameter (ramping, "osc2PulseWidth", block % 2 == 0 ? 0.3f : 0.32f);
                a = concatenate (a, renderProcessor (settled, {}, 256, 256));
                b = concatenate (b, renderProcessor (ramping, {}, 256, 256));
            }

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < a.getNumSamples(); ++i)
                    ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i))
                        << "destination " << destination << ", still slot " << still << ", channel " << channel
                        << ", sample " << i;
        }
}

TEST (EngineControls, AMovingCutoffSoundsTheSameInOneSampleBlocksForEveryFilterModel)
{
    // In blocks of 256 the filter's settings for a moving cutoff are worked out for many host
    // samples at once; in blocks of one they are worked out one host sample at a time. Each
    // model, with the LFO and the filter envelope moving the cutoff, must sound the same both ways.
    // (The diode and cascade models round the note's first few, near-silent samples differently
    // in one-sample blocks, by about 1e-13; a wrong coefficient or feedback is far louder.)
    for (const auto model : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        ZelvaneAudioProcessor whole, single;
        for (auto* p : { &whole, &single })
        {
            prepareProcessor (*p, rate, p == &whole ? 256 : 1);
            setParameter (*p, "filterModel", model);
            setParameter (*p, "filterCutoff", 900.0f);
            setParameter (*p, "filterReso", 0.6f);
            setParameter (*p, "filterEnvAmount", 30.0f);
            setParameter (*p, "lfo1Rate", 5.0f);
            setParameter (*p, "lfo1Depth", 0.9f);
            setParameter (*p, "mod2Source", 5.0f); // lfo 1
            setParameter (*p, "mod2Dest", 1.0f);   // cutoff
            setParameter (*p, "mod2Amount", 0.4f);
            setParameter (*p, "mod3Source", 5.0f); // lfo 1
            setParameter (*p, "mod3Dest", 14.0f);  // resonance
            setParameter (*p, "mod3Amount", 0.3f);
        }

        const auto a = renderProcessor (whole, { { 0, on (45) } }, 4096, 256);
        const auto b = renderProcessor (single, { { 0, on (45) } }, 4096, 1);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_NEAR (a.getSample (channel, i), b.getSample (channel, i), 1.0e-9f)
                    << "model " << model << ", channel " << channel << ", sample " << i;
    }
}
