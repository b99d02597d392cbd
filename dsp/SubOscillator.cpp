#include "dsp/SubOscillator.h"

namespace zelvane::dsp
{
void SubOscillator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    inverseSampleRate = newSampleRate > 0.0 ? (float) (1.0 / newSampleRate) : 0.0f;
    phase = 0.0f;
    increment = 0.0f;
}
} // namespace zelvane::dsp
