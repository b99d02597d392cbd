#include "ui/EditorWindowKeeper.h"

namespace zelvane::ui
{
namespace
{
// A window manager's drag resizes the window many times a second; the window is fitted once the
// size has held still this long, so that it does not fight the drag.
constexpr int settleDelayMs = 120;
} // namespace

EditorWindowKeeper::EditorWindowKeeper (juce::ResizableWindow& windowToKeep, std::function<juce::Component*()> editorFinder)
    : window (windowToKeep), findEditor (std::move (editorFinder))
{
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
    if (wasResized)
        startTimer (settleDelayMs);
}

void EditorWindowKeeper::timerCallback()
{
    stopTimer();
    fitWindowToEditor();
}

void EditorWindowKeeper::fitWindowToEditor()
{
    auto* editor = findEditor();
    auto* content = window.getContentComponent();

    if (editor == nullptr || content == nullptr || ! content->isParentOf (editor))
        return;

    // The content holds the editor from its top left corner (below the frame's notice, when it
    // shows one) to its bottom right one.
    const auto editorArea = content->getLocalArea (editor, editor->getLocalBounds());
    const auto wanted = juce::Rectangle<int> (editorArea.getRight(), editorArea.getBottom());

    if (content->getLocalBounds() == wanted)
    {
        lastFittedFrom = {};
        return;
    }

    if (window.getLocalBounds() == lastFittedFrom)
        return;

    lastFittedFrom = window.getLocalBounds();
    window.setContentComponentSize (wanted.getWidth(), wanted.getHeight());
}
} // namespace zelvane::ui
