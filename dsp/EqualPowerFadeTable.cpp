/*
 * Works out a fade's weights ahead of time, indexed by samples left.
 */
#include "dsp/EqualPowerFadeTable.h"

#include <algorithm>

namespace zelvane::dsp
{
void EqualPowerFadeTable::prepare (int length)
{
    preparedLength = std::max (1, length);
    // Both 0 and the full length are valid counts.
    table.resize ((size_t) preparedLength + 1);
    for (int remaining = 0; remaining <= preparedLength; ++remaining)
        table[(size_t) remaining] = equalPowerWeights (remaining, preparedLength);
}
} // namespace zelvane::dsp
