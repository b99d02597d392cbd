#include "ui/standalone/EditorWindowKeeper.h"

#include <utility>

namespace zelvane::ui
{
namespace
{
// A window manager's drag resizes the window many times a second; the window is fitted once the
// size has held still this long and no mouse button is down, so that it does not fight the drag.
// While a button is down, the keeper looks again after the same time.
constexpr int settleDelayMs = 120;

// Turned down this often from one size, a fit is not asked again: the window manager insists.
constexpr int fitsAskedBeforeGivingIn = 2;
} // namespace

EditorWindowKeeper::EditorWindowKeeper (juce::ResizableWindow& windowToKeep, std::function<Editor*()> editorFinder)
    : window (windowToKeep), findEditor (std::move (editorFinder))
{
    if (auto* editor = findEditor())
        fittedScale = editor->getDisplayScale();

    // The server's sizes are watched from now on: one it gives before the frame's first resize is
    // known to be new.
    if (auto* peer = window.getPeer())
        collectSizesGiven (*peer);

    keepFrameButtonsFromTakingKeys();
    window.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

EditorWindowKeeper::~EditorWindowKeeper()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    window.removeComponentListener (this);
}

//==============================================================================
void EditorWindowKeeper::globalFocusChanged (juce::Component* focused)
{
    auto* editor = findEditor();

    if (editor == nullptr || ! editor->isShowing() || window.isCurrentlyBlockedByAnotherModalComponent())
        return;

    const auto windowHoldsKeys = focused == &window;
    const auto nothingHoldsKeys = focused == nullptr && window.getPeer() != nullptr && window.getPeer()->isFocused();

    if (windowHoldsKeys || nothingHoldsKeys)
        editor->grabKeyboardFocus();
}

void EditorWindowKeeper::keepFrameButtonsFromTakingKeys()
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setMouseClickGrabsKeyboardFocus (false);
}

void EditorWindowKeeper::componentChildrenChanged (juce::Component&)
{
    // The frame makes its title bar's buttons anew when its look changes.
    keepFrameButtonsFromTakingKeys();
}

//==============================================================================
void EditorWindowKeeper::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized)
        return;

    // The frame has laid the editor out anew: in the size the server had when the frame handled
    // its configure event, or in a size of its own that it sends to the server.
    if (auto* peer = window.getPeer())
    {
        collectSizesGiven (*peer);
        sizesGivenSinceFrameResize = 0;
    }

    startTimer (settleDelayMs);
}

void EditorWindowKeeper::collectSizesGiven (juce::ComponentPeer& peer)
{
    for (const auto& size : xServer.takeSizesGiven (peer))
    {
        fitAskedForGiven = fitAskedForGiven || size == fitAskedFor;
        ++sizesGivenSinceFrameResize;
    }
}

void EditorWindowKeeper::timerCallback()
{
    // A drag (the window manager's, or the frame's own border) goes on while the button is down,
    // however long the pointer rests.
    if (juce::ComponentPeer::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        return;

    stopTimer();
    settleSize();
}

void EditorWindowKeeper::settleSize()
{
    auto* editor = findEditor();
    auto* content = window.getContentComponent();
    auto* peer = window.getPeer();

    if (editor == nullptr || content == nullptr || peer == nullptr || ! content->isParentOf (editor))
        return;

    // Without a server to ask, the frame's own bounds are the best there is.
    const auto server = xServer.stateOf (*peer);
    const auto actual = server.has_value() ? juce::Rectangle<int> (server->width, server->height) : window.getLocalBounds();

    collectSizesGiven (*peer);

    // A size the server gave after the frame's last resize, which the frame has still to handle:
    // the editor has its size from before, and a fit now would bring that back. Unless the size
    // is the frame's own, the keeper looks again later; the frame's resize, once it has handled
    // the size, starts the timer anew.
    if (actual != window.getLocalBounds() && sizesGivenSinceFrameResize > 0)
    {
        startTimer (settleDelayMs);
        return;
    }

    // The window had the size last asked for at some moment since: that fit was not turned down,
    // whatever size came after it.
    if (const auto fitGiven = std::exchange (fitAskedForGiven, false); actual != fitAskedFrom || fitGiven)
    {
        fitAskedFrom = {};
        fitsAsked = 0;
    }

    const auto held = (server.has_value() && server->heldByWindowManager) || fitsAsked >= fitsAskedBeforeGivingIn;

    if (held != editor->isSizeHeldFromOutside())
    {
        // The scale the window had when it last held the editor exactly: before the window
        // manager's size came, the editor snapped to that size as to any other.
        if (held)
            editor->holdSizeFromOutside (fittedScale);
        else
            editor->releaseSizeHeldFromOutside();

        // The frame gives the editor its whole area again, to fill or to snap from.
        content->resized();
    }

    if (held)
    {
        // The frame lays the editor out in the size it recorded; make that the window's. The
        // server has it already, so the window does not change there.
        if (window.getLocalBounds() != actual)
            window.setSize (actual.getWidth(), actual.getHeight());

        return;
    }

    // The content holds the editor from its top left corner (below the frame's notice, when it
    // shows one) to its bottom right one.
    const auto editorArea = content->getLocalArea (editor, editor->getLocalBounds());
    const auto border = window.getContentComponentBorder();
    const auto wanted = juce::Rectangle<int> (editorArea.getRight() + border.getLeftAndRight(),
                                              editorArea.getBottom() + border.getTopAndBottom());

    if (actual == wanted)
    {
        fitAskedFrom = {};
        fitsAsked = 0;
        fittedScale = editor->getDisplayScale();
        return;
    }

    fitAskedFrom = actual;
    fitAskedFor = wanted;
    ++fitsAsked;

    // Either way the frame then records the size asked for, so that an answer with any other
    // size comes back as a resize. The frame may record it already, with the server's still
    // different: then only the server can be asked.
    if (window.getLocalBounds() != wanted)
        window.setSize (wanted.getWidth(), wanted.getHeight());
    else
        xServer.requestSize (*peer, wanted.getWidth(), wanted.getHeight());
}
} // namespace zelvane::ui
