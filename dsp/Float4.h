#pragma once

#include "dsp/DspHelpers.h"
#include "dsp/FastMath.h"
#include <cstdint>
#include <cstring>
#include <functional>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define ZELVANE_FLOAT4_SSE2 1
#else
 #define ZELVANE_FLOAT4_SSE2 0
#endif

#if defined(_MSC_VER)
 #define ZELVANE_ALWAYS_INLINE __forceinline
#else
 #define ZELVANE_ALWAYS_INLINE inline __attribute__ ((always_inline))
#endif

namespace zelvane::dsp
{
namespace fastmath
{
/** The constants of the four-lane kernels, each spread over the lanes. Only its initialiser
    writes it. It is deliberately not const: a compiler then reads each vector from memory inside
    the operation that uses it, where for a constant it would rebuild the vector from a scalar
    (two more instructions) at every use it cannot keep in a register. */
struct alignas (16) LaneConstants
{
    using Lanes = float[4];
    using Bits = std::uint32_t[4];
    using DoubleLanes = double[2];
    Lanes turnSine[5], radianSine[5];
    Lanes one, minusOne, quarter, half, shifter, floorLimit, flushThreshold;
    Bits magnitudeBits, signBits;
    Lanes inverseTwoPi, twoPiHigh, twoPiLow, halfPiHigh, halfPiLow, radianLimit;
    Lanes tanhLimit, minusTanhLimit;
    DoubleLanes tanhNumerator[5], tanhDenominator[5];
};
extern LaneConstants laneConstants;
} // namespace fastmath

/** Four floats processed side by side: SSE2 on x86-64 (which every such processor has), plain
    loops elsewhere. Every operation rounds exactly like the scalar float expression it is named
    after (one IEEE operation per lane, no fused multiply-add), so code written with it gives the
    same bits as the same code written for one float, lane by lane. A value type for the audio
    thread; nothing allocates. */
struct Float4
{
#if ZELVANE_FLOAT4_SSE2
    __m128 v;

    Float4() noexcept : v (_mm_setzero_ps()) {}
    Float4 (__m128 x) noexcept : v (x) {}
    Float4 (float x) noexcept : v (_mm_set1_ps (x)) {}
    Float4 (float a, float b, float c, float d) noexcept : v (_mm_setr_ps (a, b, c, d)) {}

    static Float4 load (const float* p) noexcept { return _mm_loadu_ps (p); }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
    float operator[] (int lane) const noexcept { alignas (16) float x[4]; _mm_store_ps (x, v); return x[lane]; }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return _mm_add_ps (a.v, b.v); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return _mm_sub_ps (a.v, b.v); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return _mm_mul_ps (a.v, b.v); }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return _mm_div_ps (a.v, b.v); }

    /** Lane masks: all bits set where the comparison holds. */
    friend Float4 operator< (Float4 a, Float4 b) noexcept { return _mm_cmplt_ps (a.v, b.v); }
    friend Float4 operator<= (Float4 a, Float4 b) noexcept { return _mm_cmple_ps (a.v, b.v); }
    friend Float4 operator>= (Float4 a, Float4 b) noexcept { return _mm_cmpge_ps (a.v, b.v); }
    static Float4 equal (Float4 a, Float4 b) noexcept { return _mm_cmpeq_ps (a.v, b.v); }
    friend Float4 operator& (Float4 a, Float4 b) noexcept { return _mm_and_ps (a.v, b.v); }
    friend Float4 operator| (Float4 a, Float4 b) noexcept { return _mm_or_ps (a.v, b.v); }

    /** Where mask is set a, elsewhere b. */
    static Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v));
    }

    /** One bit per lane, lane 0 lowest. */
    int maskBits() const noexcept { return _mm_movemask_ps (v); }

    /** (a[i0], a[i1], a[i2], a[i3]). */
    template <int i0, int i1, int i2, int i3>
    static Float4 shuffle (Float4 a) noexcept { return _mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (i3, i2, i1, i0)); }

    /** (a[0], a[1], b[0], b[1]) and (a[2], a[3], b[2], b[3]). */
    static Float4 lowHalves (Float4 a, Float4 b) noexcept { return _mm_movelh_ps (a.v, b.v); }
    static Float4 highHalves (Float4 a, Float4 b) noexcept { return _mm_movehl_ps (b.v, a.v); }

    /** std::min (a, b) and std::max (a, b), lane by lane, with the library's choice between
        equal values (the first argument) and its handling of NaN. */
    static Float4 min (Float4 a, Float4 b) noexcept { return _mm_min_ps (b.v, a.v); }
    static Float4 max (Float4 a, Float4 b) noexcept { return _mm_max_ps (b.v, a.v); }

    static Float4 abs (Float4 a) noexcept
    {
        return _mm_and_ps (a.v, _mm_load_ps (reinterpret_cast<const float*> (fastmath::laneConstants.magnitudeBits)));
    }

    /** std::sqrt, correctly rounded as the library's. */
    static Float4 sqrt (Float4 a) noexcept { return _mm_sqrt_ps (a.v); }

    /** The magnitude of a with the sign of b (std::copysign). */
    static Float4 copySign (Float4 a, Float4 b) noexcept
    {
        const auto sign = _mm_load_ps (reinterpret_cast<const float*> (fastmath::laneConstants.signBits));
        return _mm_or_ps (_mm_andnot_ps (sign, a.v), _mm_and_ps (sign, b.v));
    }

    /** Set where the lane is neither infinite nor NaN. */
    static Float4 isFinite (Float4 a) noexcept
    {
        const auto exponent = _mm_set1_epi32 (0x7f800000);
        const auto bits = _mm_and_si128 (_mm_castps_si128 (a.v), exponent);
        return _mm_castsi128_ps (_mm_xor_si128 (_mm_cmpeq_epi32 (bits, exponent), _mm_set1_epi32 (-1)));
    }

    /** std::floor, exact: lanes of magnitude 2^23 or more (and NaN) are integers already. */
    static Float4 floor (Float4 a) noexcept
    {
        const auto truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (a.v));
        const auto adjusted = _mm_sub_ps (truncated, _mm_and_ps (_mm_cmpgt_ps (truncated, a.v), _mm_load_ps (fastmath::laneConstants.one)));
        const auto small = _mm_cmplt_ps (abs (a).v, _mm_load_ps (fastmath::laneConstants.floorLimit));
        return select (small, adjusted, a).v;
    }
