#pragma once

#include "dsp/DspHelpers.h"
#include <vector>

namespace zelvane::dsp
{
/** equalPowerWeights of one fade length for every count of samples left, worked out once, for
    the crossfades that run sample by sample. The weights are the function's own, so a fade reads
    the same values from the table as it would work out. prepare allocates (preparing thread);
    weights is for the audio thread. */
class EqualPowerFadeTable
{
public:
    /** Fills the table for fades of `length` samples (at least 1). */
    void prepare (int length);

    /** equalPowerWeights (remaining, length): from the table for the prepared length, worked
        out for any other. */
    CrossfadeWeights weights (int remaining, int length) const noexcept
    {
        if (length == preparedLength && remaining >= 0 && remaining <= length)
            return table[(size_t) remaining];
        return equalPowerWeights (remaining, length);
    }

private:
    std::vector<CrossfadeWeights> table;
    int preparedLength = -1;
};
} // namespace zelvane::dsp
