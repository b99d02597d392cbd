#pragma once

#include <memory>
#include <optional>

namespace zelvane::test
{
/** Another client of the tests' X server, doing to a window what a window manager or a tool
    such as xdotool does from outside the program: resizing it, marking it maximised, and reading
    back the size the server gives it. Sizes in pixels of the server. */
class OutsideXClient
{
public:
    /** Connects to the server DISPLAY names; isConnected says whether that worked. */
    OutsideXClient();
    ~OutsideXClient();

    bool isConnected() const noexcept { return x != nullptr; }

    struct Size
    {
        int width = 0, height = 0;
        bool operator== (const Size& other) const { return width == other.width && height == other.height; }
    };

    /** The window's size on the server now; nothing when it cannot be read. */
    std::optional<Size> sizeOf (unsigned long window) const;

    /** Resizes the window, as "xdotool windowsize" does, and waits until the server has done it. */
    void resize (unsigned long window, Size size) const;

    /** Writes the window's _NET_WM_STATE as a window manager does when it maximises the window
        (both ways) or restores it. */
    void setMaximised (unsigned long window, bool maximised) const;

private:
    struct Library;
    std::unique_ptr<Library> x;
};
} // namespace zelvane::test
