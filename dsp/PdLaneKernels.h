#pragma once

#include "dsp/Float4.h"
#include "dsp/PdOscillatorBank.h"
#include "dsp/PhaseDistortion.h"

/** The four-lane arithmetic of PdOscillatorBank: its waves, wave set-ups, drift and band-limited
    steps, each rounding lane by lane like the scalar code it mirrors. Header-only and always
    inlined, so that a render loop keeps only what it uses; any thread, nothing allocates. */
namespace zelvane::dsp::pdlanes
{
/** The render loops' constants, each spread over the lanes. Only its initialiser writes it; it
    is not const so that the loops read each vector from memory where they use it, where for a
    constant the compiler would rebuild it from a scalar (two more instructions) at every use
    it cannot keep in a register. */
struct alignas (16) PdLaneConstants
{
    using Lanes = fastmath::LaneConstants::Lanes;
    Lanes octaves, ln2, sixth, halfScale, toUnit, belowOne, two, limitSlope;
};
extern PdLaneConstants pdLaneConstants;

inline Float4 safePulseWidth (Float4 width) noexcept
{
    return Float4::select (Float4 (0.05f) < width, Float4::min (width, Float4 (0.95f)), Float4 (0.05f));
}

#if ZELVANE_FLOAT4_SSE2
/** nextDriftValue of four 48-bit generators, two in each register, with its constants made
    once so that a loop can keep them at hand. */
struct DriftNoise
{
    const __m128i al = _mm_set1_epi32 ((int) 0xDEECE66Du), ah = _mm_set1_epi32 (0x5);
    const __m128i mask = _mm_set_epi32 (0xffff, -1, 0xffff, -1), addend = _mm_set_epi32 (0, 11, 0, 11);
    const __m128i low16 = _mm_set1_epi32 (0xffff);

    /** lcg48 on two 64-bit lanes, from 32-bit products: with s = sh 2^32 + sl and the
        multiplier a = ah 2^32 + al, s a = sl al + 2^32 (sh al + sl ah) modulo 2^64. */
    forcedinline __m128i step (__m128i s) const noexcept
    {
        const auto cross = _mm_add_epi64 (_mm_mul_epu32 (_mm_srli_epi64 (s, 32), al), _mm_mul_epu32 (s, ah));
        const auto product = _mm_add_epi64 (_mm_mul_epu32 (s, al), _mm_slli_epi64 (cross, 32));
        return _mm_and_si128 (_mm_add_epi64 (product, addend), mask);
    }

