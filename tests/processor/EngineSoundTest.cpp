/*
 * Plays short MIDI sequences through the complete processor and judges the rendered audio by its
 * peak or RMS level, its pitch from zero crossings, or its sample-by-sample difference from a
 * second render. The fixture supplies a freshly prepared processor to each of its tests; a test
 * that compares patches, rates or block sizes builds further processors so that no held note or
 * parameter leaks from one render into the other. Parameters are set before the render they
 * affect, and successive renders on one processor continue the same performance. Measuring windows
 * usually start 4800 samples (100 ms) in, after the attack has settled.
 */
#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorRender.h"
#include "tests/support/SignalAnalysis.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace zelvane::test;

namespace
{
// Used both to prepare processors and to turn zero crossings into hertz. The sample positions in
// the tests are written for this value, so changing it alone would shift their times: 4800 samples
// are 100 ms only at 48 kHz.
constexpr double rate = 48000.0;

// The cast selects the 0..127 overload of noteOn; the other one takes a float velocity from 0 to
// 1, and a plain int would be ambiguous between them.
juce::MidiMessage on (int note, int velocity = 127) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }
juce::MidiMessage wheel (int value) { return juce::MidiMessage::controllerEvent (1, 1, value); }

// Takes a fractional note so that bent pitches can be expressed too; 57 gives 220 Hz and 81 gives
// 880 Hz.
double noteHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

/** A processor prepared at 48 kHz with 512-sample blocks (stereo unless asked otherwise). */
class EngineSound : public ::testing::Test
{
protected:
    // googletest builds a new fixture for every test, so parameters set in one test never reach
    // the next.
    void SetUp() override { prepareProcessor (processor, rate, 512); }

    // Values are in the parameter's own units, such as seconds, decibels or a choice index, not
    // normalised to 0..1.
    void set (const juce::String& id, float plainValue) { setParameter (processor, id, plainValue); }

    // Event positions count from the start of this call, not from the processor's first sample. A
    // key left down by an earlier call is still held in the next one.
    juce::AudioBuffer<float> render (const std::vector<TimedMidi>& events, int numSamples, int blockSize = 512,
                                     int channels = 2)
    {
        return renderProcessor (processor, events, numSamples, blockSize, channels);
    }

    ZelvaneAudioProcessor processor;
};
} // namespace

TEST_F (EngineSound, ExactSilenceWithoutANoteAndAfterTheRelease)
{
    const auto idle = render ({}, 4800);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (peakLevel (idle.getReadPointer (ch), 0, 4800), 0.0f);

    // Default amp release is 0.2 s: after half a second past the note off nothing is left.
    const auto played = render ({ { 0, on (69) }, { 4800, off (69) } }, 48000);
    // Without this check a voice that never sounded would pass the silence test below.
    EXPECT_GT (peakLevel (played.getReadPointer (0), 0, 4800), 0.3f);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (peakLevel (played.getReadPointer (ch), 4800 + 24000, 48000), 0.0f);
}

TEST_F (EngineSound, DefaultPatchPlaysA440AtMinusSixDecibelsInMono)
{
    const auto out = render ({ { 0, on (69) } }, 24000);
    const auto* left = out.getReadPointer (0);
    const auto* right = out.getReadPointer (1);

    // The tolerance of 0.05 Hz is about 0.2 cents at this pitch.
    EXPECT_NEAR (zeroCrossingFrequency (left, 4800, 24000, rate), 440.0, 0.05);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (peakLevel (left, 4800, 24000)), -6.0f, 0.5f);

    // The channels must match bit for bit. ASSERT stops at the first mismatch, so a failure prints
    // one index instead of thousands.
    for (int i = 0; i < 24000; ++i)
        ASSERT_EQ (left[i], right[i]) << i;
}

