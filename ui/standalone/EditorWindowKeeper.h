#pragma once

#include "ui/Editor.h"
#include "ui/standalone/XServerWindows.h"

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

    Size: the frame fits the editor into whatever size the window manager or another program
    gives the window (the editor snaps to one of its scales), but leaves the window at that size,
    the editor cut off or in bands; and when the size came in a configure event, the frame records
    the editor's size as the window's without sending it to the X server, so its own bounds are no
    guide. Once the size has held still for a moment and no mouse button is down (a drag has
    ended), the window is given the size that holds the editor exactly, as the server reports
    sizes. A window that the window manager holds maximised or full screen keeps its size: the
    editor then shows at the largest scale that fits, centred in its own background. So does one
    whose window manager turns the fitted size down twice from the same size.

    The server's size is read over a connection of the keeper's own, and can be newer than the
    one the frame has laid the editor out in: the frame's configure event for it may still wait
    in the message queue when the settle comes due (a busy message thread). Fitted then, the
    window would be given back the editor's size from before, undoing the new one. So the keeper
    fits only a size the frame has handled, and otherwise looks again a moment later; the frame's
    resize, once it has handled the size, starts the settle anew anyway.

    Message thread. */
class EditorWindowKeeper : private juce::FocusChangeListener,
                           private juce::ComponentListener,
                           private juce::Timer
{
public:
    /** findEditor gives the editor inside the window's content, or nullptr while there is none
        (the frame builds a new one when it resets). The window outlives this object. */
    EditorWindowKeeper (juce::ResizableWindow& window, std::function<Editor*()> findEditor);
    ~EditorWindowKeeper() override;

private:
    friend struct EditorWindowKeeperTestAccess;

    void globalFocusChanged (juce::Component* focused) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentChildrenChanged (juce::Component&) override;
    void timerCallback() override;

    void keepFrameButtonsFromTakingKeys();

    /** After a resize has settled: holds the editor in a size the window manager keeps, or asks
        for the size that holds the editor exactly. */
    void settleSize();

    /** Takes note of the sizes the server has given the window up to now. */
    void collectSizesGiven (juce::ComponentPeer&);

    juce::ResizableWindow& window;
    std::function<Editor*()> findEditor;
    XServerWindows xServer;

    // The size a fit was last asked from, the size asked for and how many times: the window
    // manager is taken to insist once it has turned the fit down this often.
    juce::Rectangle<int> fitAskedFrom, fitAskedFor;
    int fitsAsked = 0;

    // The editor's scale when the window last held it exactly.
    float fittedScale = 1.0f;

    // Whether the server has given the window the size last asked for since the last settle, and
    // how many sizes it has given since the frame last resized the window: the frame has handled
    // every size before that resize (handling a configure event, it reads the server's size as it
    // is then), but not these.
    bool fitAskedForGiven = false;
    int sizesGivenSinceFrameResize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorWindowKeeper)
};
} // namespace zelvane::ui
