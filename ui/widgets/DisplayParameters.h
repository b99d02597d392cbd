#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>

namespace zelvane::ui::widgets
{
/** A parameter's normalised value (0..1), or the fallback when the parameter is missing or holds
    no finite number (a host may send anything). Any thread that may read the parameter. */
inline float normalisedOr (const juce::RangedAudioParameter* parameter, float fallback) noexcept
{
    const auto value = parameter != nullptr ? parameter->getValue() : fallback;
    return std::isfinite (value) ? value : fallback;
}

/** A parameter's value in its own units, or the fallback (in the same units) when the parameter
    is missing or holds no finite number. */
inline float plainOr (const juce::RangedAudioParameter* parameter, float fallback) noexcept
{
    const auto value = parameter != nullptr ? parameter->getValue() : fallback;
    if (parameter == nullptr || ! std::isfinite (value))
        return fallback;

    const auto plain = parameter->convertFrom0to1 (value);
    return std::isfinite (plain) ? plain : fallback;
}
} // namespace zelvane::ui::widgets
