/*
 * Checks the modulation matrix from slot settings and source values through to per-destination
 * sums, the amp factor and each slot's published output. The small cases go through one helper
 * that fills the slots and sources and returns what the evaluation left behind. The last test
 * compares the shortened per-chunk evaluations with the full matrix on random slots, where the
 * order of calls matters because accumulators and outputs carry over between samples.
 */
#include "dsp/ModMatrix.h"
#include <gtest/gtest.h>

using namespace zelvane::dsp;

namespace
{
struct MatrixRun
{
    ModAccumulators acc;
    float outputs[4] {};
};

// Takes at most four slots, the size of the local array. Slots left out keep their default values
// and are still evaluated, and sources left out read 0.
MatrixRun run (std::initializer_list<ModSlot> slotList, std::initializer_list<std::pair<ModSource, float>> values)
{
    ModSlot slots[4];
    int i = 0;
    for (const auto& s : slotList)
        slots[i++] = s;

    float sources[numModSources] {};
    for (const auto& [source, value] : values)
        sources[source] = value;

    MatrixRun result;
    evaluateModMatrix (slots, sources, result.acc, result.outputs);
    return result;
}
} // namespace

TEST (ModMatrix, SlotsOnOneDestinationAddUp)
{
    const auto r = run ({ { sourceModWheel, destCutoff, 0.5f, 0 }, { sourceModWheel, destCutoff, 0.5f, 0 } },
                        { { sourceModWheel, 1.0f } });
    // The amounts add before scaling is seen: (0.5 + 0.5) x 48 = 48, while each slot publishes its
    // own unscaled 0.5.
    EXPECT_FLOAT_EQ (r.acc[destCutoff], 48.0f);
    EXPECT_FLOAT_EQ (r.outputs[0], 0.5f);
    EXPECT_FLOAT_EQ (r.outputs[1], 0.5f);
    EXPECT_FLOAT_EQ (r.acc.ampFactor, 1.0f);
}

TEST (ModMatrix, AmpDestinationScalesTowardsTheSource)
{
    struct Case { float amount, velocity, expected; };
    // A positive amount a gives 1 - a (1 - v), so 0.5 at velocity 0 gives 0.5. A negative one
    // gives 1 - |a| v, so -1 at velocity 0.25 gives 0.75.
    for (const auto& c : { Case { 1.0f, 0.5f, 0.5f }, Case { -1.0f, 0.25f, 0.75f }, Case { 0.5f, 0.0f, 0.5f } })
    {
        const auto r = run ({ { sourceVelocity, destAmp, c.amount, 0 } }, { { sourceVelocity, c.velocity } });
        EXPECT_FLOAT_EQ (r.acc.ampFactor, c.expected) << "amount " << c.amount << " velocity " << c.velocity;
    }

    // Two amp slots multiply.
    const auto both = run ({ { sourceVelocity, destAmp, 1.0f, 0 }, { sourceModWheel, destAmp, 1.0f, 0 } },
                           { { sourceVelocity, 0.5f }, { sourceModWheel, 0.5f } });
    EXPECT_FLOAT_EQ (both.acc.ampFactor, 0.25f);
}

TEST (ModMatrix, ExpCurveKeepsTheSign)
{
    // Curve 1 squares the magnitude and puts the sign back; a plain square would turn -0.5 into
    // +0.25. Curve 0 is linear.
    EXPECT_FLOAT_EQ (shapeModSource (-0.5f, 1), -0.25f);
    EXPECT_FLOAT_EQ (shapeModSource (0.5f, 1), 0.25f);
    EXPECT_FLOAT_EQ (shapeModSource (-0.5f, 0), -0.5f);

    const auto r = run ({ { sourceLfo1, destPitch, 1.0f, 1 } }, { { sourceLfo1, -0.5f } });
    EXPECT_FLOAT_EQ (r.outputs[0], -0.25f);
    // The curve acts before the destination's scale: -0.25 x 48 = -12.
    EXPECT_FLOAT_EQ (r.acc[destPitch], -12.0f);
}

TEST (ModMatrix, InactiveAndOutOfRangeSlots)
{
    // Zero amount, source off or destination off: inactive, publishes 0, touches nothing.
    const auto off = run ({ { sourceModWheel, destCutoff, 0.0f, 0 }, { sourceOff, destCutoff, 1.0f, 0 },
                            { sourceModWheel, destOff, 1.0f, 0 } },
                          { { sourceModWheel, 1.0f } });
    // The loop also covers the fourth slot, which was never filled in, so a default slot must
    // publish 0 too.
    for (float o : off.outputs)
        EXPECT_EQ (o, 0.0f);
    EXPECT_EQ (off.acc[destCutoff], 0.0f);

    // A source beyond the list reads 0; a destination beyond it still publishes its output.
    const auto odd = run ({ { 42, destCutoff, 1.0f, 0 }, { sourceModWheel, 99, 0.5f, 0 } }, { { sourceModWheel, 1.0f } });
    EXPECT_EQ (odd.outputs[0], 0.0f);
    EXPECT_FLOAT_EQ (odd.outputs[1], 0.5f);
    // Every sum is checked, since destination 99 must not land in some other entry.
    for (int d = 0; d < numModDestinations; ++d)
        EXPECT_EQ (odd.acc.sum[d], 0.0f) << d;
    EXPECT_EQ (odd.acc.ampFactor, 1.0f);
}

