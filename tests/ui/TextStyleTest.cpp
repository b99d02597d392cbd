/*
 * Checks the embedded fonts and the text styles built on them, from the bottom up. The first tests
 * read the raw font resources and turn them into typefaces. The later ones look up a style record
 * by id, build a font from it, and measure text in that font. A face number outside 0 to 5 gives
 * null, whereas an unknown style id falls back to the body record.
 */
#include "ui/TextStyle.h"

#include "BinaryData.h"
#include <gtest/gtest.h>

using namespace zelvane::ui;

TEST (EmbeddedFonts, SixFacesAreNamedResourcesThatLoad)
{
    for (const char* name : { "SwitzeraADFRegular_otf", "SwitzeraADFItalic_otf", "SwitzeraADFDemiBold_otf",
                              "SwitzeraADFExtraBold_otf", "SwitzeraADFExt_otf", "SwitzeraADFBoldExt_otf" })
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        // Stops the test on a missing resource, since the tag check below reads four bytes through
        // this pointer.
        ASSERT_NE (data, nullptr) << name;
        EXPECT_GT (size, 1000) << name;
        EXPECT_EQ (juce::String (data, 4), "OTTO") << name << " is not a CFF-outline OpenType file";
    }

    for (int face = 0; face < 6; ++face)
    {
        auto typeface = getEmbeddedTypeface (static_cast<FontFace> (face));
        ASSERT_NE (typeface, nullptr) << "face " << face;
        EXPECT_TRUE (typeface->getName().startsWith ("Switzera")) << typeface->getName();
        // Compares pointers, so a second request must return the same typeface object, not an
        // equal copy. The style test further down relies on this to recognise a font's face.
        EXPECT_EQ (typeface, getEmbeddedTypeface (static_cast<FontFace> (face))) << "face " << face << " is shared";
    }

    EXPECT_EQ (getEmbeddedTypeface (static_cast<FontFace> (6)), nullptr);
    EXPECT_EQ (getEmbeddedTypeface (static_cast<FontFace> (-1)), nullptr);
}

TEST (EmbeddedFonts, FacesDifferInWidthAndWeight)
{
    // Text and height are the same for every face, so a difference in width comes from the face
    // alone.
    auto widthIn = [] (FontFace face)
    {
        return juce::GlyphArrangement::getStringWidth (juce::Font (juce::FontOptions (getEmbeddedTypeface (face)).withHeight (20.0f)),
                                                       "Phase distortion");
    };

    EXPECT_GT (widthIn (FontFace::wideBook), widthIn (FontFace::book) * 1.05f);
    EXPECT_GT (widthIn (FontFace::wideBold), widthIn (FontFace::wideBook));
    EXPECT_GT (widthIn (FontFace::bold), widthIn (FontFace::book));

    // A set drops duplicates: if two faces loaded the same cut, their equal name and style would
    // leave five entries.
    std::set<juce::String> styles;
    for (int face = 0; face < 6; ++face)
        styles.insert (getEmbeddedTypeface (static_cast<FontFace> (face))->getName() + "/"
                       + getEmbeddedTypeface (static_cast<FontFace> (face))->getStyle());
    EXPECT_EQ (styles.size(), 6u) << "six distinct cuts";
}

namespace
{
struct StyleCase
{
    TextStyle style;
    FontFace face;
    float height;
    // A fraction of the font height, as juce::Font takes it: 0.5f / 13.0f at height 13 adds 0.5
    // units of space per character.
    float kerning;
    bool upperCase;
};
} // namespace

TEST (TextStyles, EachStyleGivesItsFaceHeightAndKerning)
{
    const StyleCase cases[] {
        { TextStyle::logo, FontFace::semibold, 12.0f, 0.08f, false },
        { TextStyle::heading, FontFace::wideBold, 20.0f, 0.0f, false },
        { TextStyle::section, FontFace::semibold, 13.0f, 0.5f / 13.0f, true },
        { TextStyle::body, FontFace::book, 14.0f, 0.0f, false },
        { TextStyle::small, FontFace::book, 11.0f, 0.0f, false },
        { TextStyle::value, FontFace::wideBook, 11.0f, 0.0f, false },
        { TextStyle::label, FontFace::wideBold, 10.0f, 0.12f, true },
        { TextStyle::caption, FontFace::wideBold, 9.0f, 0.12f, true },
        { TextStyle::chip, FontFace::wideBold, 10.0f, 0.12f, true },
        { TextStyle::title, FontFace::wideBold, 28.0f, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        const int id = static_cast<int> (c.style);
        const auto& record = getTextStyle (id);
        const auto font = fontForStyle (record);

        EXPECT_EQ (record.face, c.face) << "style " << id;
        EXPECT_EQ (record.upperCase, c.upperCase) << "style " << id;
        EXPECT_EQ (font.getTypefacePtr(), getEmbeddedTypeface (c.face)) << "style " << id;
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << "style " << id;
        EXPECT_NEAR (font.getExtraKerningFactor(), c.kerning, 1e-6f) << "style " << id;
    }
}

TEST (TextStyles, UnknownIdsGiveTheBodyRecord)
{
    for (int id : { 3, -1, 10, 1000 })
    {
        // Equal addresses show that the fallback is the body record itself, not a copy with the
        // same values.
        EXPECT_EQ (&getTextStyle (id), &getTextStyle (TextStyle::body)) << id;
        EXPECT_EQ (getTextStyle (id).face, FontFace::book);
        EXPECT_FLOAT_EQ (getTextStyle (id).height, 14.0f);
    }
}

TEST (TextStyles, CaseAndWidthFollowTheStyle)
{
    EXPECT_EQ (applyStyleCase ("mod matrix", TextStyle::caption), "MOD MATRIX");
    EXPECT_EQ (applyStyleCase ("mod matrix", TextStyle::value), "mod matrix");
    // An unknown id takes the body record, which has no upper-casing, so the text comes back
    // unchanged.
    EXPECT_EQ (applyStyleCase ("mod matrix", 42), "mod matrix");

    EXPECT_EQ (textWidthInStyle (TextStyle::label, ""), 0);
    EXPECT_EQ (textWidthInStyle (TextStyle::body, ""), 0);

    // Measured after upper-casing, in the style's own font with its tracking.
    const auto upperWidth = juce::GlyphArrangement::getStringWidth (fontForStyle (TextStyle::label), "CUTOFF");
    // The width is rounded up to a whole number, so a text measuring 41.2 would report 42 and not
    // be cut short.
    EXPECT_EQ (textWidthInStyle (TextStyle::label, "cutoff"), static_cast<int> (std::ceil (upperWidth)));
    // Label is the smaller font, 10 against 11, yet comes out wider through its capitals, bold cut
    // and 0.12 tracking.
    EXPECT_GT (textWidthInStyle (TextStyle::label, "cutoff"), textWidthInStyle (TextStyle::value, "cutoff"));
    EXPECT_GT (textWidthInStyle (TextStyle::title, "Zelvane"), textWidthInStyle (TextStyle::heading, "Zelvane"));
}
