#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zelvane::ui
{

/** The six cuts of the embedded type family. Message thread. */
enum class FontFace : int
{
    book = 0,        // regular weight, normal width
    bookItalic = 1,  // regular weight, italic
    semibold = 2,    // weight 600
    bold = 3,        // weight 800
    wideBook = 4,    // regular weight, extended width
    wideBold = 5     // weight 800, extended width
};

/** One named text style. Heights and tracking are in logical pixels. */
struct TextStyleSpec
{
    FontFace face;
    const char* fallbackFamily;  // asked for by name when the embedded face cannot be created
    const char* fallbackStyle;   // "Regular" means: no style name
    float height;                // the framework's font height
    float tracking;              // extra space per character; 0 for none
    bool upperCase;              // text is upper-cased before drawing
};

/** The ten text styles; the value is the style id. */
enum class TextStyle : int
{
    logo = 0,
    heading = 1,
    section = 2,
    body = 3,
    small = 4,
    value = 5,
    label = 6,
    caption = 7,
    chip = 8,
    title = 9
};

/** The record of a style id; any id outside 0..9 gives the body record. */
const TextStyleSpec& getTextStyle (int id) noexcept;
const TextStyleSpec& getTextStyle (TextStyle style) noexcept;

/** The shared typeface of an embedded face, created on first request and kept for the rest of
    the process. Null for a value outside the six faces or when the face cannot be created. */
juce::Typeface::Ptr getEmbeddedTypeface (FontFace face);

/** A new font for a style: the embedded face (or the fallback family), the style's height and
    its tracking as extra kerning factor (tracking / height). */
juce::Font fontForStyle (const TextStyleSpec& record);
juce::Font fontForStyle (TextStyle style);

/** The text upper-cased when the style asks for it, otherwise unchanged. */
juce::String applyStyleCase (const juce::String& text, int styleId);
juce::String applyStyleCase (const juce::String& text, TextStyle style);

/** Width of the text (after applyStyleCase) in the style's font, rounded up to a whole pixel. */
int textWidthInStyle (int styleId, const juce::String& text);
int textWidthInStyle (TextStyle style, const juce::String& text);

} // namespace zelvane::ui