    /** Steps the generators (lanes 0 and 1 in first, 2 and 3 in second); their values in lane order. */
    forcedinline Float4 next (__m128i& first, __m128i& second) const noexcept
    {
        first = step (first);
        second = step (second);

        // (uint32) (s >> 16) of the four, converted exactly as the scalar cast: both 16-bit
        // halves convert exactly, and their sum rounds once.
        const auto high32 = _mm_unpacklo_epi64 (_mm_shuffle_epi32 (_mm_srli_epi64 (first, 16), _MM_SHUFFLE (3, 1, 2, 0)),
                                                _mm_shuffle_epi32 (_mm_srli_epi64 (second, 16), _MM_SHUFFLE (3, 1, 2, 0)));
        const Float4 upper (_mm_cvtepi32_ps (_mm_srli_epi32 (high32, 16)));
        const Float4 lower (_mm_cvtepi32_ps (_mm_and_si128 (high32, low16)));
        const auto& c = pdLaneConstants;
        const auto unit = Float4::min ((upper * fastmath::lanes (c.halfScale) + lower) * fastmath::lanes (c.toUnit),
                                       fastmath::lanes (c.belowOne));
        return unit * fastmath::lanes (c.two) - fastmath::lanes (fastmath::laneConstants.one);
    }
};
#endif

/** One step of the lanes' drift: smooths the noise into state (-1..1) and gives the factor on
    the phase steps, exp2Small of the drift in octaves. The loops hand in their constants. */
forcedinline Float4 driftFactorOf (Float4 noise, Float4& state, Float4 noiseGain, Float4 smoothing, Float4 amount,
                                   Float4 one) noexcept
{
    const auto& c = pdLaneConstants;
    state = state + (noise * noiseGain - state) * smoothing;
    state = Float4::clamp (state, fastmath::lanes (fastmath::laneConstants.minusOne), one);
    const auto y = amount * state * fastmath::lanes (c.octaves) * fastmath::lanes (c.ln2);
    return one + y * (one + y * (fastmath::lanes (fastmath::laneConstants.half) + y * fastmath::lanes (c.sixth)));
}

/** polyBlep, four at a time. */
inline Float4 polyBlep (Float4 t, Float4 dt) noexcept
{
    const auto x = t / dt;
    const auto before = (Float4 (2.0f) * x - x * x) - Float4 (1.0f);
    const auto y = (t - Float4 (1.0f)) / dt;
    const auto after = (y * y + Float4 (2.0f) * y) + Float4 (1.0f);
    const auto value = Float4::select (t < dt, before, Float4::select ((Float4 (1.0f) - dt) < t, after, Float4 (0.0f)));
    return Float4::select (dt <= Float4 (0.0f), Float4 (0.0f), value);
}

/** wrapPhase, four at a time. */
inline Float4 wrapPhase (Float4 x) noexcept
{
    constexpr float justBelowOne = 1.0f - 0x1.0p-24f;
    x = x - Float4::floor (x);
    x = Float4::select (Float4 (1.0f) <= x, Float4 (justBelowOne), x);
    return Float4::select (Float4 (0.0f) <= x, x, Float4 (0.0f));
}

inline Float4 compressedPhase (Float4 p, const WaveSetups& s) noexcept
{
    return p + Float4::select (p < s.corner, s.slopeBelow * p, s.slopeAbove * (Float4 (1.0f) - p));
}

/** phaseDistortionWave of one shape, four at a time, each lane with its own set-up. Always
    inlined, so that a caller with a fixed shape keeps only that shape's arithmetic. */
forcedinline Float4 waveOfShape (int shape, const WaveSetups& s, Float4 p) noexcept
{
    const Float4 one (1.0f), half (0.5f), two (2.0f);

    switch (shape)
    {
        case saw:
            return cos2Pi (compressedPhase (p, s));
        case square:
        {
            const auto v = two * p + one;
            const auto u = v - Float4::floor (v);
            auto phi = u - Float4::min (s.narrowing * (one - u), u);
            phi = Float4::select (half <= p, phi + one, phi);
            return cos2Pi (half * phi);
        }
        case pulse:
            return cos2Pi (p - Float4::min (s.narrowing * (one - p), p));
        case sinePulse:
            return cos2Pi (two * compressedPhase (p, s));
        case halfSine:
            return Float4::select (p < half, cos2Pi (p),
                                   cos2Pi (Float4::min ((p - half) * half / s.corner + half, one)));
        case resSaw:
            return one - (half - half * cos2Pi (s.resonance * p)) * two * (one - p);
        case resTriangle:
        {
            const auto window = Float4::select (p < half, two * p, two - two * p);
            return window * (half * cos2Pi (s.resonance * p) + half) * two - one;
        }
        case resTrapezoid:
            return sin2Pi (s.resonance * p) * Float4::min (two * (one - p), one);
        case pwm:
            return Float4::select (p < half, one, Float4 (-1.0f));
        default:
            return Float4 (0.0f);
    }
}

/** Lanes 0 and 1 (oscillator 1) set. */
inline Float4 firstPairMask() noexcept
{
    return Float4 (0.0f, 1.0f, 2.0f, 3.0f) < Float4 (2.0f);
}

/** makePdWaveSetup of one shape for the four lanes' DCWs, with the same operations. */
template <int Shape>
WaveSetups setupsFor (Float4 dcw) noexcept
{
    const Float4 zero (0.0f), one (1.0f), half (0.5f);
    const auto d = Float4::select (zero < dcw, Float4::min (dcw, one), zero); // NaN counts as 0
    WaveSetups setups { half, zero, zero, zero, Float4::max ((Float4 (resonanceRatio) - one) * d + one, one) };

    if constexpr (Shape == saw || Shape == halfSine || Shape == sinePulse)
    {
        const Float4 bendPerDcw (Shape == sinePulse ? 0.49f : 0.5f);
        const auto m = Float4::clamp (half - bendPerDcw * d, Float4 (0.01f), half);
        const auto bend = half - m;
        setups.corner = m;
        setups.slopeBelow = bend / m;
        setups.slopeAbove = bend / (one - m);
    }
    else if constexpr (Shape == square)
    {
        const auto s = Float4::clamp (Float4::sqrt (Float4::sqrt (d)), zero, Float4 (0.999f)); // d^(1/4)
        setups.narrowing = s / (one - s);
    }
    else if constexpr (Shape == pulse)
    {
        const auto s = Float4::clamp (d, zero, Float4 (0.99f));
        setups.narrowing = s / (one - s);
    }
    return setups;
}

/** setupsFor of a shape chosen at run time (anything outside 0..8 takes no shape's fields). */
forcedinline WaveSetups setupsForShape (int shape, Float4 dcw) noexcept
{
    switch (shape)
    {
        case saw:       return setupsFor<saw> (dcw);
        case square:    return setupsFor<square> (dcw);
        case pulse:     return setupsFor<pulse> (dcw);
        case sinePulse: return setupsFor<sinePulse> (dcw);
        case halfSine:  return setupsFor<halfSine> (dcw);
        default:        return setupsFor<-1> (dcw); // the others read the resonance alone
    }
}
} // namespace zelvane::dsp::pdlanes
