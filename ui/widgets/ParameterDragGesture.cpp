#include "ui/widgets/ParameterDragGesture.h"

#include <algorithm>
#include <cmath>

namespace zelvane::ui::widgets
{
ParameterDragGesture::~ParameterDragGesture()
{
    end();
}

void ParameterDragGesture::write (juce::RangedAudioParameter* parameter, float normalisedValue)
{
    if (parameter == nullptr || ! std::isfinite (normalisedValue))
        return;

    const auto target = juce::jlimit (0.0f, 1.0f, normalisedValue);

    // Compared as the parameter would store it, so a write it would round back to the present
    // value counts as no change.
    if (juce::exactlyEqual (parameter->convertTo0to1 (parameter->convertFrom0to1 (target)), parameter->getValue()))
        return;

    if (! isOpen (parameter))
    {
        open.push_back (parameter);
        parameter->beginChangeGesture();
    }

    parameter->setValueNotifyingHost (target);
}

void ParameterDragGesture::end()
{
    const auto toClose = std::move (open);
    open.clear();

    for (auto* parameter : toClose)
        parameter->endChangeGesture();
}

bool ParameterDragGesture::isOpen (const juce::RangedAudioParameter* parameter) const
{
    return std::find (open.begin(), open.end(), parameter) != open.end();
}
} // namespace zelvane::ui::widgets
