// A bare X server without a window manager (the tests' Xvfb) lacks the window-manager atoms,
// and the framework's X11 layer asks for the window state through WM_STATE without checking
// that it exists, which ends the process with BadAtom as soon as a top-level window opens.
// Before main, this creates the atoms the framework looks up "if they exist", on a connection
// kept open for the whole run so the server does not reset and drop them.

#include <dlfcn.h>
#include <cstdlib>
#include <initializer_list>

namespace
{
using Display = struct _XDisplay;
using OpenDisplayFn = Display* (*) (const char*);
using InternAtomFn = unsigned long (*) (Display*, const char*, int);

bool createWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;

    auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr)
        return false;

    auto openDisplay = reinterpret_cast<OpenDisplayFn> (dlsym (library, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtomFn> (dlsym (library, "XInternAtom"));
    if (openDisplay == nullptr || internAtom == nullptr)
        return false;

    auto* display = openDisplay (nullptr);
    if (display == nullptr)
        return false;

    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                              "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                              "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS" })
        internAtom (display, name, 0);

    // The connection stays open on purpose (see above).
    return true;
}

[[maybe_unused]] const bool windowManagerAtomsCreated = createWindowManagerAtoms();
} // namespace
