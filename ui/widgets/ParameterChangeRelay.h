#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <vector>

namespace zelvane::ui::widgets
{
/** Tells a control on the message thread that one of its parameters changed.

    Value changes may arrive on any thread (host automation comes on the audio thread); they only
    trigger the relay's asynchronous update, which neither allocates nor locks beyond posting the
    relay's one message, and several changes before it runs are handled once. The callback runs
    on the message thread. The control owns the relay, so nothing reaches a control that is gone:
    the relay unregisters and cancels a pending update when it is destroyed.
*/
class ParameterChangeRelay : private juce::AudioProcessorParameter::Listener,
                             private juce::AsyncUpdater
{
public:
    /** Message thread: the callback to run after changes. */
    explicit ParameterChangeRelay (std::function<void()> onChange);
    ~ParameterChangeRelay() override;

    /** Message thread: registers on one more parameter. */
    void listenTo (juce::AudioProcessorParameter& parameter);

    /** Message thread: unregisters from every parameter and drops a pending update. */
    void stopListening();

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;

    std::function<void()> callback;
    std::vector<juce::AudioProcessorParameter*> parameters;

    JUCE_DECLARE_NON_COPYABLE (ParameterChangeRelay)
};
} // namespace zelvane::ui::widgets
