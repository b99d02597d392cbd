// The framework's X11 declarations (its own function table of the X library, loaded at run
// time) come with its header when this is set before it; other systems ignore it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/standalone/XServerWindows.h"

namespace zelvane::ui
{
#if JUCE_LINUX || JUCE_BSD
/** A display connection of its own, through the framework's table of X library calls. */
struct XServerWindows::Connection
{
    ::Display* display = nullptr;
    ::Window watched = 0;
    ::Atom state = 0, maximisedVertically = 0, maximisedHorizontally = 0, fullScreen = 0;

    static std::unique_ptr<Connection> open()
    {
        // The framework has loaded the X library's calls once it is connected itself.
        if (juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
            return nullptr;

        auto& x = *juce::X11Symbols::getInstance();
        auto c = std::make_unique<Connection>();

        // The display the framework connects to: the one DISPLAY names.
        c->display = x.xOpenDisplay (nullptr);

        if (c->display == nullptr)
            return nullptr;

        c->state = x.xInternAtom (c->display, "_NET_WM_STATE", False);
        c->maximisedVertically = x.xInternAtom (c->display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        c->maximisedHorizontally = x.xInternAtom (c->display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        c->fullScreen = x.xInternAtom (c->display, "_NET_WM_STATE_FULLSCREEN", False);
        return c;
    }

    ~Connection()
    {
        if (display != nullptr)
            juce::X11Symbols::getInstance()->xCloseDisplay (display);
    }

    bool isHeldByWindowManager (::Window window) const
    {
        const juce::XWindowSystemUtilities::GetXProperty read (display, window, state, 0, 64, false, XA_ATOM);

        if (! read.success || read.data == nullptr || read.actualType != XA_ATOM || read.actualFormat != 32)
            return false;

        // Format 32 properties arrive as longs, whatever their size on the wire.
        const auto* atoms = reinterpret_cast<const unsigned long*> (read.data);

        for (unsigned long i = 0; i < read.numItems; ++i)
            if (atoms[i] == maximisedVertically || atoms[i] == maximisedHorizontally || atoms[i] == fullScreen)
                return true;

        return false;
    }
};

namespace
{
::Window windowOf (juce::ComponentPeer& peer)
{
    return (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());
}
} // namespace

XServerWindows::XServerWindows() : connection (Connection::open()) {}

XServerWindows::~XServerWindows() = default;

std::optional<XServerWindows::WindowState> XServerWindows::stateOf (juce::ComponentPeer& peer) const
{
    if (connection == nullptr)
        return std::nullopt;

    const auto window = windowOf (peer);
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, borderWidth = 0, depth = 0;

    if (window == 0 || juce::X11Symbols::getInstance()->xGetGeometry (connection->display, window, &root, &x, &y, &width, &height, &borderWidth, &depth) == 0)
        return std::nullopt;

    const auto scale = peer.getPlatformScaleFactor();
    return WindowState { juce::roundToInt (width / scale), juce::roundToInt (height / scale),
                         connection->isHeldByWindowManager (window) };
}

bool XServerWindows::requestSize (juce::ComponentPeer& peer, int width, int height) const
{
    const auto window = windowOf (peer);

    if (connection == nullptr || window == 0 || width <= 0 || height <= 0)
        return false;

    const auto scale = peer.getPlatformScaleFactor();
    auto& x = *juce::X11Symbols::getInstance();
    x.xResizeWindow (connection->display, window, (unsigned int) juce::roundToInt (width * scale),
                     (unsigned int) juce::roundToInt (height * scale));
    x.xSync (connection->display, False);
    return true;
}

std::vector<juce::Rectangle<int>> XServerWindows::takeSizesGiven (juce::ComponentPeer& peer)
{
    std::vector<juce::Rectangle<int>> sizes;
    const auto window = windowOf (peer);

    if (connection == nullptr || window == 0)
        return sizes;

    auto& c = *connection;
    auto& x = *juce::X11Symbols::getInstance();

    if (c.watched != window)
    {
        // Each client chooses its own events on a window: this takes nothing from the framework.
        if (c.watched != 0)
            x.xSelectInput (c.display, c.watched, NoEventMask);

        x.xSelectInput (c.display, window, StructureNotifyMask);
        c.watched = window;
    }

    // Every event this connection gets is read, so none piles up; after a round trip, every one
    // the server has sent so far has arrived.
    x.xSync (c.display, False);
    const auto scale = peer.getPlatformScaleFactor();

    while (x.xPending (c.display) > 0)
    {
        ::XEvent event;
        x.xNextEvent (c.display, &event);

        if (event.type == ConfigureNotify && event.xconfigure.window == window)
            sizes.emplace_back (juce::roundToInt (event.xconfigure.width / scale), juce::roundToInt (event.xconfigure.height / scale));
    }

    return sizes;
}
#else
struct XServerWindows::Connection {};

XServerWindows::XServerWindows() = default;
XServerWindows::~XServerWindows() = default;

std::optional<XServerWindows::WindowState> XServerWindows::stateOf (juce::ComponentPeer&) const { return std::nullopt; }
bool XServerWindows::requestSize (juce::ComponentPeer&, int, int) const { return false; }
std::vector<juce::Rectangle<int>> XServerWindows::takeSizesGiven (juce::ComponentPeer&) { return {}; }
#endif
} // namespace zelvane::ui
