#include "ui/standalone/WindowFit.h"

#include "ui/Editor.h"

namespace zelvane::ui
{
WindowFit fitWindowToScreen (juce::Rectangle<int> usableArea, juce::BorderSize<int> frame, float savedScale,
                             std::optional<juce::Point<int>> savedPosition)
{
    // The largest scale that fits; a larger one than the user's never.
    const auto fitting = Editor::largestScaleThatFits (usableArea.getWidth() - frame.getLeftAndRight(),
                                                       usableArea.getHeight() - frame.getTopAndBottom());
    const auto scale = juce::jmin (snapDisplayScale (savedScale), fitting);

    const auto size = frame.addedTo (Editor::sizeForScale (scale));
    const auto wanted = savedPosition.value_or (usableArea.getCentre() - juce::Point<int> (size.getWidth() / 2, size.getHeight() / 2));

    // Within [area's left, area's right − width] (and the same down), or at the area's left
    // (top) edge when the window is wider (taller) than the area.
    const auto x = juce::jmax (usableArea.getX(), juce::jmin (wanted.x, usableArea.getRight() - size.getWidth()));
    const auto y = juce::jmax (usableArea.getY(), juce::jmin (wanted.y, usableArea.getBottom() - size.getHeight()));

    const auto fitsWhole = size.getWidth() <= usableArea.getWidth() && size.getHeight() <= usableArea.getHeight();
    const auto topLeft = fitsWhole ? juce::Point<int> (x, y) : usableArea.getTopLeft();

    return { scale, size.withPosition (topLeft) };
}
} // namespace zelvane::ui
