/*
 * Turns each row of the parameter table into the matching JUCE parameter and gathers them, in
 * table order, into the layout. rangeOf in ParameterTable.cpp calls back into makeLogRange for
 * logarithmic rows, so a change to the skew moves the knob positions of them all.
 */
#include "processor/ParameterLayout.h"

#include "processor/ParameterTable.h"
#include "processor/ZelvaneAudioProcessor.h"

#include <cmath>

namespace
{
constexpr int parameterVersionHint = 1;

std::unique_ptr<juce::RangedAudioParameter> createParameter (const zelvane::params::ParameterInfo& row)
{
    using zelvane::params::Kind;

    const juce::ParameterID id { row.id, parameterVersionHint };
    // Some names hold multi-byte UTF-8, which String's plain char constructor does not accept.
    const juce::String name (juce::CharPointer_UTF8 (row.name));

    switch (row.kind)
    {
        case Kind::toggle:
            return std::make_unique<juce::AudioParameterBool> (id, name, row.defaultValue >= 0.5f);

        case Kind::choice:
            return std::make_unique<juce::AudioParameterChoice> (id, name, zelvane::params::choiceNames (row.choices),
                                                                 juce::roundToInt (row.defaultValue));

        case Kind::floating:
            break;
    }

    return std::make_unique<juce::AudioParameterFloat> (id, name, zelvane::params::rangeOf (row), row.defaultValue);
}
} // namespace

juce::NormalisableRange<float> makeLogRange (float start, float end)
{
    float skew = 0.4f;

    // JUCE maps travel t to start + (end - start) * t^(1 / skew); solved for the geometric mean at
    // t = 0.5 this gives the quotient. For 20..20000 the middle is about 632 and the skew about
    // 0.199.
    if (start > 0.0f && end > 0.0f)
        skew = std::log (0.5f) / std::log ((std::sqrt (start * end) - start) / (end - start));

    return { start, end, 0.0f, skew, false };
}

juce::NormalisableRange<float> makeEnvelopeTimeRange()
{
    return makeLogRange (0.001f, 4.0f);
}

juce::AudioProcessorValueTreeState::ParameterLayout ZelvaneAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : zelvane::params::allParameters())
        layout.add (createParameter (row));

    return layout;
}
