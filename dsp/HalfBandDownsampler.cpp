#include "dsp/HalfBandDownsampler.h"

namespace zelvane::dsp
{
namespace
{
constexpr float transitionWidth = 0.06f;
constexpr float stopbandDb = -75.0f;
} // namespace

HalfBandDownsampler::HalfBandDownsampler()
{
    auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);

    // The first section of the delayed path is the delay itself; the rest are first-order
    // all-passes like the direct path's, each given by its first coefficient.
    std::vector<float> direct, delayedPath;
    for (int i = 0; i < structure.directPath.size(); ++i)
        direct.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        delayedPath.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    jassert (direct.size() == delayedPath.size() || direct.size() == delayedPath.size() + 1);
    for (size_t k = 0; k < delayedPath.size(); ++k)
        sharedCoefficients.push_back (Float4 (direct[k], direct[k], delayedPath[k], delayedPath[k]));
    sharedStates.assign (sharedCoefficients.size(), Float4 (0.0f));

    extraDirectStage = direct.size() > delayedPath.size();
    if (extraDirectStage)
        extraCoefficient = direct.back();

    // Both paths are all-passes, so near DC the stage's phase is the mean of theirs.
    constexpr double probe = 0.0001; // cycles per oversampled sample
    auto pathPhase = [] (const auto& path)
    {
        double sum = 0.0;
        for (auto* section : path)
            sum += section->getPhaseForFrequency (probe, 1.0);
        return sum;
    };
    const auto phase = 0.5 * (pathPhase (structure.directPath) + pathPhase (structure.delayedPath));
    latencyHostSamples = -phase / (probe * juce::MathConstants<double>::twoPi) / 2.0;
}

void HalfBandDownsampler::reset() noexcept
{
    for (auto& state : sharedStates)
        state = Float4 (0.0f);
    extraState = Float4 (0.0f);
    delayed = Float4 (0.0f);
}

void HalfBandDownsampler::process (const float* left2x, const float* right2x, float* left, float* right, int numSamples) noexcept
{
    const auto numShared = sharedCoefficients.size();
    const auto directLanes = Float4 (0.0f, 1.0f, 2.0f, 3.0f) < Float4 (2.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        // Even samples into the direct path, odd ones into the delayed path.
        auto input = Float4 (left2x[2 * i], right2x[2 * i], left2x[2 * i + 1], right2x[2 * i + 1]);

        for (size_t k = 0; k < numShared; ++k)
        {
            const auto alpha = sharedCoefficients[k];
            const auto output = alpha * input + sharedStates[k];
            sharedStates[k] = input - alpha * output;
            input = output;
        }

        if (extraDirectStage)
        {
            const Float4 alpha (extraCoefficient);
            const auto output = alpha * input + extraState;
            extraState = input - alpha * output;
            input = Float4::select (directLanes, output, input);
        }

        // Output: (the delayed path's previous output + the direct path's) / 2.
        left[i] = (delayed[2] + input[0]) * 0.5f;
        right[i] = (delayed[3] + input[1]) * 0.5f;
        delayed = input;
    }

    // Tiny states go to zero after every call, as the framework's stage does.
    for (auto& state : sharedStates)
    {
        float lanes[4];
        state.store (lanes);
        for (auto& lane : lanes)
            juce::dsp::util::snapToZero (lane);
        state = Float4::load (lanes);
    }
    float lanes[4];
    extraState.store (lanes);
    for (auto& lane : lanes)
        juce::dsp::util::snapToZero (lane);
    extraState = Float4::load (lanes);
}
} // namespace zelvane::dsp
