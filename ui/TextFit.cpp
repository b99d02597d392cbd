#include "ui/TextFit.h"

namespace zelvane::ui
{
namespace
{
const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
} // namespace

float lineWidth (const juce::Font& font, const juce::String& text)
{
    return text.isEmpty() ? 0.0f : juce::GlyphArrangement::getStringWidth (font, text);
}

FittedLine fitLine (const juce::String& text, const juce::Font& font, float width, float minimumHorizontalScale,
                    const juce::String& keptEnd)
{
    const auto natural = lineWidth (font, text);

    if (natural <= width)
        return { text, font };

    const auto squeeze = juce::jlimit (minimumHorizontalScale, 1.0f, width / natural);
    const auto narrowed = font.withHorizontalScale (font.getHorizontalScale() * squeeze);

    if (lineWidth (narrowed, text) <= width)
        return { text, narrowed };

    const auto end = keptEnd.isNotEmpty() && text.endsWith (keptEnd) ? keptEnd : juce::String();
    const auto head = text.dropLastCharacters (end.length());

    // The longest start of the head that fits with the ellipsis and the kept end; names are
    // short, so a walk back from the whole head is cheap enough.
    for (auto length = head.length(); length > 0; --length)
    {
        const auto candidate = head.substring (0, length).trimEnd() + ellipsis + end;

        if (lineWidth (narrowed, candidate) <= width)
            return { candidate, narrowed };
    }

    return { ellipsis + end, narrowed };
}
} // namespace zelvane::ui
