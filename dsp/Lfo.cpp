#include "dsp/Lfo.h"
#include "dsp/DspHelpers.h"
#include "dsp/FastMath.h"
#include "dsp/Float4.h"

#include <algorithm>
#include <cmath>

namespace zelvane::dsp
{
namespace
{
constexpr float minFreeRateHz = 0.001f;
constexpr float maxFreeRateHz = 200.0f;
constexpr float minSyncBeats = 1.0f / 32.0f;
constexpr float maxSyncBeats = 16.0f;

// A normalised rate reaches us through a float range conversion, so the default position
// (exactly half way, a tie between "1/6" and "1/8") may arrive a few ulps low. Positions this
// close to a half still count as the half and round up.
constexpr float tieTolerance = 1.0e-4f;
} // namespace

int syncDivisionIndex (float normalisedRate) noexcept
{
    const float n = normalisedRate >= 0.0f ? std::min (normalisedRate, 1.0f) : 0.0f; // NaN -> 0
    const auto last = static_cast<int> (lfoSyncDivisions.size()) - 1;
    // n is never negative here, so floor(v + 1/2) rounds halves away from zero.
    const int index = static_cast<int> (std::floor (static_cast<float> (last) * n + 0.5f + tieTolerance));
    return std::clamp (index, 0, last);
}

float syncDivisionBeats (float normalisedRate) noexcept
{
    return lfoSyncDivisions[(size_t) syncDivisionIndex (normalisedRate)].beats;
}

float sanitiseTempo (float bpm) noexcept
{
    return (std::isfinite (bpm) && bpm > 0.0f) ? bpm : fallbackTempoBpm;
}

float syncedLfoRateHz (float bpm, float beatsPerCycle) noexcept
{
    if (! (beatsPerCycle > 0.0f))
        return 0.0f;

    return sanitiseTempo (bpm) / 60.0f / beatsPerCycle;
}

float lfoShapeValue (int shape, float q, float heldValue) noexcept
{
    switch (shape)
    {
        case lfoSine:          return sin2Pi (q);
        case lfoTriangle:      return q < 0.5f ? 4.0f * q - 1.0f : 3.0f - 4.0f * q;
        case lfoSquare:        return q < 0.5f ? 1.0f : -1.0f;
        case lfoSampleAndHold: return heldValue;
        default:               return 0.0f;
    }
}

//==============================================================================
void Lfo::prepare (double newSampleRate, std::uint64_t seed) noexcept
{
    sampleRate = newSampleRate;
    inverseSampleRate = (newSampleRate > 0.0 && std::isfinite (newSampleRate))
                            ? static_cast<float> (1.0 / newSampleRate)
                            : 0.0f;
    phase = 0.0f;
    heldValue = 0.0f;
    rng = seed;
    recomputeIncrement();
}

void Lfo::setTempo (float bpm) noexcept
{
    tempoBpm = sanitiseTempo (bpm);
    if (synced)
        recomputeIncrement();
}

void Lfo::setShape (int newShape) noexcept
{
    if (newShape != shape && newShape == lfoSampleAndHold)
        drawHeldValue();

    shape = newShape;
}

void Lfo::update (float rateHz, float normalisedDivision, int newShape, bool isSynced, float phaseDegrees) noexcept
{
    if (std::isfinite (rateHz))
        freeRateHz = std::clamp (rateHz, minFreeRateHz, maxFreeRateHz);

    syncBeats = std::clamp (syncDivisionBeats (normalisedDivision), minSyncBeats, maxSyncBeats);
    setShape (std::clamp (newShape, 0, numLfoShapes - 1));
    synced = isSynced;
    recomputeIncrement();

    if (std::isfinite (phaseDegrees))
        phaseOffset = phaseDegrees / 360.0f;
}

void Lfo::recomputeIncrement() noexcept
{
    // tempoBpm is a public member; sanitise here too so a stray write can never stall or
    // poison the phase.
    increment = currentRateHz() * inverseSampleRate;
}

float Lfo::currentRateHz() const noexcept
{
    return synced ? syncedLfoRateHz (tempoBpm, syncBeats) : freeRateHz;
}

float Lfo::nextValue() noexcept
{
    const float value = lfoShapeValue (shape, fractionalPart (phase + phaseOffset), heldValue);
    advance();
    return value;
}

void Lfo::renderValues (float* destination, int numValues) noexcept
{
    int i = 0;
    if (shape == lfoSine)
    {
        // The positions go into the vector in registers (through memory the load would wait for
        // the four stores).
        auto nextPosition = [this]
        {
            const auto q = fractionalPart (phase + phaseOffset);
            advance();
            return q;
        };
        for (; i + 4 <= numValues; i += 4)
        {
            const auto q0 = nextPosition();
            const auto q1 = nextPosition();
            const auto q2 = nextPosition();
            const auto q3 = nextPosition();
            sin2Pi (Float4 (q0, q1, q2, q3)).store (destination + i);
        }
    }

    for (; i < numValues; ++i)
        destination[i] = nextValue();
}

void Lfo::wrapCycle() noexcept
{
    phase -= std::floor (phase);
    if (shape == lfoSampleAndHold)
        drawHeldValue();
}

void Lfo::resetPhase (float p) noexcept
{
    phase = std::isfinite (p) ? fractionalPart (p) : 0.0f;
    heldValue = 0.0f;
    if (shape == lfoSampleAndHold)
        drawHeldValue();
}

void Lfo::drawHeldValue() noexcept
{
    rng = lcg48 (rng);
    const double unit = static_cast<double> (static_cast<std::uint32_t> (rng >> 16)) * (1.0 / 4294967296.0);
    heldValue = static_cast<float> (std::min (unit, 0.9999999) * 2.0 - 1.0);
}
} // namespace zelvane::dsp
