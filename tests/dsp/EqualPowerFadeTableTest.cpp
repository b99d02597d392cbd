#include "dsp/EqualPowerFadeTable.h"

#include <gtest/gtest.h>

using namespace zelvane::dsp;

TEST (EqualPowerFadeTable, GivesTheWeightsOfTheFunctionForEveryLength)
{
    EqualPowerFadeTable table;
    table.prepare (480);

    // The prepared length from the table, another length and counts outside the fade worked out:
    // all of them the function's own bits.
    const int lengths[] = { 480, 441, 1 };
    for (const auto length : lengths)
        for (int remaining = -2; remaining <= length + 2; ++remaining)
        {
            const auto expected = equalPowerWeights (remaining, length);
            const auto got = table.weights (remaining, length);
            ASSERT_TRUE (exactlyEqual (got.oldWeight, expected.oldWeight) && exactlyEqual (got.newWeight, expected.newWeight))
                << "length " << length << ", " << remaining << " left";
        }

    // The ends of the fade: all old at its start, all new at its end.
    EXPECT_FLOAT_EQ (table.weights (480, 480).oldWeight, 1.0f);
    EXPECT_FLOAT_EQ (table.weights (0, 480).newWeight, 1.0f);
}
