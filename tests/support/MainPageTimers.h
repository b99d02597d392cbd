#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace zelvane::ui
{
class Editor;
}

namespace zelvane::test
{
/** The timers that an open editor runs while its main page is shown, fired on a clock of their
    own instead of the framework's timer thread: the editor's 50 ms refresh, the envelope rows'
    50 ms polls, the 33 ms DCW displays and LFO preview, the 66 ms filter response strip and the
    66 ms enable polls of the filter panel and drive card, each at its own interval.

    A test steps through a second of them without waiting, and a benchmark gets the same work
    for every run whatever the machine's speed. Message thread only; the editor must outlive it. */
class MainPageTimers
{
public:
    explicit MainPageTimers (ui::Editor& editor);

    /** Advances the clock by the given time, firing every timer as it falls due (timers due at
        the same moment fire in the order above) and calling afterFiring once after each moment
        at which at least one fired, as the message loop paints between its timer callbacks. */
    void run (int milliseconds, const std::function<void()>& afterFiring = {});

    /** Milliseconds run so far. */
    int getNowMs() const noexcept { return nowMs; }

    /** Number of timers found on the page, the editor's own included. */
    int getNumTimers() const noexcept { return (int) timers.size(); }

private:
    struct Ticking
    {
        int intervalMs;
        int nextDueMs;
        std::function<void()> fire;
    };

    void add (int intervalMs, std::function<void()> fire);

    std::vector<Ticking> timers;
    int nowMs = 0;
};
} // namespace zelvane::test
