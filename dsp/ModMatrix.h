#pragma once

#include "dsp/DspHelpers.h"
#include "dsp/ModulationTypes.h"
#include <cmath>
#include <cstdint>

namespace zelvane::dsp
{
/** Per-destination scale of one slot's contribution (amount x shaped source x scale), in the
    destination's own unit: semitones, dB, cents, Hz, degrees or plain 0..1 offsets. The amp
    destination is a factor of its own (ampModulationFactor) and has no scale. */
inline constexpr float modDestinationScales[numModDestinations] = {
    0.0f,   // off
    48.0f,  // cutoff, semitones
    24.0f,  // drive, dB
    0.0f,   // amp, see ampModulationFactor
    1.0f,   // osc1 dcw
    1.0f,   // osc2 dcw
    60.0f,  // sub level, dB
    48.0f,  // pitch, semitones
    60.0f,  // osc1 level, dB
    60.0f,  // osc2 level, dB
    100.0f, // osc2 detune, cents
    20.0f,  // osc2 detune hz, Hz
    180.0f, // osc2 phase, degrees
    1.0f,   // sub dcw
    1.0f,   // resonance
    48.0f,  // filter env, semitones
    1.0f,   // drift
    20.0f,  // lfo1 rate, Hz
    1.0f,   // lfo1 depth
    24.0f,  // output, dB
    60.0f,  // noise level, dB
    0.45f,  // osc1 pw
    0.45f   // osc2 pw
};

/** The sum of every active slot per destination for one host sample. ampFactor starts at 1 and
    is multiplied; every other entry starts at 0 and is added to. */
struct ModAccumulators
{
    float sum[numModDestinations] {};
    float ampFactor = 1.0f;

    void clear() noexcept
    {
        for (auto& s : sum)
            s = 0.0f;
        ampFactor = 1.0f;
    }

    float operator[] (ModDestination d) const noexcept { return sum[d]; }
};

/** The slot curve: 0 "lin" passes v, 1 "exp" gives sign(v) x v squared. */
inline float shapeModSource (float v, int curve) noexcept
{
    return curve == 1 ? v * std::abs (v) : v;
}

/** The factor one "amp" slot multiplies into the amplitude: a positive amount fades towards v,
    a negative one towards 1 - v. */
inline float ampModulationFactor (float amount, float v) noexcept
{
    const auto depth = std::abs (amount);
    return (1.0f - depth) + depth * (amount >= 0.0f ? v : 1.0f - v);
}

/** dB to linear gain, 0 at or below floorDb. */
inline float decibelsToGainWithFloor (float decibels, float floorDb) noexcept
{
    return decibels <= floorDb ? 0.0f : std::pow (10.0f, decibels * 0.05f);
}

/** A modulation offset in dB on a linear gain: 0 dB leaves the gain untouched, -90 dB or less
    silences it. */
inline float applyGainOffset (float gain, float offsetDb) noexcept
{
    if (exactlyEqual (offsetDb, 0.0f))
        return gain;
    if (offsetDb <= -90.0f)
        return 0.0f;
    return gain * std::pow (10.0f, offsetDb * 0.05f);
}

/** True when the slot contributes: source, destination and amount all non-zero. */
inline bool isModSlotActive (const ModSlot& slot) noexcept
{
    return slot.source != sourceOff && slot.destination != destOff && ! exactlyEqual (slot.amount, 0.0f);
}

/** One live slot's share of a host sample for its source's raw value: adds it to the
    accumulators and returns the slot's output (amount times the shaped source). */
inline float accumulateModSlotValue (const ModSlot& slot, float raw, ModAccumulators& acc) noexcept
{
    const auto v = shapeModSource (raw, slot.curve);
    const auto output = slot.amount * v;

    if (slot.destination == destAmp)
        acc.ampFactor *= ampModulationFactor (slot.amount, v);
    else if (slot.destination > 0 && slot.destination < numModDestinations)
        acc.sum[slot.destination] += output * modDestinationScales[slot.destination];

    return output;
}

/** accumulateModSlotValue of the slot's source (0 for a source out of range). */
inline float accumulateModSlot (const ModSlot& slot, const float (&sourceValues)[numModSources],
                                ModAccumulators& acc) noexcept
{
    const auto raw = slot.source >= 0 && slot.source < numModSources ? sourceValues[slot.source] : 0.0f;
    return accumulateModSlotValue (slot, raw, acc);
}

/** One host sample of the four-slot matrix, slots in order 1 to 4. sourceValues holds the
    present value of every ModSource; slotOutputs receives amount x shaped source per slot (0 for
    an inactive slot). A source index out of range reads 0; a destination out of range does
    nothing but its slot output is still published. */
inline void evaluateModMatrix (const ModSlot (&slots)[numModSlots], const float (&sourceValues)[numModSources],
                               ModAccumulators& acc, float (&slotOutputs)[numModSlots]) noexcept
{
    acc.clear();

    for (int i = 0; i < numModSlots; ++i)
    {
        const auto& slot = slots[i];
        slotOutputs[i] = 0.0f;

        if (! isModSlotActive (slot))
            continue;

        slotOutputs[i] = accumulateModSlot (slot, sourceValues, acc);
    }
}
/** True for the sources whose value moves from one host sample to the next within a chunk
    even while every smoother is settled: the LFO and the two DCW envelopes. */
inline bool modSourceMovesWithinChunk (int source) noexcept
{
    return source == sourceLfo1 || source == sourceDcwEnvOsc1 || source == sourceDcwEnvOsc2;
}

static_assert (numModDestinations <= 32, "one bit per destination");

/** The slots of a chunk that contribute, in slot order, found once per chunk; and among them
    the slots whose source moves within a chunk. */
struct ActiveModSlots
{
    int index[numModSlots] {};
    int count = 0;
    bool readsSource[numModSources] {}; ///< some active slot reads this source
    int movingIndex[numModSlots] {};
    int movingCount = 0;
    int movingSums[numModSlots] {};     ///< the destinations (not the amp) the moving slots add to
    int movingSumCount = 0;
    bool movingAmp = false;             ///< a moving slot multiplies into the amp factor
    std::uint32_t movingDestinations = 0; ///< one bit per destination a moving slot feeds, the amp included
    /** No destination (the amp included) takes both a moving and a still slot, so the moving
        slots can be worked out again on their own (evaluateMovingModSlots). */
    bool movingApart = true;

