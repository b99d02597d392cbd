#pragma once

#include "ui/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::ui::views
{
/** A filled accent button (the browser's LOAD); its accessible title is its text. */
class AccentButton : public juce::Button
{
public:
    explicit AccentButton (const juce::String& buttonText);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

/** A plain button with a hairline outline (the list's sort button); its accessible title is its
    text. */
class HairBorderButton : public juce::Button
{
public:
    explicit HairBorderButton (const juce::String& buttonText);

    /** Changes the text and the accessible title together, and repaints. */
    void setText (const juce::String& newText);

    /** The text as drawn: upper-cased in the label style, narrowed when it is too wide for
        textWidth, and shortened with an ellipsis only when narrowing is not enough. */
    FittedLine fittedText() const;

    /** The width the text may take: the button less a small margin inside each side, in pixels. */
    int textWidth() const noexcept;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

/** The favourite star: component name "favourite"; a click toggles its state. */
class StarButton : public juce::Button
{
public:
    StarButton();
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
} // namespace zelvane::ui::views