TEST_F (EngineSound, OctaveAndPitchBendMoveThePitch)
{
    // Octave index 2 leaves the played note 69 where it is, and each index away from it moves the
    // note by 12: index 0 expects 45, index 4 expects 93. The bend range is two semitones, with
    // 8192 as centre: 0 gives 67, while the top value 16383 falls just short of 71 because (16383
    // - 8192) / 8192 * 2 = 8191 / 4096.
    struct Case { float octave; int bend; double expectedNote; };
    for (const auto& c : { Case { 0.0f, 8192, 45.0 }, Case { 1.0f, 8192, 57.0 }, Case { 3.0f, 8192, 81.0 },
                           Case { 4.0f, 8192, 93.0 }, Case { 2.0f, 0, 67.0 }, Case { 2.0f, 16383, 69.0 + 8191.0 / 4096.0 } })
    {
        ZelvaneAudioProcessor fresh;
        prepareProcessor (fresh, rate, 512);
        setParameter (fresh, "octave", c.octave);
        // The wheel event comes before the note at the same sample, so the note starts already
        // bent.
        const auto out = renderProcessor (fresh, { { 0, juce::MidiMessage::pitchWheel (1, c.bend) }, { 0, on (69) } }, 24000);
        // A relative tolerance means the same musical error, about 0.35 cents, at 110 Hz and at
        // 1760 Hz.
        EXPECT_NEAR (zeroCrossingFrequency (out.getReadPointer (0), 4800, 24000, rate), noteHz (c.expectedNote),
                     noteHz (c.expectedNote) * 2.0e-4)
            << "octave " << c.octave << " bend " << c.bend;
    }
}

TEST_F (EngineSound, GlideApproachesTheNewNoteWithItsTimeConstant)
{
    // 0.1 s is the time constant, 4800 samples, not the time to arrive: the pitch closes 63 % of
    // the remaining distance in each such span.
    set ("glideTime", 0.1f);
    const int change = 9600;
    const auto out = render ({ { 0, on (57) }, { change, on (69) } }, change + 48000);
    const auto* left = out.getReadPointer (0);

    // No glide into the first note.
    EXPECT_NEAR (zeroCrossingFrequency (left, 2400, change, rate), 220.0, 0.5);

    // One time constant after the change: 1 - 1/e of the way (12 semitones x 0.632).
    const int window = 960;
    // The pitch is still moving, so it is averaged over 20 ms centred on the time constant. At the
    // expected 341 Hz that window holds nearly seven cycles.
    const auto atTau = zeroCrossingFrequency (left, change + 4800 - window / 2, change + 4800 + window / 2, rate);
    // Compared in semitones above the old note, because the glide is exponential in pitch rather
    // than in hertz: 12 x 0.632 is about 7.6.
    EXPECT_NEAR (12.0 * std::log2 (atTau / 220.0), 12.0 * (1.0 - std::exp (-1.0)), 0.35);

    // Settled after a second.
    EXPECT_NEAR (zeroCrossingFrequency (left, change + 38400, change + 48000, rate), 440.0, 0.5);
}

TEST_F (EngineSound, LegatoKeepsTheEnvelopeRetriggerRestartsIt)
{
    // A short decay to a sustain of 0.1 makes the two behaviours easy to tell apart: a continued
    // envelope stays at the sustain level, a restarted one climbs back towards a peak ten times
    // higher.
    auto secondNoteLevel = [this] (bool legato)
    {
        ZelvaneAudioProcessor fresh;
        prepareProcessor (fresh, rate, 512);
        setParameter (fresh, "ampDecay", 0.02f);
        setParameter (fresh, "ampSustain", 0.1f);
        setParameter (fresh, "legato", legato ? 1.0f : 0.0f);
        const auto out = renderProcessor (fresh, { { 0, on (57) }, { 9600, on (64) } }, 9600 + 2400);
        const auto* left = out.getReadPointer (0);
        // The first level is the settled sustain of note 57; the second covers 5 to 15 ms after
        // the second key, while a restarted envelope is still well above its sustain.
        return std::pair { rmsLevel (left, 4800, 9600), rmsLevel (left, 9600 + 240, 9600 + 720) };
    };

    const auto [sustainLegato, afterLegato] = secondNoteLevel (true);
    const auto [sustainRetrig, afterRetrig] = secondNoteLevel (false);
    // The switch must not affect the first note. This also gives both ratios below the same base.
    ASSERT_NEAR (sustainLegato, sustainRetrig, 1.0e-4f);

    EXPECT_NEAR (afterLegato / sustainLegato, 1.0f, 0.15f);
    EXPECT_GT (afterRetrig / sustainRetrig, 4.0f);
}

