#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zelvane::ui
{
/** One line of text as it is drawn into a box: the text, shortened when it had to be, and the
    font, narrowed when it had to be. */
struct FittedLine
{
    juce::String text;
    juce::Font font;
};

/** Width of one line of text in a font, in pixels, unrounded. Message thread. */
float lineWidth (const juce::Font& font, const juce::String& text);

/** Fits one line into a width in pixels. A text that fits stays as it is. One that does not is
    narrowed horizontally, no further than minimumHorizontalScale (a factor of the font's own
    width); when even that is too wide it is cut with an ellipsis at that narrowing, before
    keptEnd when the text ends with it, so that an end such as the edited mark " *" stays whole.
    When not even the ellipsis and keptEnd fit, they are returned all the same. Message thread. */
FittedLine fitLine (const juce::String& text, const juce::Font& font, float width, float minimumHorizontalScale,
                    const juce::String& keptEnd = {});
} // namespace zelvane::ui
