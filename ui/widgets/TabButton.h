#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::ui::widgets
{
/** A toggle tab: clicking toggles it, its text is drawn upper-cased in the section style on the
    shared control fill. 96 × 44 until its owner resizes it; the owner binds or groups it.
    Message thread only. */
class TabButton : public juce::Button
{
public:
    static constexpr int defaultWidth = 96;
    static constexpr int defaultHeight = 44;

    explicit TabButton (const juce::String& caption);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabButton)
};

/** Text colour of a tab or segment: bright when highlighted or on, dim grey when disabled. */
juce::Colour toggleTextColour (const juce::Button& button, bool highlighted);
} // namespace zelvane::ui::widgets
