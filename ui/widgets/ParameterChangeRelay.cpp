/*
 * Folds value changes of the registered parameters into one pending message and runs the callback
 * when that message is delivered.
 */
#include "ui/widgets/ParameterChangeRelay.h"

namespace zelvane::ui::widgets
{
ParameterChangeRelay::ParameterChangeRelay (std::function<void()> onChange)
    : callback (std::move (onChange))
{
}

ParameterChangeRelay::~ParameterChangeRelay()
{
    stopListening();
}

void ParameterChangeRelay::listenTo (juce::AudioProcessorParameter& parameter)
{
    parameter.addListener (this);
    parameters.push_back (&parameter);
}

void ParameterChangeRelay::stopListening()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);

    parameters.clear();
    // Comes after the listeners are removed; the other way round, a change arriving in between
    // could post a fresh update.
    cancelPendingUpdate();
}

void ParameterChangeRelay::parameterValueChanged (int, float)
{
    triggerAsyncUpdate();
}

void ParameterChangeRelay::handleAsyncUpdate()
{
    if (callback)
        callback();
}
} // namespace zelvane::ui::widgets