#else
    float v[4];

    Float4() noexcept : v { 0.0f, 0.0f, 0.0f, 0.0f } {}
    Float4 (float x) noexcept : v { x, x, x, x } {}
    Float4 (float a, float b, float c, float d) noexcept : v { a, b, c, d } {}

    static Float4 load (const float* p) noexcept { return { p[0], p[1], p[2], p[3] }; }
    void store (float* p) const noexcept { for (int i = 0; i < 4; ++i) p[i] = v[i]; }
    float operator[] (int lane) const noexcept { return v[lane]; }

    template <typename Op>
    static Float4 map (Float4 a, Float4 b, Op op) noexcept
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = op (a.v[i], b.v[i]);
        return r;
    }

    static float maskValue (bool b) noexcept
    {
        const std::uint32_t bits = b ? 0xffffffffu : 0u;
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    static std::uint32_t bitsOf (float f) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &f, sizeof (bits));
        return bits;
    }

    static float fromBits (std::uint32_t bits) noexcept
    {
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x + y; }); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x - y; }); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x * y; }); }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x / y; }); }
    friend Float4 operator< (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return maskValue (x < y); }); }
    friend Float4 operator<= (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return maskValue (x <= y); }); }
    friend Float4 operator>= (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return maskValue (x >= y); }); }
    static Float4 equal (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return maskValue (std::equal_to<float>{} (x, y)); }); }
    friend Float4 operator& (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return fromBits (bitsOf (x) & bitsOf (y)); }); }
    friend Float4 operator| (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return fromBits (bitsOf (x) | bitsOf (y)); }); }

    static Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = bitsOf (mask.v[i]) != 0 ? a.v[i] : b.v[i];
        return r;
    }

    template <int i0, int i1, int i2, int i3>
    static Float4 shuffle (Float4 a) noexcept { return { a.v[i0], a.v[i1], a.v[i2], a.v[i3] }; }

    static Float4 lowHalves (Float4 a, Float4 b) noexcept { return { a.v[0], a.v[1], b.v[0], b.v[1] }; }
    static Float4 highHalves (Float4 a, Float4 b) noexcept { return { a.v[2], a.v[3], b.v[2], b.v[3] }; }

    int maskBits() const noexcept
    {
        int bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= (bitsOf (v[i]) >> 31) << i;
        return bits;
    }

    static Float4 min (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return y < x ? y : x; }); }
    static Float4 max (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x < y ? y : x; }); }
    static Float4 abs (Float4 a) noexcept { return map (a, a, [] (float x, float) { return std::abs (x); }); }
    static Float4 sqrt (Float4 a) noexcept { return map (a, a, [] (float x, float) { return std::sqrt (x); }); }
    static Float4 copySign (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return std::copysign (x, y); }); }
    static Float4 isFinite (Float4 a) noexcept { return map (a, a, [] (float x, float) { return maskValue (std::isfinite (x)); }); }
    static Float4 floor (Float4 a) noexcept { return map (a, a, [] (float x, float) { return std::floor (x); }); }