TEST (ModMatrix, DestinationScales)
{
    struct Case { ModDestination destination; float expected; };
    for (const auto& c : { Case { destDrive, 24.0f }, Case { destSubLevel, 60.0f }, Case { destOsc2Detune, 100.0f },
                           Case { destOsc2DetuneHz, 20.0f }, Case { destOsc2Phase, 180.0f }, Case { destLfo1Rate, 20.0f },
                           Case { destOutput, 24.0f }, Case { destOsc1PulseWidth, 0.45f }, Case { destResonance, 1.0f } })
    {
        // With source and amount both at 1, the sum is the destination's full scale itself.
        const auto r = run ({ { sourceModWheel, c.destination, 1.0f, 0 } }, { { sourceModWheel, 1.0f } });
        EXPECT_FLOAT_EQ (r.acc[c.destination], c.expected) << c.destination;
    }
}

TEST (ModMatrix, GainOffsets)
{
    // Compared exactly: a zero offset must return the gain unchanged, without rounding.
    EXPECT_EQ (applyGainOffset (0.3f, 0.0f), 0.3f);
    // At -90 dB the result is true silence, not the 0.3 x 10^-4.5 (about 9.5e-6) the formula would
    // give.
    EXPECT_EQ (applyGainOffset (0.3f, -90.0f), 0.0f);
    EXPECT_EQ (applyGainOffset (0.3f, -120.0f), 0.0f);
    EXPECT_NEAR (applyGainOffset (0.5f, 6.0206f), 1.0f, 1.0e-4f);
    EXPECT_NEAR (applyGainOffset (1.0f, -20.0f), 0.1f, 1.0e-6f);

    EXPECT_EQ (decibelsToGainWithFloor (-90.0f, -90.0f), 0.0f);
    // The floor is the second argument, so -100 dB above a floor of -110 still gives a small gain.
    EXPECT_GT (decibelsToGainWithFloor (-100.0f, -110.0f), 0.0f);
    EXPECT_NEAR (decibelsToGainWithFloor (-6.0f, -90.0f), 0.501187f, 1.0e-5f);
}

TEST (ModMatrix, ActiveAndMovingSlotEvaluationsMatchTheFullMatrix)
{
    // Random slot sets (some off, some out of range, repeated destinations, both curves) and
    // random source values: the per-chunk active-slot form gives the full matrix's bits. Within
    // a "chunk" only the moving sources (LFO, DCW envelopes) change after the first sample; when
    // the moving and still slots share no destination, working out the moving slots alone gives
    // the full matrix's bits too.
    std::uint64_t rng = 0x1234;
    // The fixed seed makes each run draw the same trials. Results lie in 0..range - 1.
    auto next = [&rng] (int range) { rng = lcg48 (rng); return (int) ((rng >> 16) % (std::uint64_t) range); };
    auto nextFloat = [&next] { return (float) next (20001) / 10000.0f - 1.0f; };
    int splitChunks = 0;

    for (int trial = 0; trial < 600; ++trial)
    {
        ModSlot slots[numModSlots];
        for (auto& slot : slots)
        {
            // Gives -1 up to numModSources, so one value on either side of the valid indices also
            // turns up.
            slot.source = next (numModSources + 2) - 1;
            slot.destination = next (numModDestinations + 2) - 1;
            slot.amount = next (5) == 0 ? 0.0f : nextFloat();
            slot.curve = next (2);
        }

        ActiveModSlots active;
        active.find (slots);
        // Both accumulators live across the chunk's three samples, unlike the full matrix's, which
        // starts afresh each time.
        ModAccumulators chunkAcc, movingAcc;
        chunkAcc.clear();
        movingAcc.clear();
        float chunkOutputs[numModSlots] {}, movingOutputs[numModSlots] {};
        const bool split = active.movingApart && active.movingCount > 0 && active.movingCount < active.count;
        splitChunks += split ? 1 : 0;

        float values[numModSources] {};
        for (int sample = 0; sample < 3; ++sample)
        {
            for (int source = 0; source < numModSources; ++source)
                if (sample == 0 || modSourceMovesWithinChunk (source))
                    values[source] = nextFloat();

            ModAccumulators full;
            float fullOutputs[numModSlots] {};
            evaluateModMatrix (slots, values, full, fullOutputs);
            evaluateActiveModSlots (slots, active, values, chunkAcc, chunkOutputs);
            // The first sample must run all active slots, because the moving-only form relies on
            // the still slots' sums and outputs already being there. If moving and still slots
            // share a destination, its sum has to be rebuilt from both every time.
            if (sample == 0 || ! active.movingApart)
                evaluateActiveModSlots (slots, active, values, movingAcc, movingOutputs);
            else
                evaluateMovingModSlots (slots, active, values, movingAcc, movingOutputs);

            for (const auto* acc : { &chunkAcc, &movingAcc })
            {
                ASSERT_TRUE (exactlyEqual (full.ampFactor, acc->ampFactor)) << "trial " << trial;
                for (int d = 0; d < numModDestinations; ++d)
                    ASSERT_TRUE (exactlyEqual (full[(ModDestination) d], (*acc)[(ModDestination) d])) << "trial " << trial << " destination " << d;
            }
            for (int s = 0; s < numModSlots; ++s)
            {
                // Inactive slots match through the zeros the output arrays start with, as the full
                // matrix publishes 0 for them.
                ASSERT_TRUE (exactlyEqual (fullOutputs[s], chunkOutputs[s])) << "trial " << trial << " slot " << s;
                ASSERT_TRUE (exactlyEqual (fullOutputs[s], movingOutputs[s])) << "trial " << trial << " slot " << s;
            }
        }
    }

    // The draw must reach the moving-alone form with still slots beside it.
    EXPECT_GT (splitChunks, 30);
}
