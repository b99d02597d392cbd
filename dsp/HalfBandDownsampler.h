#pragma once

#include "dsp/Float4.h"
#include <juce_dsp/juce_dsp.h>
#include <vector>

namespace zelvane::dsp
{
/** Brings both sides of the voice from twice the host rate down to the host rate through the
    framework's maximum-quality half-band filter (polyphase IIR, transition width 0.06, stop band
    -75 dB), with the framework's arithmetic and its snapping of tiny states to zero after each
    call, so the samples are those of its oversampler's way down. The two polyphase paths of both
    sides run side by side in SIMD lanes. Constructed on the message thread (it designs the
    filter there); reset on the preparing thread; process on the audio thread, allocation-free. */
class HalfBandDownsampler
{
public:
    HalfBandDownsampler();

    /** Clears every filter state. */
    void reset() noexcept;

    /** Reads 2 numSamples oversampled samples per side and writes numSamples host-rate ones. */
    void process (const float* left2x, const float* right2x, float* left, float* right, int numSamples) noexcept;

    /** The filter's phase delay near DC, in host samples. */
    double getLatencyInHostSamples() const noexcept { return latencyHostSamples; }

private:
    // Per stage k: the direct path's coefficient for lanes 0 and 1 (left, right), the delayed
    // path's for lanes 2 and 3. The direct path may have one stage more, which runs alone.
    std::vector<Float4> sharedCoefficients, sharedStates;
    bool extraDirectStage = false;
    float extraCoefficient = 0.0f;
    Float4 extraState;
    Float4 delayed; ///< the delayed path's output of the previous sample (lanes 2 and 3)
    double latencyHostSamples = 0.0;
};
} // namespace zelvane::dsp
