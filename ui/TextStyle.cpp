/*
 * Turns a style id into a record, a font, a cased string or a pixel width. The table below is the
 * single source: ids index it, the record names an embedded face, and the font is built from that
 * face or, when it is null, from the fallback family. The TextStyle overloads cast to int and join
 * the same path, so the range check in getTextStyle covers them too. Typefaces are the only state
 * kept between calls; fonts are built anew each time.
 */
#include "ui/TextStyle.h"

#include "BinaryData.h"
#include <array>
#include <cmath>

namespace zelvane::ui
{
namespace
{
// Raise this together with the enum and the table. An extra row alone does not compile, but a
// raised count without its row leaves a zeroed record with null fallback names.
constexpr int numTextStyles = 10;

// Rows are found by position, so their order must match the TextStyle values: moving a row
// silently swaps styles.
constexpr std::array<TextStyleSpec, numTextStyles> textStyles {{
    { FontFace::semibold, "Inter",          "Semi Bold", 12.0f, 0.96f, false },  // logo
    { FontFace::wideBold, "Inter",          "Bold",      20.0f, 0.0f,  false },  // heading
    { FontFace::semibold, "Inter",          "Medium",    13.0f, 0.5f,  true  },  // section
    { FontFace::book,     "Inter",          "Regular",   14.0f, 0.0f,  false },  // body
    { FontFace::book,     "Inter",          "Regular",   11.0f, 0.0f,  false },  // small
    { FontFace::wideBook, "JetBrains Mono", "Regular",   11.0f, 0.0f,  false },  // value
    { FontFace::wideBold, "JetBrains Mono", "Medium",    10.0f, 1.2f,  true  },  // label
    { FontFace::wideBold, "JetBrains Mono", "Medium",     9.0f, 1.08f, true  },  // caption
    { FontFace::wideBold, "JetBrains Mono", "Medium",    10.0f, 1.2f,  true  },  // chip
    { FontFace::wideBold, "Inter",          "Bold",      28.0f, 0.0f,  false },  // title
}};

constexpr int bodyStyleId = static_cast<int> (TextStyle::body);

// Each face gets its own static so that the first request of one face never waits on another,
// and a face that fails to load stays null without being retried. The static holds one
// reference until the process exits.
template <int faceIndex>
juce::Typeface::Ptr sharedTypeface (const void* data, int size)
{
    // Only the first call for an index uses data and size. Two faces sharing an index would both
    // get whichever was loaded first.
    static const juce::Typeface::Ptr typeface = [data, size]() -> juce::Typeface::Ptr
    {
        if (data == nullptr || size <= 0)
            return nullptr;

        return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
    }();

    return typeface;
}
} // namespace

const TextStyleSpec& getTextStyle (int id) noexcept
{
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (id < 0 || id >= numTextStyles)
        id = bodyStyleId;

    return textStyles[static_cast<size_t> (id)];
}

const TextStyleSpec& getTextStyle (TextStyle style) noexcept
{
    return getTextStyle (static_cast<int> (style));
}

juce::Typeface::Ptr getEmbeddedTypeface (FontFace face)
{
    using namespace BinaryData;

    switch (face)
    {
        case FontFace::book:       return sharedTypeface<0> (SwitzeraADFRegular_otf,   SwitzeraADFRegular_otfSize);
        case FontFace::bookItalic: return sharedTypeface<1> (SwitzeraADFItalic_otf,    SwitzeraADFItalic_otfSize);
        case FontFace::semibold:   return sharedTypeface<2> (SwitzeraADFDemiBold_otf,  SwitzeraADFDemiBold_otfSize);
        case FontFace::bold:       return sharedTypeface<3> (SwitzeraADFExtraBold_otf, SwitzeraADFExtraBold_otfSize);
        case FontFace::wideBook:   return sharedTypeface<4> (SwitzeraADFExt_otf,       SwitzeraADFExt_otfSize);
        case FontFace::wideBold:   return sharedTypeface<5> (SwitzeraADFBoldExt_otf,   SwitzeraADFBoldExt_otfSize);
    }

    // Reached only by a value cast from outside the enum. With no default label, compilers can
    // warn when a new face lacks a case.
    return nullptr;
}

juce::Font fontForStyle (const TextStyleSpec& record)
{
    auto makeFont = [&record]
    {
        // The embedded cut already carries weight and width, so the fallback style name plays no
        // part here.
        if (auto typeface = getEmbeddedTypeface (record.face))
            return juce::Font (juce::FontOptions (typeface).withHeight (record.height));

        auto options = juce::FontOptions (record.fallbackFamily, record.height, juce::Font::plain);

        if (juce::String (record.fallbackStyle) != "Regular")
            options = options.withStyle (record.fallbackStyle);

        return juce::Font (options);
    };

    // Tracking applies to either kind of font: logo's 0.96 at height 12 becomes 0.08, label's 1.2
    // at height 10 becomes 0.12.
    auto font = makeFont();

    // Tracking is given in pixels per character; the framework wants it relative to the height.
    if (! juce::exactlyEqual (record.tracking, 0.0f) && record.height > 0.0f)
        font.setExtraKerningFactor (record.tracking / record.height);

    return font;
}

juce::Font fontForStyle (TextStyle style)
{
    return fontForStyle (getTextStyle (style));
}

juce::String applyStyleCase (const juce::String& text, int styleId)
{
    return getTextStyle (styleId).upperCase ? text.toUpperCase() : text;
}

juce::String applyStyleCase (const juce::String& text, TextStyle style)
{
    return applyStyleCase (text, static_cast<int> (style));
}

int textWidthInStyle (int styleId, const juce::String& text)
{
    // Measured in the case that is drawn, since capitals are usually wider.
    const auto shown = applyStyleCase (text, styleId);

    if (shown.isEmpty())
        return 0;

    const auto width = juce::GlyphArrangement::getStringWidth (fontForStyle (getTextStyle (styleId)), shown);
    // Rounding up keeps a box of this width from being narrower than its text: 41.2 gives 42.
    return static_cast<int> (std::ceil (width));
}

int textWidthInStyle (TextStyle style, const juce::String& text)
{
    return textWidthInStyle (static_cast<int> (style), text);
}

} // namespace zelvane::ui
