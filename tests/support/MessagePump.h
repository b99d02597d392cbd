#pragma once

#include <functional>

namespace zelvane::test
{

/** Dispatches pending messages on the test's (message) thread until the condition holds or the
    time runs out. Returns whether the condition held. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 2000);

/** Dispatches whatever messages arrive during the given time. */
void pumpMessagesFor (int milliseconds);

} // namespace zelvane::test