TEST_F (EngineSound, NoteFromSilenceFadesInOverThreeMilliseconds)
{
    // The attack is shorter than the 3 ms fade, so the fade is what limits the onset.
    set ("ampAttack", 0.001f);
    // Sample 100 lies inside the first 512-sample block, so the fade has to start at the event and
    // not at the block edge.
    const auto out = render ({ { 100, on (69) } }, 4800);
    const auto* left = out.getReadPointer (0);
    const auto steady = peakLevel (left, 2400, 4800);
    const int fade = 144; // 3 ms at 48 kHz

    EXPECT_EQ (left[100], 0.0f);
    // The first third of the fade stays below smoothstep(1/3) of the level, the rest reaches it.
    EXPECT_LT (peakLevel (left, 100, 100 + fade / 3), 0.3f * steady);
    // Two fade lengths are 288 samples, more than two cycles of 440 Hz, so the window is certain
    // to contain a crest.
    EXPECT_GT (peakLevel (left, 100 + fade, 100 + 3 * fade), 0.9f * steady);

    // A note while the voice sounds does not fade again.
    const auto held = render ({ { 0, on (69) }, { 2400, on (69) } }, 4800);
    // A restarted fade would hold these 48 samples below 0.3 of the level, as in the check above.
    EXPECT_GT (peakLevel (held.getReadPointer (0), 2400, 2400 + fade / 3), 0.5f * steady);
}

TEST_F (EngineSound, BlockSizesDoNotChangeTheSound)
{
    set ("glideTime", 0.03f);
    set ("osc1DcwDepth", 0.6f);
    // Positions 10, 3001 and 9000 fall inside a block at sizes 7, 64, 512 and 4096, so events must
    // be applied at their exact sample. Releasing 62 while 50 is held also makes the voice glide
    // back.
    const std::vector<TimedMidi> events { { 10, on (50) }, { 3001, on (62) }, { 7777, wheel (100) }, { 9000, off (62) } };
    const auto expected = render (events, 16000);

    for (int blockSize : { 1, 7, 64, 4096 })
    {
        ZelvaneAudioProcessor fresh;
        // Here the processor is prepared for the very block size it gets; the allocation test
        // covers blocks that differ from the prepared size.
        prepareProcessor (fresh, rate, blockSize);
        setParameter (fresh, "glideTime", 0.03f);
        setParameter (fresh, "osc1DcwDepth", 0.6f);
        const auto got = renderProcessor (fresh, events, 16000, blockSize);
        float diff = 0.0f;
        for (int i = 0; i < 16000; ++i)
            diff = std::max (diff, std::abs (got.getSample (0, i) - expected.getSample (0, i)));
        EXPECT_LT (diff, 1.0e-5f) << "block size " << blockSize;
    }
}

TEST_F (EngineSound, MonoBusGetsTheFoldedStereoVoice)
{
    // Applied to both processors so that they differ only in channel count. Stereo mode 0 detunes
    // oscillator 2 in opposite directions on the two sides, which gives the fold something to
    // combine.
    auto configure = [] (ZelvaneAudioProcessor& p)
    {
        setParameter (p, "stereoMode", 0.0f);
        setParameter (p, "osc2Level", 0.0f);
        setParameter (p, "osc2Detune", 30.0f);
    };

    configure (processor);
    const auto stereo = render ({ { 0, on (60) } }, 9600);

    ZelvaneAudioProcessor mono;
    prepareProcessor (mono, rate, 512, 1);
    configure (mono);
    const auto folded = renderProcessor (mono, { { 0, on (60) } }, 9600, 512, 1);

    // Two silent renders would agree as well, so the stereo one must contain a signal first.
    ASSERT_GT (largestStep (stereo.getReadPointer (0), 0, 9600), 0.0f);
    float diff = 0.0f, sideLevel = 0.0f;
    for (int i = 0; i < 9600; ++i)
    {
        const auto l = stereo.getSample (0, i), r = stereo.getSample (1, i);
        // The fold is (l + r) / sqrt(2), not an average: two equal sides of 0.5 become 0.707 in
        // mono, 3 dB above either side.
        diff = std::max (diff, std::abs (folded.getSample (0, i) - (l + r) * 0.7071068f));
        sideLevel = std::max (sideLevel, std::abs (l - r));
    }
    EXPECT_GT (sideLevel, 0.05f); // the stereo voice really differs between the sides
    EXPECT_LT (diff, 1.0e-5f);
}

