#include "support/MessagePump.h"

#include <juce_events/juce_events.h>

// The framework's own one-message step; modal loops are off in this build, so tests drive the
// queue with it directly.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace zelvane::test
{

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto endTime = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= endTime)
            return condition();

        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void pumpMessagesFor (int milliseconds)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}

void runMessageLoopFor (int milliseconds)
{
    const auto endTime = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (juce::Time::getMillisecondCounter() < endTime)
        juce::detail::dispatchNextMessageOnSystemQueue (false);
}

} // namespace zelvane::test
