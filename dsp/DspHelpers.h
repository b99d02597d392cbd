#pragma once

#include "dsp/FastMath.h"
#include <cmath>
#include <cstdint>
#include <functional>

namespace zelvane::dsp
{
/** Returns 0 for magnitudes below 1e-15, otherwise x. Recursive states (filter stages,
    all-pass memories, DC blocker) pass through this once per sample so that a long decaying
    tail never reaches the subnormal range, even when the caller has not set flush-to-zero. */
inline constexpr float denormalFlushThreshold = 1.0e-15f;

inline float flushDenormal (float x) noexcept
{
    return std::abs (x) < denormalFlushThreshold ? 0.0f : x;
}

/** One step of the 48-bit linear congruential generator of drand48 (multiplier 0x5DEECE66D,
    increment 11), which the LFO's sample-and-hold and the oscillators' drift draw from. */
constexpr std::uint64_t lcg48 (std::uint64_t s) noexcept
{
    return (s * 0x5DEECE66Dull + 11u) & ((std::uint64_t { 1 } << 48) - 1u);
}

/** x - floor(x): 0..1 for a finite x. */
inline float fractionalPart (float x) noexcept { return x - std::floor (x); }

/** Bit-for-bit comparison of two values, for caches that must only skip work on an exact
    repeat (spelled through equal_to to keep the float-equality warning for real mistakes). */
template <typename T>
inline bool exactlyEqual (T a, T b) noexcept { return std::equal_to<T>{}(a, b); }

/** Equal-power crossfade weights for a fade with `remaining` of `length` samples left:
    theta = (1 - remaining / length) * pi/2; old * cos(theta) + new * sin(theta). */
struct CrossfadeWeights
{
    float oldWeight;
    float newWeight;
};

inline CrossfadeWeights equalPowerWeights (int remaining, int length) noexcept
{
    const float safeLength = static_cast<float> (length > 0 ? length : 1);
    const float quarterTurns = (1.0f - static_cast<float> (remaining) / safeLength) * 0.25f; // theta / 2 pi
    return { cos2Pi (quarterTurns), sin2Pi (quarterTurns) };
}

/** The counter of a crossfade: its length and the samples left of the running one (0 when none
    runs). The drive's and the filter's model fades and the voice's routing fades all count so. */
struct CrossfadeCounter
{
    int remaining = 0;
    int length = 1;

    bool isRunning() const noexcept { return remaining > 0; }
    void start() noexcept { remaining = length; }
    void stop() noexcept { remaining = 0; }
    CrossfadeWeights weights() const noexcept { return equalPowerWeights (remaining, length); }
};
} // namespace zelvane::dsp