TEST_F (EngineSound, VelocityToAmpAndTheExpCurve)
{
    // Slot 1 already routes velocity to the amplitude by default, so only its amount and curve are
    // set. The gain follows 1 - amount + amount * velocity, with the velocity squared first for
    // curve 1.
    auto level = [] (int velocity, float amount, int curve)
    {
        ZelvaneAudioProcessor p;
        prepareProcessor (p, rate, 512);
        setParameter (p, "mod1Amount", amount);
        setParameter (p, "matrix1Curve", (float) curve);
        const auto out = renderProcessor (p, { { 0, on (69, velocity) } }, 9600);
        return peakLevel (out.getReadPointer (0), 4800, 9600);
    };

    const auto v = 64.0f / 127.0f;
    // At velocity 127 the modulator is 1 and the gain is 1 for any amount or curve, so this one
    // reference serves all three ratios: about 0.752, 0.504 and 0.254.
    const auto full = level (127, 0.5f, 0);
    EXPECT_NEAR (level (64, 0.5f, 0) / full, 0.5f + 0.5f * v, 0.01f); // the default slot: half depth
    EXPECT_NEAR (level (64, 1.0f, 0) / full, v, 0.01f);
    EXPECT_NEAR (level (64, 1.0f, 1) / full, v * v, 0.01f);
}

TEST_F (EngineSound, ModWheelToCutoffAndToPitch)
{
    // Wheel to cutoff: the ladder, closed far below the note, opens by four octaves.
    set ("filterCutoff", 40.0f);
    // Source 3 is the mod wheel and destination 1 the cutoff. At full amount the cutoff rises from
    // 40 Hz by four octaves to 640 Hz, above the 220 Hz note.
    set ("mod2Source", 3.0f);
    set ("mod2Dest", 1.0f);
    set ("mod2Amount", 1.0f);
    const auto closed = render ({ { 0, on (57) } }, 9600);
    const auto open = render ({ { 0, wheel (127) }, { 0, on (57) } }, 9600);
    EXPECT_GT (rmsLevel (open.getReadPointer (0), 4800, 9600), 10.0f * rmsLevel (closed.getReadPointer (0), 4800, 9600));
    // The array counts from zero, so index 1 is slot 2. It still holds the value from the last
    // render, with the wheel at 127.
    EXPECT_GT (processor.engine.modSlotOutputs[1].load(), 0.99f);

    // Wheel to pitch at a quarter: twelve semitones up for every oscillator.
    ZelvaneAudioProcessor p;
    prepareProcessor (p, rate, 512);
    setParameter (p, "mod2Source", 3.0f);
    setParameter (p, "mod2Dest", 7.0f);
    // Full depth on pitch is 48 semitones, so a quarter gives 12 and note 69 sounds at 880 Hz.
    setParameter (p, "mod2Amount", 0.25f);
    const auto up = renderProcessor (p, { { 0, wheel (127) }, { 0, on (69) } }, 14400);
    EXPECT_NEAR (zeroCrossingFrequency (up.getReadPointer (0), 4800, 14400, rate), 880.0, 0.2);
}

