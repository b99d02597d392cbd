/*
 * Builds the table of constants that the four-lane kernels load, repeating each value across its
 * lanes; the builder is constexpr, so the table can be filled before any dynamic initialiser uses
 * it.
 */
#include "dsp/Float4.h"

namespace zelvane::dsp::fastmath
{
namespace
{
constexpr LaneConstants makeLaneConstants() noexcept
{
    LaneConstants c {};
    auto spread = [] (float (&lanes)[4], float value)
    {
        for (auto& lane : lanes)
            lane = value;
    };
    const float turn[5] = { turnSine.c0, turnSine.c1, turnSine.c2, turnSine.c3, turnSine.c4 };
    const float radian[5] = { radianSine.c0, radianSine.c1, radianSine.c2, radianSine.c3, radianSine.c4 };
    for (int k = 0; k < 5; ++k)
    {
        spread (c.turnSine[k], turn[k]);
        spread (c.radianSine[k], radian[k]);
    }
    spread (c.one, 1.0f);
    spread (c.minusOne, -1.0f);
    spread (c.quarter, 0.25f);
    spread (c.half, 0.5f);
    // 1.5 * 2^23: floats there are spaced 1 apart, so adding this and subtracting it again rounds
    // to an integer, 2.3 becoming 2; the extra half keeps negative inputs in that range too.
    spread (c.shifter, 12582912.0f);
    spread (c.floorLimit, 8388608.0f);
    spread (c.flushThreshold, denormalFlushThreshold);
    for (int lane = 0; lane < 4; ++lane)
    {
        c.magnitudeBits[lane] = 0x7fffffffu;
        c.signBits[lane] = 0x80000000u;
    }
    spread (c.inverseTwoPi, 0.15915494309189535f);
    // 201/32 needs only 8 significant bits, so n * twoPiHigh is exact for the turn counts within
    // radianLimit (about 1304 at most).
    spread (c.twoPiHigh, 6.28125f);
    spread (c.twoPiLow, 0.0019353071795864769f);
    // This float lies slightly above pi/2, hence the negative low part.
    spread (c.halfPiHigh, 1.57079637050628662f);
    spread (c.halfPiLow, -4.3711390001862428e-8f);
    spread (c.radianLimit, 8192.0f);
    spread (c.tanhLimit, 9.0f);
    spread (c.minusTanhLimit, -9.0f);
    for (int k = 0; k < 5; ++k)
        for (int lane = 0; lane < 2; ++lane)
        {
            c.tanhNumerator[k][lane] = tanhNumerator[k];
            c.tanhDenominator[k][lane] = tanhDenominator[k];
        }
    return c;
}
} // namespace

LaneConstants laneConstants = makeLaneConstants();
} // namespace zelvane::dsp::fastmath
