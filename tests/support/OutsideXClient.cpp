/*
 * Opens a separate connection to the X server and changes or measures windows through it by their
 * ids. The libX11 functions are looked up at run time, so the headers supply only types and
 * constants. The constructor leaves x null unless each lookup and the connection succeed, and the
 * other methods check for that before using it.
 */
#include "support/OutsideXClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <type_traits>

namespace zelvane::test
{
// Pointer types come from the header's own declarations, so calls through them are type-checked
// like direct ones.
struct OutsideXClient::Library
{
    decltype (&::XOpenDisplay) openDisplay = nullptr;
    decltype (&::XCloseDisplay) closeDisplay = nullptr;
    decltype (&::XGetGeometry) getGeometry = nullptr;
    decltype (&::XResizeWindow) resizeWindow = nullptr;
    decltype (&::XInternAtom) internAtom = nullptr;
    decltype (&::XChangeProperty) changeProperty = nullptr;
    decltype (&::XDeleteProperty) deleteProperty = nullptr;
    decltype (&::XSync) sync = nullptr;
    ::Display* display = nullptr;
};

OutsideXClient::OutsideXClient()
{
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY);

    if (library == nullptr)
        return;

    auto lib = std::make_unique<Library>();
    const auto find = [library] (auto& function, const char* name)
    {
        // The auto& parameter makes decltype a reference type, which has to be stripped to get the
        // pointer type for the cast.
        function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (dlsym (library, name));
        return function != nullptr;
    };

    if (! (find (lib->openDisplay, "XOpenDisplay") && find (lib->closeDisplay, "XCloseDisplay")
           && find (lib->getGeometry, "XGetGeometry") && find (lib->resizeWindow, "XResizeWindow")
           && find (lib->internAtom, "XInternAtom") && find (lib->changeProperty, "XChangeProperty")
           && find (lib->deleteProperty, "XDeleteProperty") && find (lib->sync, "XSync")))
        return;

    lib->display = lib->openDisplay (nullptr);

    if (lib->display != nullptr)
        x = std::move (lib);
}

OutsideXClient::~OutsideXClient()
{
    if (x != nullptr)
        x->closeDisplay (x->display);
}

std::optional<OutsideXClient::Size> OutsideXClient::sizeOf (unsigned long window) const
{
    ::Window root = 0;
    int left = 0, top = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;

    // The null test must come first, as the call goes through x. XGetGeometry returns 0 on
    // failure, and the width and height it gives leave out the border.
    if (x == nullptr || x->getGeometry (x->display, window, &root, &left, &top, &width, &height, &border, &depth) == 0)
        return std::nullopt;

    return Size { (int) width, (int) height };
}

void OutsideXClient::resize (unsigned long window, Size size) const
{
    if (x == nullptr)
        return;

    x->resizeWindow (x->display, window, (unsigned int) size.width, (unsigned int) size.height);
    // Without this the request could stay in the client's output buffer. False keeps events that
    // are already queued.
    x->sync (x->display, False);
}

void OutsideXClient::setMaximised (unsigned long window, bool maximised) const
{
    if (x == nullptr)
        return;

    // False here means "create the atom if it does not exist", so a bare server works too.
    const auto state = x->internAtom (x->display, "_NET_WM_STATE", False);

    if (maximised)
    {
        const ::Atom atoms[] { x->internAtom (x->display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                               x->internAtom (x->display, "_NET_WM_STATE_MAXIMIZED_HORZ", False) };
        // Format 32 data is read as an array of C longs, which Atom matches, and the 2 counts
        // elements, not bytes. Replace mode drops other states the property held.
        x->changeProperty (x->display, window, state, XA_ATOM, 32, PropModeReplace,
                           reinterpret_cast<const unsigned char*> (atoms), 2);
    }
    else
    {
        // Removes the whole property, and with it states other than the two maximised ones.
        x->deleteProperty (x->display, window, state);
    }

    x->sync (x->display, False);
}
} // namespace zelvane::test