#endif

    /** std::clamp (a, low, high). */
    static Float4 clamp (Float4 a, Float4 low, Float4 high) noexcept
    {
        return select (a < low, low, select (high < a, high, a));
    }
};

namespace fastmath
{

inline Float4 lanes (const LaneConstants::Lanes& values) noexcept { return Float4::load (values); }

/** roundToInteger, four at a time. */
ZELVANE_ALWAYS_INLINE Float4 roundToInteger (Float4 x) noexcept
{
    const auto shifter = lanes (laneConstants.shifter);
    return (x + shifter) - shifter;
}

/** oddSine, four at a time, with laneConstants.turnSine or radianSine. */
ZELVANE_ALWAYS_INLINE Float4 oddSine (Float4 x, const LaneConstants::Lanes (&c)[5]) noexcept
{
    const auto t = x * x;
    const auto t2 = t * t;
    const auto higher = (lanes (c[1]) + t * lanes (c[2])) + t2 * (lanes (c[3]) + t * lanes (c[4]));
    return Float4::clamp (x * lanes (c[0]) + (x * t) * higher, lanes (laneConstants.minusOne), lanes (laneConstants.one));
}
} // namespace fastmath

/** flushDenormal, four at a time. */
inline Float4 flushDenormal (Float4 x) noexcept
{
    return Float4::select (Float4::abs (x) < fastmath::lanes (fastmath::laneConstants.flushThreshold), Float4 (0.0f), x);
}

/** cos2Pi, four at a time, for |x| <= 2^20 turns (every caller stays far inside). */
ZELVANE_ALWAYS_INLINE Float4 cos2Pi (Float4 x) noexcept
{
    const auto r = x - fastmath::roundToInteger (x);
    return fastmath::oddSine (fastmath::lanes (fastmath::laneConstants.quarter) - Float4::abs (r), fastmath::laneConstants.turnSine);
}

/** Lanes where the scalar function is needed instead (outside the fast range) fall back to it, so
    every function below gives exactly the scalar function's result in every lane. */
template <float (*Scalar) (float)>
inline Float4 perLane (Float4 x, Float4 result, Float4 inRange) noexcept
{
    if (inRange.maskBits() == 0xf)
        return result;

    float in[4], out[4];
    x.store (in);
    result.store (out);
    const auto bits = inRange.maskBits();
    for (int lane = 0; lane < 4; ++lane)
        if (((bits >> lane) & 1) == 0)
            out[lane] = Scalar (in[lane]);
    return Float4::load (out);
}

/** cosRadians, four at a time. */
inline Float4 cosRadians (Float4 u) noexcept
{
    using fastmath::lanes;
    const auto& c = fastmath::laneConstants;
    const auto n = fastmath::roundToInteger (u * lanes (c.inverseTwoPi));
    const auto r = (u - n * lanes (c.twoPiHigh)) - n * lanes (c.twoPiLow);
    const auto result = fastmath::oddSine ((lanes (c.halfPiHigh) - Float4::abs (r)) + lanes (c.halfPiLow), c.radianSine);
    return perLane<cosRadians> (u, result, Float4::abs (u) <= lanes (c.radianLimit));
}

/** tanPi, four at a time. */
inline Float4 tanPi (Float4 c) noexcept
{
    const auto s = Float4 (0.5f) * c;
    const auto result = fastmath::oddSine (s, fastmath::laneConstants.turnSine)
                      / fastmath::oddSine (Float4 (0.25f) - s, fastmath::laneConstants.turnSine);
    return perLane<tanPi> (c, result, (Float4 (0.0f) <= c) & (c < Float4 (0.5f)));
}

