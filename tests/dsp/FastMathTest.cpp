#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace zelvane::dsp;

namespace
{
/** Largest error of `approximation` against the double-precision `reference` over `count`
    evenly spaced points of [low, high] (both ends included), absolute or relative to the
    reference. The reference is the library function in double, so the figure is the
    approximation's own error, not the float library's. */
double worstError (const std::function<float (float)>& approximation, const std::function<double (double)>& reference,
                   double low, double high, int count, bool relative)
{
    double worst = 0.0;
    for (int i = 0; i <= count; ++i)
    {
        const auto x = (float) (low + (high - low) * i / count);
        const auto exact = reference ((double) x);
        auto error = std::abs ((double) approximation (x) - exact);
        if (relative)
            error /= std::abs (exact);
        worst = std::max (worst, error);
    }
    return worst;
}

constexpr int points = 400000;
} // namespace

TEST (FastMath, TurnSineAndCosineStayWithinFloatPrecision)
{
    auto sinReference = [] (double x) { return std::sin (twoPi * x); };
    auto cosReference = [] (double x) { return std::cos (twoPi * x); };

    // Phases of the oscillators (0..1), the resonant shapes (up to 16 turns) and a little beyond,
    // both signs. (std::sin of the float product 2 pi x is off by up to 2.5e-7 here.)
    for (const auto range : { 1.0, 16.5, 1000.0 })
    {
        EXPECT_LT (worstError (sin2Pi, sinReference, -range, range, points, false), 2.1e-7) << range;
        EXPECT_LT (worstError (cos2Pi, cosReference, -range, range, points, false), 2.1e-7) << range;
    }

    // Never past the peaks, which the library's float sine never passes either.
    for (int i = 0; i <= points; ++i)
    {
        const auto x = (float) i / (float) points;
        ASSERT_LE (std::abs (sin2Pi (x)), 1.0f) << x;
        ASSERT_LE (std::abs (cos2Pi (x)), 1.0f) << x;
        ASSERT_LE (std::abs (cosRadians (x * 7.0f)), 1.0f) << x;
    }

    // Exact at the points the waves start and turn on.
    EXPECT_EQ (sin2Pi (0.0f), 0.0f);
    EXPECT_NEAR (cos2Pi (0.0f), 1.0f, 6.0e-8f);
    EXPECT_NEAR (cos2Pi (0.5f), -1.0f, 6.0e-8f);
    EXPECT_NEAR (sin2Pi (0.25f), 1.0f, 6.0e-8f);
}

TEST (FastMath, RadianCosineKeepsItsAccuracyForLargeArguments)
{
    auto reference = [] (double u) { return std::cos (u); };
    for (const auto range : { 4.0, 100.0, 1000.0 })
        EXPECT_LT (worstError (cosRadians, reference, -range, range, points, false), 1.8e-7) << range;
    EXPECT_LT (worstError (cosRadians, reference, -8192.0, 8192.0, points, false), 2.2e-7);
}

TEST (FastMath, PrewarpTangentIsRelativelyAccurateUpToNearlyHalfTheRate)
{
    auto reference = [] (double c) { return std::tan (0.5 * twoPi * c); };
    EXPECT_LT (worstError (tanPi, reference, 1.0e-6, 0.45, points, true), 3.0e-7);
    EXPECT_LT (worstError (tanPi, reference, 0.45, 0.4999, points / 10, true), 3.0e-7);
    EXPECT_EQ (tanPi (0.0f), 0.0f);
}

TEST (FastMath, ExponentialsAreRelativelyAccurate)
{
    auto expReference = [] (double x) { return std::exp (x); };
    auto exp2Reference = [] (double x) { return std::exp2 (x); };
    EXPECT_LT (worstError (expFast, expReference, -87.0, 88.0, points, true), 2.0e-7);
    EXPECT_LT (worstError (expFast, expReference, -1.0, 1.0, points, true), 2.0e-7);
    EXPECT_LT (worstError (exp2Fast, exp2Reference, -126.0, 126.0, points, true), 2.0e-7);
    EXPECT_LT (worstError (exp2Fast, exp2Reference, -0.02, 0.02, points, true), 1.3e-7);
    EXPECT_LT (worstError (exp2Small, exp2Reference, -1.0 / 64.0, 1.0 / 64.0, points, true), 1.0e-7); // pitch drift
    EXPECT_EQ (exp2Fast (0.0f), 1.0f);
    EXPECT_EQ (exp2Fast (5.0f), 32.0f);
}

TEST (FastMath, TanhIsAccurateForLargeAndSmallSignals)
{
    auto reference = [] (double x) { return std::tanh (x); };
    EXPECT_LT (worstError (tanhFast, reference, -40.0, 40.0, points, false), 1.0e-7);

    // Relative accuracy holds down to small signals (a feedback path at low level).
    EXPECT_LT (worstError (tanhFast, reference, 1.0e-6, 0.5, points, true), 1.0e-7);
    EXPECT_LT (worstError (tanhFast, reference, 0.5, 9.0, points, true), 1.0e-7);
    EXPECT_LT (worstError (tanhFast, reference, -9.0, -1.0e-6, points, true), 1.0e-7);
    EXPECT_EQ (tanhFast (0.0f), 0.0f);
    EXPECT_EQ (tanhFast (-1.0e-30f), -1.0e-30f);

    for (int i = 0; i <= points; ++i)
        ASSERT_LE (std::abs (tanhFast ((float) i * 1.0e-4f)), 1.0f) << i;
}

TEST (FastMath, ArgumentsOutsideTheDomainBehaveLikeTheLibrary)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    for (auto* f : { &sin2Pi, &cos2Pi, &cosRadians, &tanPi, &expFast, &exp2Fast, &tanhFast })
        EXPECT_TRUE (std::isnan (f (nan)));

    EXPECT_TRUE (std::isnan (sin2Pi (inf)));
    EXPECT_TRUE (std::isnan (cos2Pi (-inf)));
    EXPECT_TRUE (std::isnan (cosRadians (inf)));
    EXPECT_EQ (expFast (-inf), 0.0f);
    EXPECT_EQ (expFast (100.0f), inf);
    EXPECT_EQ (exp2Fast (200.0f), inf);
    EXPECT_EQ (tanhFast (inf), 1.0f);
    EXPECT_EQ (tanhFast (-100.0f), -1.0f);

    // Huge finite arguments stay finite and bounded.
    EXPECT_LE (std::abs (sin2Pi (3.0e9f)), 1.0f);
    EXPECT_LE (std::abs (cosRadians (1.0e30f)), 1.0f);
    EXPECT_FLOAT_EQ (cosRadians (1.0e5f), std::cos (1.0e5f));
}