    void find (const ModSlot (&slots)[numModSlots]) noexcept
    {
        count = movingCount = movingSumCount = 0;
        movingAmp = false;
        movingDestinations = 0;
        for (auto& reads : readsSource)
            reads = false;

        // Per destination: bit 0 a still slot writes it, bit 1 a moving one (0 is the amp).
        int writers[numModDestinations] {};
        for (int i = 0; i < numModSlots; ++i)
            if (isModSlotActive (slots[i]))
            {
                index[count++] = i;
                const auto source = slots[i].source;
                const auto moving = modSourceMovesWithinChunk (source);
                if (source >= 0 && source < numModSources)
                    readsSource[source] = true;
                if (moving)
                    movingIndex[movingCount++] = i;

                const auto destination = slots[i].destination;
                if (moving && destination > 0 && destination < numModDestinations)
                    movingDestinations |= 1u << destination;
                if (destination == destAmp)
                {
                    writers[0] |= moving ? 2 : 1;
                    movingAmp = movingAmp || moving;
                }
                else if (destination > 0 && destination < numModDestinations)
                {
                    if (moving && (writers[destination] & 2) == 0)
                        movingSums[movingSumCount++] = destination;
                    writers[destination] |= moving ? 2 : 1;
                }
            }

        movingApart = true;
        for (auto w : writers)
            movingApart = movingApart && w != 3;
    }
};

/** evaluateModMatrix for the active slots alone, with the same results. It relies on what a
    chunk keeps unchanged: every accumulator entry no active slot writes, and the output of
    every inactive slot, must be 0 already (clear both once when the chunk starts). */
inline void evaluateActiveModSlots (const ModSlot (&slots)[numModSlots], const ActiveModSlots& active,
                                    const float (&sourceValues)[numModSources], ModAccumulators& acc,
                                    float (&slotOutputs)[numModSlots]) noexcept
{
    acc.ampFactor = 1.0f;
    for (int k = 0; k < active.count; ++k)
    {
        const auto destination = slots[active.index[k]].destination;
        if (destination > 0 && destination < numModDestinations)
            acc.sum[destination] = 0.0f;
    }

    for (int k = 0; k < active.count; ++k)
    {
        const auto i = active.index[k];
        slotOutputs[i] = accumulateModSlot (slots[i], sourceValues, acc);
    }
}

/** evaluateActiveModSlots for the moving slots alone, for a later host sample of a chunk whose
    still sources hold their values: with movingApart, the still slots' sums, amp factor and
    outputs are those of the chunk's earlier evaluation, and only the moving slots' destinations
    are summed again, in slot order. */
inline void evaluateMovingModSlots (const ModSlot (&slots)[numModSlots], const ActiveModSlots& active,
                                    const float (&sourceValues)[numModSources], ModAccumulators& acc,
                                    float (&slotOutputs)[numModSlots]) noexcept
{
    if (active.movingAmp)
        acc.ampFactor = 1.0f;
    for (int k = 0; k < active.movingSumCount; ++k)
        acc.sum[active.movingSums[k]] = 0.0f;

    // A moving source is always in range.
    for (int k = 0; k < active.movingCount; ++k)
    {
        const auto i = active.movingIndex[k];
        slotOutputs[i] = accumulateModSlotValue (slots[i], sourceValues[slots[i].source], acc);
    }
}
} // namespace zelvane::dsp