TEST_F (EngineSound, WideStereoDetunesOscillatorTwoInOppositeDirections)
{
    set ("stereoMode", 0.0f);
    // At -60 dB oscillator 1 has a thousandth of full amplitude, so the zero crossings follow
    // oscillator 2.
    set ("osc1Level", -60.0f);
    set ("osc2Level", 0.0f);
    set ("osc2Detune", 10.0f);
    const auto out = render ({ { 0, on (69) } }, 48000);
    // This is a frequency ratio, about 1.0058, which puts the left side near 442.5 Hz and the
    // right near 437.5 Hz.
    const auto cents = std::pow (2.0, 10.0 / 1200.0);
    EXPECT_NEAR (zeroCrossingFrequency (out.getReadPointer (0), 4800, 48000, rate), 440.0 * cents, 0.1);
    EXPECT_NEAR (zeroCrossingFrequency (out.getReadPointer (1), 4800, 48000, rate), 440.0 / cents, 0.1);
}

TEST_F (EngineSound, LfoSlotWithoutDepthPublishesNothing)
{
    // Source 5 is the LFO, whose own depth stays at its default here. The slot's full amount
    // therefore has nothing to scale.
    set ("mod2Source", 5.0f);
    set ("mod2Dest", 1.0f);
    set ("mod2Amount", 1.0f);
    render ({ { 0, on (69, 100) } }, 4800);
    EXPECT_EQ (processor.engine.modSlotOutputs[1].load(), 0.0f);
    // Slot 1 publishes velocity times its default amount: 0.5 x 100 / 127, about 0.394.
    EXPECT_NEAR (processor.engine.modSlotOutputs[0].load(), 0.5f * 100.0f / 127.0f, 1.0e-6f);
    EXPECT_EQ (processor.engine.modSlotOutputs[2].load(), 0.0f);
}

TEST_F (EngineSound, LatencyIsTheSameWholeNumberAtEveryRate)
{
    const auto latency = processor.getLatencySamples();
    // The host delays other tracks by the processor's figure, so it has to equal the delay the
    // engine really adds.
    EXPECT_EQ (latency, processor.engine.getLatencySamples());
    EXPECT_GE (latency, 1);
    EXPECT_LE (latency, 8);

    // The half-band stage's delay is a fixed number of samples of its own rate, so the host-rate
    // figure is the same at every sample rate.
    for (double otherRate : { 44100.0, 96000.0, 192000.0 })
    {
        ZelvaneAudioProcessor p;
        prepareProcessor (p, otherRate, 256);
        EXPECT_EQ (p.getLatencySamples(), latency) << otherRate;
    }
}

TEST (EngineAllocation, FullVoiceDoesNotAllocateOnTheAudioThread)
{
    // Odd and oversized host blocks too: the engine then renders in chunks of the prepared size.
    for (const int blockSize : { 512, 1, 7, 4096 })
    {
        ZelvaneAudioProcessor processor;
        // The prepared size stays at 512 whatever size is rendered, so 4096 exceeds what the
        // engine was told to expect.
        prepareProcessor (processor, rate, 512);

        // Everything at once: four slots, LFO, drift, ring, wide, diode filter, fold drive, noise, sync.
        for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                 { "mode", 1 }, { "stereoMode", 0 }, { "oscDrift", 0.8f }, { "osc2Level", 0 }, { "syncOsc2", 1 },
                 { "filterModel", 1 }, { "filterReso", 0.9f }, { "driveMode", 2 }, { "drive", 18 }, { "noiseLevel", -20 },
                 { "noiseRouting", 0.5f }, { "subLevel", -6 }, { "lfo1Depth", 1 }, { "mod2Source", 5 }, { "mod2Dest", 1 },
                 { "mod2Amount", 0.5f }, { "mod3Source", 3 }, { "mod3Dest", 7 }, { "mod3Amount", 0.1f }, { "mod4Source", 6 },
                 { "mod4Dest", 4 }, { "mod4Amount", 0.7f } })
            setParameter (processor, id, value);

        const int numBlocks = 32768 / blockSize;
        // Turns a fraction of the render into a block index, which keeps the events in the same
        // order at every size. With 4096-sample blocks there are only 8, and 0.45 lands in block
        // 3.
        auto at = [&] (double fraction) { return (size_t) (fraction * numBlocks); };
        // All MIDI is queued before counting starts, because adding events to a buffer can
        // allocate.
        std::vector<juce::MidiBuffer> midi ((size_t) numBlocks);
        midi[0].addEvent (on (48), 0);
        midi[at (0.15)].addEvent (on (55), 0);
        midi[at (0.3)].addEvent (wheel (90), 0);
        midi[at (0.33)].addEvent (juce::MidiMessage::pitchWheel (1, 12000), 0);
        midi[at (0.45)].addEvent (off (55), 0);
        midi[at (0.6)].addEvent (off (48), 0);
        midi[at (0.7)].addEvent (on (60), 0);
        juce::AudioBuffer<float> block (2, blockSize);
        // The atomics are looked up in advance so that the counted loop changes a parameter with a
        // plain store, without the test itself allocating.
        auto* drivePosition = processor.apvts.getRawParameterValue ("drivePosition");
        auto* filterModel = processor.apvts.getRawParameterValue ("filterModel");

        long allocations = 0;
        {
            ScopedAllocationCounter counter;
            for (size_t b = 0; b < (size_t) numBlocks; ++b)
            {
                if (b == at (0.2))
                    drivePosition->store (1.0f); // crossfades run too
                if (b == at (0.4))
                    filterModel->store (3.0f);
                block.clear();
                processor.processBlock (block, midi[b]);
            }
            // Read while the counter is alive and before the expectations, whose own allocations
            // must not be counted.
            allocations = counter.getCount();
        }
        EXPECT_EQ (allocations, 0) << "block size " << blockSize;
        EXPECT_TRUE (allFinite (block)) << "block size " << blockSize;
    }
}

