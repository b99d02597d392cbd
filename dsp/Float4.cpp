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
    spread (c.shifter, 12582912.0f);
    return c;
}
} // namespace

LaneConstants laneConstants = makeLaneConstants();
} // namespace zelvane::dsp::fastmath
