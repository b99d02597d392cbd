#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace zelvane::ui
{
/** A connection of its own to the X server, for what the framework leaves out: the size a
    top-level window really has there, whether the window manager holds it maximised or full
    screen, and a new size asked of the server directly.

    The framework records the size of every configure event in its own bounds, and a size that
    its content then chooses inside such an event is recorded too but never sent to the server:
    its bounds can differ from the window's. The server is the one to ask.

    The X library is called through the framework's own table of its calls, loaded at run time,
    so nothing that loads the plug-in needs it. Without a server (or on another system) every
    query answers nothing and every request does nothing. Sizes are in the framework's logical
    pixels.

    Message thread. */
class XServerWindows
{
public:
    XServerWindows();
    ~XServerWindows();

    /** What the server and the window manager say about a window. */
    struct WindowState
    {
        int width = 0, height = 0;

        /** Maximised (either way) or full screen: the window manager keeps the size. */
        bool heldByWindowManager = false;
    };

    /** The window of a peer as the server has it now; nothing without a server or a window. */
    std::optional<WindowState> stateOf (juce::ComponentPeer&) const;

    /** Asks the server (and so the window manager) to give the window this size, its top left
        corner staying where it is. False when there is no server to ask. */
    bool requestSize (juce::ComponentPeer&, int width, int height) const;

    /** The sizes the server has given the window since the last call, in order, up to the
        moment of this one (it waits for the server's answer): the window manager's answers among
        them, and a size repeated when only the position changed. The first call for a window
        starts the watch (it gives nothing, or only what came while it asked). Only one window is
        watched at a time. */
    std::vector<juce::Rectangle<int>> takeSizesGiven (juce::ComponentPeer&);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XServerWindows)
};
} // namespace zelvane::ui
