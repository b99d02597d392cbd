// The framework's X11 declarations (its own function table of the X library, loaded at run
// time, and its display connection) come with its header when this is set before it; other
// systems ignore it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/WindowOwnership.h"

namespace zelvane::ui
{
namespace
{
const juce::Component* ownerOrActiveWindow (const juce::Component& dialog, const juce::Component* owner)
{
    if (owner != nullptr && owner->isShowing())
        return owner;

    // The window the user was working in: a menu's window is none, so a dialog opened from a
    // menu finds the window the menu belongs to.
    auto* active = juce::TopLevelWindow::getActiveTopLevelWindow();
    return active != &dialog ? active : nullptr;
}

#if JUCE_LINUX || JUCE_BSD
::Window windowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle())) : 0;
}

::Display* display()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

bool hasProperty (::Display* d, ::Window window, Atom property)
{
    const juce::XWindowSystemUtilities::GetXProperty read (d, window, property, 0, 1, false, AnyPropertyType);
    return read.success && read.actualFormat != 0 && read.numItems > 0;
}

/** The window itself when it is a top-level one: one the window manager looks after (it has
    WM_STATE), or a child of the root. Else the nearest such window around it. */
::Window topLevelAround (::Display* d, ::Window window)
{
    auto& x = *juce::X11Symbols::getInstance();
    const auto wmState = juce::XWindowSystemUtilities::Atoms::getIfExists (d, "WM_STATE");

    for (int depth = 0; window != 0 && depth < 32; ++depth)
    {
        if (wmState != 0 && hasProperty (d, window, wmState))
            return window;

        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int numChildren = 0;

        if (x.xQueryTree (d, window, &root, &parent, &children, &numChildren) == 0)
            return window;

        if (children != nullptr)
            x.xFree (children);

        if (parent == 0 || parent == root)
            return window;

        window = parent;
    }

    return window;
}

::Window readOwner (::Display* d, ::Window window)
{
    const juce::XWindowSystemUtilities::GetXProperty read (d, window, XA_WM_TRANSIENT_FOR, 0, 1, false, XA_WINDOW);

    if (! read.success || read.actualType != XA_WINDOW || read.actualFormat != 32 || read.numItems == 0 || read.data == nullptr)
        return 0;

    // Xlib hands 32-bit items over as longs.
    return static_cast<::Window> (*reinterpret_cast<const unsigned long*> (read.data));
}
#endif
} // namespace

void* getTopLevelWindowHandle (const juce::Component& component)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto window = windowOf (component);

    if (window == 0 || display() == nullptr)
        return nullptr;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (topLevelAround (display(), window)));
   #else
    auto* peer = component.getPeer();
    return peer != nullptr ? peer->getNativeHandle() : nullptr;
   #endif
}

void setOwnerWindow (juce::Component& dialog, const juce::Component* owner)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto dialogWindow = windowOf (dialog);
    auto* ownerComponent = ownerOrActiveWindow (dialog, owner);

    if (dialogWindow == 0 || ownerComponent == nullptr || display() == nullptr)
        return;

    const auto ownerWindow = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (getTopLevelWindowHandle (*ownerComponent)));

    if (ownerWindow == 0 || ownerWindow == dialogWindow)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto& x = *juce::X11Symbols::getInstance();
    const unsigned long value = ownerWindow;
    x.xChangeProperty (display(), dialogWindow, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*> (&value), 1);
    x.xFlush (display());
   #else
    juce::ignoreUnused (dialog, owner);
   #endif
}

bool hasOwnerWindow (const juce::Component& dialog)
{
    return getOwnerWindowHandle (dialog) != nullptr;
}

void* getOwnerWindowHandle (const juce::Component& dialog)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto window = windowOf (dialog);

    if (window == 0 || display() == nullptr)
        return nullptr;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (readOwner (display(), window)));
   #else
    juce::ignoreUnused (dialog);
    return nullptr;
   #endif
}

juce::ScopedMessageBox showOwnedMessageBox (const juce::MessageBoxOptions& options,
                                            std::function<void (int)> callback,
                                            const juce::Component* owner)
{
    auto box = juce::AlertWindow::showScopedAsync (options, std::move (callback));

    // The framework opens the box from a message of its own; this one comes after it, when the
    // box is shown, modal, in front of the rest.
    const juce::Component::SafePointer<juce::Component> ownerWindow (const_cast<juce::Component*> (
        options.getAssociatedComponent() != nullptr ? options.getAssociatedComponent() : owner));
    const auto title = options.getTitle();

    juce::MessageManager::callAsync ([ownerWindow, title]
    {
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = 0; i < modal.getNumModalComponents(); ++i)
        {
            auto* shown = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i));

            if (shown != nullptr && shown->getName() == title && shown->isOnDesktop() && ! hasOwnerWindow (*shown))
            {
                setOwnerWindow (*shown, ownerWindow.getComponent());
                return;
            }
        }
    });

    return box;
}

//==============================================================================
OwnerWindowKeeper::OwnerWindowKeeper (juce::Component& window) : mainWindow (window)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

OwnerWindowKeeper::~OwnerWindowKeeper()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void OwnerWindowKeeper::globalFocusChanged (juce::Component*)
{
    nameOwnerOfOpenWindows();
}

void OwnerWindowKeeper::nameOwnerOfOpenWindows()
{
    if (! mainWindow.isOnDesktop())
        return;

    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* window = desktop.getComponent (i);

        if (window == nullptr || window == &mainWindow || ! window->isVisible()
            || dynamic_cast<juce::TopLevelWindow*> (window) == nullptr)
            continue;

        if (! hasOwnerWindow (*window))
            setOwnerWindow (*window, &mainWindow);
    }
}
} // namespace zelvane::ui