#if ZELVANE_FLOAT4_SSE2
namespace fastmath
{
/** 2^n for integer-valued lanes n in -126..127, from the exponent bits. */
inline Float4 powerOfTwo (Float4 n) noexcept
{
    const auto bits = _mm_slli_epi32 (_mm_add_epi32 (_mm_cvttps_epi32 (n.v), _mm_set1_epi32 (127)), 23);
    return _mm_castsi128_ps (bits);
}

/** polynomial (Horner in float), four at a time. */
template <std::size_t N>
inline Float4 polynomial (const double (&c)[N], Float4 x) noexcept
{
    Float4 sum ((float) c[N - 1]);
    for (std::size_t i = N - 1; i-- > 0;)
        sum = sum * x + Float4 ((float) c[i]);
    return sum;
}

/** quarticInDouble on two doubles, with coefficients spread over both lanes. */
inline __m128d quarticInDouble (const LaneConstants::DoubleLanes (&c)[5], __m128d x) noexcept
{
    const auto x2 = _mm_mul_pd (x, x);
    const auto low = _mm_add_pd (_mm_load_pd (c[0]), _mm_mul_pd (_mm_load_pd (c[1]), x));
    const auto mid = _mm_add_pd (_mm_load_pd (c[2]), _mm_mul_pd (_mm_load_pd (c[3]), x));
    return _mm_add_pd (low, _mm_mul_pd (x2, _mm_add_pd (mid, _mm_mul_pd (x2, _mm_load_pd (c[4])))));
}

inline __m128d tanhOfClamped (__m128d c) noexcept
{
    const auto t = _mm_mul_pd (c, c);
    return _mm_div_pd (_mm_mul_pd (c, quarticInDouble (laneConstants.tanhNumerator, t)),
                       quarticInDouble (laneConstants.tanhDenominator, t));
}
} // namespace fastmath

/** expFast, four at a time. */
inline Float4 expFast (Float4 x) noexcept
{
    const Float4 ln2High (0.693145751953125f), ln2Low (1.4286068203094172e-6f);
    const auto n = fastmath::roundToInteger (x * Float4 (1.4426950408889634f));
    const auto r = (x - n * ln2High) - n * ln2Low;
    const auto inRange = (Float4 (-87.0f) <= x) & (x <= Float4 (88.0f));
    const auto result = fastmath::polynomial (fastmath::expCoefficients, r)
                      * fastmath::powerOfTwo (Float4::select (inRange, n, Float4 (0.0f)));
    return perLane<expFast> (x, result, inRange);
}

/** tanhFast, four at a time (in double, as the scalar one). */
inline Float4 tanhFast (Float4 x) noexcept
{
    const auto c = Float4::min (Float4::max (x, fastmath::lanes (fastmath::laneConstants.minusTanhLimit)),
                                fastmath::lanes (fastmath::laneConstants.tanhLimit));
    const auto low = fastmath::tanhOfClamped (_mm_cvtps_pd (c.v));
    const auto high = fastmath::tanhOfClamped (_mm_cvtps_pd (_mm_movehl_ps (c.v, c.v)));
    return _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high));
}

/** tanhFast of lanes 0 and 1, copied into lanes 2 and 3: for lanes that mirror the first two. */
inline Float4 tanhFastOfFirstPair (Float4 x) noexcept
{
    const auto c = Float4::min (Float4::max (x, fastmath::lanes (fastmath::laneConstants.minusTanhLimit)),
                                fastmath::lanes (fastmath::laneConstants.tanhLimit));
    const auto low = _mm_cvtpd_ps (fastmath::tanhOfClamped (_mm_cvtps_pd (c.v)));
    return _mm_movelh_ps (low, low);
}
#else
inline Float4 expFast (Float4 x) noexcept
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = expFast (x.v[i]);
    return r;
}

inline Float4 tanhFast (Float4 x) noexcept
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = tanhFast (x.v[i]);
    return r;
}

inline Float4 tanhFastOfFirstPair (Float4 x) noexcept
{
    const auto a = tanhFast (x.v[0]), b = tanhFast (x.v[1]);
    return { a, b, a, b };
}
#endif

/** sin2Pi, four at a time, for |x| <= 2^20 turns. */
ZELVANE_ALWAYS_INLINE Float4 sin2Pi (Float4 x) noexcept
{
    const auto r = x - fastmath::roundToInteger (x);
    const auto magnitude = Float4::abs (r);
    return fastmath::oddSine (Float4::copySign (Float4::min (magnitude, fastmath::lanes (fastmath::laneConstants.half) - magnitude), r),
                              fastmath::laneConstants.turnSine);
}
} // namespace zelvane::dsp
