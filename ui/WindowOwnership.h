#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::ui
{
/** Names the window that a dialog belongs to, so that the window manager keeps the dialog in
    front of that window, minimises it with it and lists the two as one program's windows: on X11
    the dialog's WM_TRANSIENT_FOR property, which every window manager follows.

    Set it before the dialog's window is mapped where possible (from the dialog's
    visibilityChanged, which the framework calls just before it shows the window); set later, the
    window manager still takes it up. */

/** The owner's top-level window becomes the one dialog's window belongs to. Where owner is null,
    or not on the screen, the active top-level window other than the dialog itself is taken.
    Does nothing when either has no window on the desktop, or on systems without the property.
    Message thread. */
void setOwnerWindow (juce::Component& dialog, const juce::Component* owner);

/** Whether the dialog's window names a window it belongs to. Message thread. */
bool hasOwnerWindow (const juce::Component& dialog);

/** The native handle of the top-level window that the dialog's window belongs to, or null.
    Message thread. */
void* getOwnerWindowHandle (const juce::Component& dialog);

/** The native handle of the top-level window that holds component: its own window, or on X11
    the outermost window of another program's that it is embedded in (a plug-in's host). Null
    when it is not on the screen. Message thread. */
void* getTopLevelWindowHandle (const juce::Component& component);

/** Opens a message box with the framework's showScopedAsync and names its owner: the options'
    associated component, else owner. Message thread. */
juce::ScopedMessageBox showOwnedMessageBox (const juce::MessageBoxOptions& options,
                                            std::function<void (int)> callback,
                                            const juce::Component* owner = nullptr);

/** A program's main window as the owner of every other window the program opens and names no
    owner of its own: the framework's dialogs (the audio settings, its questions inside file
    boxes) belong to no window otherwise. It looks each time the keys move to another component,
    which a new dialog's window does as it opens or is activated. Message thread. */
class OwnerWindowKeeper : private juce::FocusChangeListener
{
public:
    /** mainWindow outlives this object. */
    explicit OwnerWindowKeeper (juce::Component& mainWindow);
    ~OwnerWindowKeeper() override;

    /** Names the main window as the owner of every window on the desktop that is shown, is a
        top-level window (menus and tooltips are none) and names no owner. Called on every
        move of the keys; public for tests. */
    void nameOwnerOfOpenWindows();

private:
    void globalFocusChanged (juce::Component*) override;

    juce::Component& mainWindow;

    JUCE_DECLARE_NON_COPYABLE (OwnerWindowKeeper)
};
} // namespace zelvane::ui