TEST (EngineSwitches, SyncWaitsForTheNextNoteAndADisabledDriveTakesItsGainWithIt)
{
    // Renders 4800 samples of a held note, optionally changes one parameter, then renders 9600
    // more and joins both parts. The optional second key falls at 2400 of the second part, which
    // is sample 7200 of the result.
    auto renderWith = [] (std::initializer_list<std::pair<const char*, float>> patch, const char* midId, float midValue,
                          bool secondNote)
    {
        ZelvaneAudioProcessor p;
        prepareProcessor (p, rate, 512);
        for (const auto& [id, value] : patch)
            setParameter (p, id, value);
        const auto first = renderProcessor (p, { { 0, on (57) } }, 4800);
        if (midId != nullptr)
            setParameter (p, midId, midValue);
        std::vector<TimedMidi> later;
        if (secondNote)
            later.push_back ({ 2400, on (57) });
        return concatenate (first, renderProcessor (p, later, 9600));
    };

    auto largestDifference = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int to)
    {
        float diff = 0.0f;
        for (int i = from; i < to; ++i)
            diff = std::max (diff, std::abs (a.getSample (0, i) - b.getSample (0, i)));
        return diff;
    };

    // Oscillator 2 20 Hz above oscillator 1: hard sync would reshape it at every cycle of oscillator 1.
    const std::initializer_list<std::pair<const char*, float>> detuned { { "osc2Level", 0.0f }, { "detuneMode", 1.0f },
                                                                          { "osc2DetuneHz", 20.0f } };
    const auto plain = renderWith (detuned, nullptr, 0.0f, true);
    const auto switched = renderWith (detuned, "syncOsc2", 1.0f, true);
    // The switch is thrown at 4800 but must leave every sample up to the new key at 7200
    // untouched, hence the exact zero.
    EXPECT_EQ (largestDifference (plain, switched, 0, 4800 + 2400), 0.0f);
    EXPECT_GT (largestDifference (plain, switched, 4800 + 2400, 4800 + 9600), 0.05f);

    // Drive switched off: neither the drive nor its make-up gain reach the sound.
    const auto reference = renderWith ({}, nullptr, 0.0f, false);
    // Every drive setting is far from neutral, so any part of the stage still acting would show
    // against the default patch.
    const auto bypassed = renderWith ({ { "driveEnabled", 0.0f }, { "drive", 24.0f }, { "driveGain", 24.0f },
                                        { "driveAutoMakeup", 1.0f }, { "driveMode", 2.0f } },
                                      nullptr, 0.0f, false);
    EXPECT_LT (largestDifference (reference, bypassed, 0, 14400), 1.0e-6f);
}
