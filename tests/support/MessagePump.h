#pragma once

#include <functional>

namespace zelvane::test
{

/** Dispatches pending messages on the test's (message) thread until the condition holds or the
    time runs out. Returns whether the condition held. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 2000);

/** Dispatches messages until the count has stayed the same for quietMs (a window's paints after
    it appears, say, which a loaded machine may deliver late), or the time runs out. Returns whether
    it went quiet. */
bool pumpMessagesUntilQuiet (const std::function<int()>& count, int quietMs = 200, int timeoutMs = 5000);

/** Dispatches whatever messages arrive during the given time. */
void pumpMessagesFor (int milliseconds);

/** Runs the message loop for the given time as the program's own loop does: asleep until the next
    message arrives rather than looking for one every millisecond. It returns after the first message
    past the time, so something must keep messages coming (a timer). */
void runMessageLoopFor (int milliseconds);

} // namespace zelvane::test
