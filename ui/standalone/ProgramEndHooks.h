#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace zelvane::ui
{
/** SIGTERM and SIGHUP as quit requests for the standalone program. They are what `kill`, a
    system shutdown, audio session managers and a closing terminal send; without this the process
    would end at once, saving nothing. (The framework itself turns SIGINT into a quit.)

    The signal handler only writes a byte to a pipe, which is async-signal-safe; the message
    thread's event loop reads it and calls onQuitRequest there. A signal that arrives before the
    event loop runs waits in the pipe. While the object lives it owns both signals' handlers;
    its destructor puts back the ones before it.

    One at a time in a process; Linux only (elsewhere it does nothing). Message thread. */
class QuitSignals final
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequest);
    ~QuitSignals();

private:
    std::function<void()> onQuitRequest;

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};

/** Gives the standalone program a last chance to save when its connection to the X display
    breaks (the X server ends or crashes, a logout closes the connection). The X library then
    ends the process with status 1 as soon as its error handlers return, so nothing of the usual
    shutdown runs; beforeTheEnd is called first, on the message thread, which is where every
    X call of the framework happens. The framework's own handler runs after it.

    Create it after the first window (the framework installs its handler with the display
    connection) and delete it before the display is closed. One at a time in a process; Linux
    only (elsewhere it does nothing). Message thread. */
class DisplayLossHook final
{
public:
    explicit DisplayLossHook (std::function<void()> beforeTheEnd);
    ~DisplayLossHook();

private:
    std::function<void()> beforeTheEnd;

    JUCE_DECLARE_NON_COPYABLE (DisplayLossHook)
};
} // namespace zelvane::ui
