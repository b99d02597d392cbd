/*
 * Steps the message queue one message at a time until a condition, a quiet spell or a deadline
 * ends the wait. The pump functions poll and sleep for 1 ms when the queue is empty, while
 * runMessageLoopFor blocks inside the dispatch call.
 */
#include "support/MessagePump.h"

#include <juce_events/juce_events.h>

// The framework's own one-message step; modal loops are off in this build, so tests drive the
// queue with it directly.
namespace juce::detail
{
// Passing true returns at once when the queue is empty; passing false waits for a message.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace zelvane::test
{

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto endTime = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        // Asks once more at the deadline, so a condition that another thread has met since the
        // loop test still counts.
        if (juce::Time::getMillisecondCounter() >= endTime)
            return condition();

        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

bool pumpMessagesUntilQuiet (const std::function<int()>& count, int quietMs, int timeoutMs)
{
    const auto endTime = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    auto last = count();
    auto lastChange = juce::Time::getMillisecondCounter();

    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();
        // The unsigned difference stays right when the millisecond counter wraps. Quiet is tested
        // before the deadline, so it wins when both are reached together.
        if (now - lastChange >= static_cast<juce::uint32> (quietMs))
            return true;
        if (now >= endTime)
            return false;

        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);

        // A change restarts the quiet spell: with quietMs at 200, a last change at 150 ms ends the
        // wait at about 350 ms.
        if (const auto current = count(); current != last)
        {
            last = current;
            lastChange = juce::Time::getMillisecondCounter();
        }
    }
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
