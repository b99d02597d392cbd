/*
 * Asks the X server itself, over a second display connection, how large a framework window is and
 * whether it is maximised or full screen, requests new sizes, and collects the sizes the server
 * reports. The constructor opens the connection once; when that fails, it stays null and the
 * methods return empty results or false. Sizes pass between the caller's units and X pixels
 * through the peer's scale factor. takeSizesGiven remembers the window it watches, so sizes given
 * before its first call for a window are not reported.
 */
#include "ui/XServerWindows.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>
 #include <dlfcn.h>
#endif

namespace zelvane::ui
{
#if JUCE_LINUX || JUCE_BSD
/** The few X library calls used here, looked up in the library the framework opens (it is
    never unloaded), and a display connection of their own. */
struct XServerWindows::Connection
{
    decltype (&::XOpenDisplay) openDisplay = nullptr;
    decltype (&::XCloseDisplay) closeDisplay = nullptr;
    decltype (&::XGetGeometry) getGeometry = nullptr;
    decltype (&::XInternAtom) internAtom = nullptr;
    decltype (&::XGetWindowProperty) getWindowProperty = nullptr;
    decltype (&::XFree) freeData = nullptr;
    decltype (&::XResizeWindow) resizeWindow = nullptr;
    decltype (&::XSync) sync = nullptr;
    decltype (&::XSelectInput) selectInput = nullptr;
    decltype (&::XPending) pending = nullptr;
    decltype (&::XNextEvent) nextEvent = nullptr;

    ::Display* display = nullptr;
    ::Window watched = 0;
    ::Atom state = 0, maximisedVertically = 0, maximisedHorizontally = 0, fullScreen = 0;

    static std::unique_ptr<Connection> open()
    {
        auto* library = dlopen ("libX11.so.6", RTLD_LAZY);

        if (library == nullptr)
            return nullptr;

        auto c = std::make_unique<Connection>();

        // The pointer type is deduced from the field, so the name passed has to be the function
        // that field was declared with; nothing checks the pair.
        const auto find = [library] (auto& function, const char* name)
        {
            function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (dlsym (library, name));
            return function != nullptr;
        };

        if (! (find (c->openDisplay, "XOpenDisplay") && find (c->closeDisplay, "XCloseDisplay")
               && find (c->getGeometry, "XGetGeometry") && find (c->internAtom, "XInternAtom")
               && find (c->getWindowProperty, "XGetWindowProperty") && find (c->freeData, "XFree")
               && find (c->resizeWindow, "XResizeWindow") && find (c->sync, "XSync")
               && find (c->selectInput, "XSelectInput") && find (c->pending, "XPending")
               && find (c->nextEvent, "XNextEvent")))
            return nullptr;

        // The display the framework connects to: the one DISPLAY names.
        c->display = c->openDisplay (nullptr);

        if (c->display == nullptr)
            return nullptr;

        // False has the server create an atom that nobody has named yet, so the values need no
        // check for None later. Atoms last as long as the server runs, so one lookup is enough.
        c->state = c->internAtom (c->display, "_NET_WM_STATE", False);
        c->maximisedVertically = c->internAtom (c->display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        c->maximisedHorizontally = c->internAtom (c->display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        c->fullScreen = c->internAtom (c->display, "_NET_WM_STATE_FULLSCREEN", False);
        return c;
    }

    ~Connection()
    {
        // display is set only after every function was found, so closeDisplay is valid here; a
        // failed open leaves display null and closes nothing.
        if (display != nullptr)
            closeDisplay (display);
    }

    bool isHeldByWindowManager (::Window window) const
    {
        ::Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        // The length counts 32-bit units, so up to 64 states are read. A window without the
        // property gives no data and counts as not held.
        if (getWindowProperty (display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &remaining, &data) != Success
            || data == nullptr)
            return false;

        auto held = false;

        if (type == XA_ATOM && format == 32)
        {
            // Format 32 properties arrive as longs, whatever their size on the wire.
            const auto* atoms = reinterpret_cast<const ::Atom*> (data);

            // One match is enough: a window maximised only vertically is held too.
            for (unsigned long i = 0; i < count; ++i)
                held = held || atoms[i] == maximisedVertically || atoms[i] == maximisedHorizontally || atoms[i] == fullScreen;
        }

        freeData (data);
        return held;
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

    if (window == 0 || connection->getGeometry (connection->display, window, &root, &x, &y, &width, &height, &borderWidth, &depth) == 0)
        return std::nullopt;

    // X reports pixels: a width of 1500 at a scale of 1.5 is returned as 1000.
    const auto scale = peer.getPlatformScaleFactor();
    return WindowState { juce::roundToInt (width / scale), juce::roundToInt (height / scale),
                         connection->isHeldByWindowManager (window) };
}

// True means that the request was sent, not that the window has the size: a window manager may
// change or refuse it. The size really given shows up in stateOf or takeSizesGiven.
bool XServerWindows::requestSize (juce::ComponentPeer& peer, int width, int height) const
{
    const auto window = windowOf (peer);

    if (connection == nullptr || window == 0 || width <= 0 || height <= 0)
        return false;

    const auto scale = peer.getPlatformScaleFactor();
    connection->resizeWindow (connection->display, window, (unsigned int) juce::roundToInt (width * scale),
                              (unsigned int) juce::roundToInt (height * scale));
    // Requests wait in a buffer on this connection, which has no event loop to flush it, so the
    // resize could stay unsent. False keeps the events already queued for takeSizesGiven.
    connection->sync (connection->display, False);
    return true;
}

std::vector<juce::Rectangle<int>> XServerWindows::takeSizesGiven (juce::ComponentPeer& peer)
{
    std::vector<juce::Rectangle<int>> sizes;
    const auto window = windowOf (peer);

    if (connection == nullptr || window == 0)
        return sizes;

    auto& c = *connection;

    if (c.watched != window)
    {
        // Each client chooses its own events on a window: this takes nothing from the framework.
        if (c.watched != 0)
            c.selectInput (c.display, c.watched, NoEventMask);

        // The sync has the server handle the selection before this goes on, so a resize that
        // follows is reported.
        c.selectInput (c.display, window, StructureNotifyMask);
        c.sync (c.display, False);
        c.watched = window;
    }

    // Every event this connection gets is read, so none piles up.
    const auto scale = peer.getPlatformScaleFactor();

    // XNextEvent blocks on an empty queue, so it is called only while XPending counts an event.
    while (c.pending (c.display) > 0)
    {
        ::XEvent event;
        c.nextEvent (c.display, &event);

        // Events of a window watched earlier may still be queued and are dropped. A mere move
        // sends ConfigureNotify too, so a size can appear more than once; the oldest comes first.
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
