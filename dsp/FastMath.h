#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Polynomial replacements for the library's transcendental functions on the audio thread's
// per-sample paths, where a call into the maths library (argument checks, full range
// reduction, errno) costs several times the arithmetic itself. Each function is accurate to a
// few float ulps over the domain it documents (tests/dsp/FastMathTest.cpp asserts the maximum
// error against the double-precision library). Those with a limited domain hand any argument
// outside it, NaN and infinity included, to the library function, so a broken signal stays as
// broken as before and the finiteness checks downstream still see it. Pure and inline; any
// thread.
//
// They rely on float arithmetic in float precision with round-to-nearest (the default, which
// this program never changes), and must not be built with -ffast-math, which would fold the
// rounding trick of roundToInteger away.

static_assert (FLT_EVAL_METHOD == 0, "float expressions must be evaluated in float precision");

namespace zelvane::dsp
{
/** 2 pi, the one home of the constant in the sound engine. */
inline constexpr double twoPi = 6.283185307179586;

namespace fastmath
{
/** sin(y) / y as a polynomial in y^2 for |y| <= pi/2 (a Chebyshev fit, relative error 4.3e-9). */
inline constexpr double sineCoefficients[] = { 0.99999999569880902, -0.16666657947846011, 0.0083330501706717732,
                                               -0.00019809017408678004, 2.6051076353347881e-6 };

/** tanh(x) / x as a ratio of polynomials in x^2 for |x| <= 9 (a least-squares fit weighted for
    relative error, 3.4e-8). */
inline constexpr double tanhNumerator[] = { 0.99999999258447494, 0.13385019856810344, 0.0035002003242626595,
                                            2.0679632963566825e-5, 1.3442355148930209e-8 };
inline constexpr double tanhDenominator[] = { 1.0, 0.4671834103466208, 0.025894870866435625,
                                              0.00032929472899689438, 7.8145767664082945e-7 };

/** exp(r) as a polynomial in r for |r| <= ln(2) / 2 (relative error 2e-9). */
inline constexpr double expCoefficients[] = { 1.0, 1.0000000377162138, 0.50000000471177577, 0.16666415514653275,
                                              0.041666352896775157, 0.0083751263981533357, 0.0013941108433972675 };

inline constexpr double ln2 = 0.69314718055994531;

/** Horner evaluation of c[0] + c[1] x + ... in float. */
template <std::size_t N>
inline float polynomial (const double (&c)[N], float x) noexcept
{
    float sum = (float) c[N - 1];
    for (std::size_t i = N - 1; i-- > 0;)
        sum = sum * x + (float) c[i];
    return sum;
}

/** c[0] + c[1] x + ... + c[4] x^4 in double, by Estrin's scheme (a short dependency chain). */
inline double quarticInDouble (const double (&c)[5], double x) noexcept
{
    const double x2 = x * x;
    return (c[0] + c[1] * x) + x2 * ((c[2] + c[3] * x) + x2 * c[4]);
}

/** x rounded to the nearest integer (ties to even) for |x| < 2^22, without a library call:
    adding 1.5 x 2^23 pushes the fraction bits out of the mantissa. */
inline float roundToInteger (float x) noexcept
{
    constexpr float shifter = 12582912.0f; // 1.5 x 2^23
    return (x + shifter) - shifter;
}

/** 2^n for an integer-valued n in -126..127, built from the exponent bits. */
inline float powerOfTwo (float n) noexcept
{
    const auto bits = (std::uint32_t) ((int) n + 127) << 23;
    float result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

/** x limited to -1..1. */
inline float clampToUnit (float x) noexcept
{
    return std::min (std::max (x, -1.0f), 1.0f);
}

/** The five coefficients of the odd sine polynomial, in the unit its argument comes in. */
struct SineCoefficients
{
    float c0, c1, c2, c3, c4;
};

/** sineCoefficients rescaled by scale^(2k+1), for an argument in units of 1 / scale radians. */
constexpr SineCoefficients scaledSineCoefficients (double scale) noexcept
{
    float c[5] {};
    double factor = scale;
    for (int k = 0; k < 5; ++k)
    {
        c[k] = (float) (sineCoefficients[k] * factor);
        factor *= scale * scale;
    }
    return { c[0], c[1], c[2], c[3], c[4] };
}

inline constexpr SineCoefficients radianSine = scaledSineCoefficients (1.0);
inline constexpr SineCoefficients turnSine = scaledSineCoefficients (twoPi);

/** x (c0 + c1 x^2 + ... + c4 x^8). Estrin's scheme (the two halves side by side) rather than
    Horner's halves the chain of dependent operations, which is what the oscillators and the
    fold wait on. The leading term is added on its own, so the rounding of the small ones stays
    small; the clamp keeps the rounding near the peaks from stepping past +-1, as the library
    never does. */
inline float oddSine (float x, const SineCoefficients& c) noexcept
{
    const float t = x * x;
    const float t2 = t * t;
    const float higher = (c.c1 + t * c.c2) + t2 * (c.c3 + t * c.c4);
    return clampToUnit (x * c.c0 + (x * t) * higher);
}

/** sin(2 pi s) for |s| <= 1/4 turn. */
inline float sineOfQuarterTurn (float s) noexcept { return oddSine (s, turnSine); }

/** sin(y) for |y| <= pi/2 radians. */
inline float sineOfQuarterRadians (float y) noexcept { return oddSine (y, radianSine); }

/** Arguments in turns beyond this go to the library (roundToInteger's range, with margin). */
inline constexpr float maxTurns = 1048576.0f; // 2^20
} // namespace fastmath

/** sin(2 pi x) for |x| <= 2^20 turns; max abs error 2e-7. (The float expression it replaces,
    std::sin of the float product 2 pi x, is up to 2.5e-7 off sin(2 pi x) through the rounding
    of that product alone.) */
inline float sin2Pi (float x) noexcept
{
    if (! (std::abs (x) <= fastmath::maxTurns))
        return (float) std::sin (twoPi * (double) x);

    // r in -1/2..1/2 (exact), then mirrored about +-1/4 into the polynomial's range (exact too:
    // sin(2 pi r) = sin(2 pi (1/2 - r)); min rather than a branch, which the phase would mispredict).
    const float r = x - fastmath::roundToInteger (x);
    const float magnitude = std::abs (r);
    const float s = std::copysign (std::min (magnitude, 0.5f - magnitude), r);
    return fastmath::sineOfQuarterTurn (s);
}

/** cos(2 pi x) for |x| <= 2^20 turns; max abs error 2e-7 (see sin2Pi). */
inline float cos2Pi (float x) noexcept
{
    if (! (std::abs (x) <= fastmath::maxTurns))
        return (float) std::cos (twoPi * (double) x);

    // cos(2 pi r) = sin(2 pi (1/4 - |r|)).
    const float r = x - fastmath::roundToInteger (x);
    return fastmath::sineOfQuarterTurn (0.25f - std::abs (r));
}

/** cos(u) for |u| <= 2^13 radians; max abs error 1.6e-7 up to |u| = 1000, 2.1e-7 beyond. The
    reduction subtracts the multiple of 2 pi in two parts (the first with few enough bits that
    n x part is exact), so large arguments keep their accuracy instead of losing it to the
    rounding of u / 2 pi. */
inline float cosRadians (float u) noexcept
{
    if (! (std::abs (u) <= 8192.0f))
        return std::cos (u);

    constexpr float twoPiHigh = 6.28125f;                    // 8 significant bits
    constexpr float twoPiLow = 0.0019353071795864769f;        // 2 pi - twoPiHigh
    constexpr float halfPiHigh = 1.57079637050628662f;        // float(pi / 2)
    constexpr float halfPiLow = -4.3711390001862428e-8f;      // pi / 2 - halfPiHigh
    constexpr float inverseTwoPi = 0.15915494309189535f;

    const float n = fastmath::roundToInteger (u * inverseTwoPi);
    const float r = (u - n * twoPiHigh) - n * twoPiLow; // -pi..pi (a hair beyond at worst)

    // cos(r) = sin(pi/2 - |r|).
    return fastmath::sineOfQuarterRadians ((halfPiHigh - std::abs (r)) + halfPiLow);
}

/** tan(pi c) for 0 <= c < 1/2 (the prewarped gain of a filter at the cutoff c x rate); max
    relative error 3e-7. Written as the sine over the sine of the complement, both evaluated where
    the polynomial is accurate relative to its value, so the error stays relative near c = 1/2. */
inline float tanPi (float c) noexcept
{
    if (! (c >= 0.0f && c < 0.5f))
        return (float) std::tan (0.5 * twoPi * (double) c);

    const float s = 0.5f * c;
    return fastmath::sineOfQuarterTurn (s) / fastmath::sineOfQuarterTurn (0.25f - s);
}

/** e^x for -87 <= x <= 88; max relative error 1.2e-7. The multiple of ln 2 is taken out in two
    parts, as in cosRadians. */
inline float expFast (float x) noexcept
{
    if (! (x >= -87.0f && x <= 88.0f))
        return std::exp (x);

    constexpr float ln2High = 0.693145751953125f;         // 16 significant bits
    constexpr float ln2Low = 1.4286068203094172e-6f;      // ln 2 - ln2High
    constexpr float inverseLn2 = 1.4426950408889634f;

    const float n = fastmath::roundToInteger (x * inverseLn2);
    const float r = (x - n * ln2High) - n * ln2Low;      // about -ln2/2..ln2/2
    return fastmath::polynomial (fastmath::expCoefficients, r) * fastmath::powerOfTwo (n);
}

/** 2^x for -126 <= x <= 126; max relative error 1.2e-7. */
inline float exp2Fast (float x) noexcept
{
    if (! (x >= -126.0f && x <= 126.0f))
        return std::exp2 (x);

    const float n = fastmath::roundToInteger (x);
    const float f = x - n; // exact, -1/2..1/2
    return fastmath::polynomial (fastmath::expCoefficients, f * (float) fastmath::ln2) * fastmath::powerOfTwo (n);
}

/** 2^x for |x| <= 1/64 (a pitch change of a few cents); max relative error 6.1e-8. A cubic in
    x ln 2 suffices there: the first term it leaves out is below 2.4e-10. */
inline float exp2Small (float x) noexcept
{
    const float y = x * (float) fastmath::ln2;
    return 1.0f + y * (1.0f + y * (0.5f + y * (1.0f / 6.0f)));
}

/** tanh(x) for any x; max relative error 7.5e-8 (the float library's: 1.6e-7). One rational function with no branch: the
    filters' feedback paths run through it, and the latency of a library call or of a
    mispredicted branch on the signal would sit in their loops. Beyond |x| = 9 tanh is 1 to
    float precision, so the argument is clamped there (infinity gives +-1, NaN stays NaN). */
inline float tanhFast (float x) noexcept
{
    // In double: float rounding through the two polynomials and the division would triple the
    // error, and on the scalar unit double arithmetic costs the same.
    constexpr float limit = 9.0f;
    const double c = std::min (std::max (x, -limit), limit);
    const double t = c * c;
    return (float) (c * fastmath::quarticInDouble (fastmath::tanhNumerator, t)
                    / fastmath::quarticInDouble (fastmath::tanhDenominator, t));
}
} // namespace zelvane::dsp
