#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zelvane::ui
{
/** Looks after the standalone program's window around the editor, in what the framework's
    frame leaves undone. A plug-in's editor lives in its host's window and has none of this: there
    it takes the keys only when the user clicks into it.

    Keys: when the window is activated and nothing in it had the keys (its first showing, a return
    from another window after a text field closed on the way out, a click on its title bar), the
    framework gives them to the window itself, which does nothing with them. Whenever the window
    itself holds the keys, or nothing does while the window system has them in this window, the
    editor takes them. The frame's own buttons (Options, minimise, close) take none from a click,
    so the keys are still the editor's when the menu or window such a button opened closes.

    Size: the frame fits the editor into a size that the window manager or another program sets
    (the editor snaps to one of its scales), but leaves the window at that size, the editor cut
    off or in bands. A moment after any change of the window's size, the window takes the
    editor's size again; once per size, so that a window manager that insists on its size keeps
    it.

    Message thread. */
class EditorWindowKeeper : private juce::FocusChangeListener,
                           private juce::ComponentListener,
                           private juce::Timer
{
public:
    /** findEditor gives the editor inside the window's content, or nullptr while there is none
        (the frame builds a new one when it resets). The window outlives this object. */
    EditorWindowKeeper (juce::ResizableWindow& window, std::function<juce::Component*()> findEditor);
    ~EditorWindowKeeper() override;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentChildrenChanged (juce::Component&) override;
    void timerCallback() override;

    void keepFrameButtonsFromTakingKeys();

    /** Brings the window to the size that holds its editor exactly; does nothing when it does,
        or when it was already tried at this size. */
    void fitWindowToEditor();

    juce::ResizableWindow& window;
    std::function<juce::Component*()> findEditor;
    juce::Rectangle<int> lastFittedFrom;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorWindowKeeper)
};
} // namespace zelvane::ui
