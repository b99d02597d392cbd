/*
 * Tests the gate that bytes from outside must pass before they become XML. A second, independent
 * UTF-8 decoder is first held to a table of named cases and then compared with isWellFormedUtf8
 * over a large set of short byte strings. parseOutsideXml is given whole and damaged documents and
 * must answer null for the damaged ones. parseStateBlob reads a saved state, has to agree with the
 * framework's own reader, and then has to refuse the same state cut at successive lengths.
 */
#include "processor/OutsideXml.h"
#include "tests/support/StateBlobs.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
/** An independent reading of well-formed UTF-8: decode each sequence by its bit pattern, then
    judge the code point (shortest form, no surrogate, at most U+10FFFF, not NUL). */
bool decodesAsWellFormed (const std::string& bytes)
{
    // Indexed by sequence length: entries 2 to 4 hold the smallest code point that needs that many
    // bytes, and entries 0 and 1 are fillers. The bytes C0 AF decode to 0x2F, which is below
    // shortest[2] = 0x80, so they are overlong.
    constexpr std::uint32_t shortest[] { 0, 0, 0x80, 0x800, 0x10000 };
    std::size_t index = 0;

    while (index < bytes.size())
    {
        const auto lead = (std::uint8_t) bytes[index];
        std::size_t length = 0;
        std::uint32_t codePoint = 0;

        // The count of leading one bits picks the length, and the mask keeps the payload bits. A
        // continuation byte (80 to BF) in lead position matches no pattern and fails. F5 to F7 do
        // pass as four-byte leads here; the upper limit on the code point rejects them later, as
        // F5 80 80 80 gives 0x140000.
        if (lead < 0x80)                { length = 1; codePoint = lead; }
        else if ((lead & 0xe0) == 0xc0) { length = 2; codePoint = lead & 0x1fu; }
        else if ((lead & 0xf0) == 0xe0) { length = 3; codePoint = lead & 0x0fu; }
        else if ((lead & 0xf8) == 0xf0) { length = 4; codePoint = lead & 0x07u; }
        else                            return false;

        // Has to come before the inner loop, which would otherwise read past the end. For "ab"
        // followed by E2 82, index 2 plus length 3 is 5, more than the 4 bytes present.
        if (index + length > bytes.size())
            return false;

        for (std::size_t k = 1; k < length; ++k)
        {
            const auto next = (std::uint8_t) bytes[index + k];

            if ((next & 0xc0) != 0x80)
                return false;

            // Each continuation byte adds six low bits. E2 82 AC starts as 0x2, becomes 0x82, then
            // 0x20AC.
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        // Judged on the finished value, so a plain NUL and the overlong C0 80 both fall to the
        // zero test. ED A0 80 decodes to 0xD800, the first surrogate, while ED 9F BF gives 0xD7FF
        // and passes.
        if (codePoint == 0 || (length > 1 && codePoint < shortest[length]) || codePoint > 0x10ffff
            || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        index += length;
    }

    return true;
}

bool wellFormed (const std::string& bytes)
{
    // The size is passed along with the pointer, so bytes behind an embedded NUL are still
    // examined.
    return zelvane::isWellFormedUtf8 (bytes.data(), bytes.size());
}
} // namespace

TEST (OutsideXml, Utf8CheckNamedCases)
{
    // Literals are split wherever a hex escape is followed by a letter from a to f, which the
    // compiler would otherwise read as part of the escape. The entry with a NUL inside names its
    // length, because a string built from a bare literal ends at the first NUL.
    const struct { const char* what; std::string bytes; bool expected; } cases[] {
        { "empty", "", true },
        { "ascii", "<PARAMS/>", true },
        { "two-byte", "\xc3\xa9", true },
        { "three-byte", "\xe2\x82\xac", true },
        { "four-byte", "\xf0\x9d\x84\x9e", true },
        { "last before the surrogates", "\xed\x9f\xbf", true },
        { "first after the surrogates", "\xee\x80\x80", true },
        { "highest code point", "\xf4\x8f\xbf\xbf", true },
        { "two-byte cut after its lead", "ab\xc3", false },
        { "three-byte cut after one", "ab\xe2", false },
        { "three-byte cut after two", "ab\xe2\x82", false },
        { "four-byte cut after one", "ab\xf0", false },
        { "four-byte cut after two", "ab\xf0\x9d", false },
        { "four-byte cut after three", "ab\xf0\x9d\x84", false },
        { "cut character before more text", "\xe2\x82" "abc", false },
        { "overlong two-byte slash", "\xc0\xaf", false },
        { "overlong two-byte at C1", "\xc1\xbf", false },
        { "overlong three-byte", "\xe0\x9f\xbf", false },
        { "overlong four-byte", "\xf0\x8f\xbf\xbf", false },
        { "overlong NUL", "\xc0\x80", false },
        { "high surrogate", "\xed\xa0\x80", false },
        { "low surrogate", "\xed\xbf\xbf", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "lead F5", "\xf5\x80\x80\x80", false },
        { "five-byte lead", "\xf8\x88\x80\x80\x80", false },
        { "FE and FF", "\xfe\xff", false },
        { "stray continuation", "a\x80" "b", false },
        { "continuation at the start", "\xbf", false },
        { "lead followed by ascii", "\xc3" "a", false },
        { "bad last continuation", "\xe2\x82\x41", false },
        { "NUL inside", std::string ("a\0b", 3), false },
    };

    for (const auto& testCase : cases)
    {
        EXPECT_EQ (wellFormed (testCase.bytes), testCase.expected) << testCase.what;
        // Holding the reference to the same table matters for the next test, which compares the
        // two checks with each other and would not notice a mistake they share.
        EXPECT_EQ (decodesAsWellFormed (testCase.bytes), testCase.expected) << "reference: " << testCase.what;
    }

    // A null pointer that claims bytes is refused, while null with size 0 counts as empty text and
    // passes.
    EXPECT_FALSE (zelvane::isWellFormedUtf8 (nullptr, 3));
    EXPECT_TRUE (zelvane::isWellFormedUtf8 (nullptr, 0));
}

TEST (OutsideXml, Utf8CheckAgreesWithADecoderEverywhereNearTheBoundaries)
{
    // Every one- and two-byte string, and every string of up to four bytes drawn from the values
    // where the rules change.
    for (int first = 0; first < 256; ++first)
    {
        // Built by count, so the value 0 gives a one-byte string holding a NUL and not an empty
        // string.
        const std::string one (1, (char) first);
        ASSERT_EQ (wellFormed (one), decodesAsWellFormed (one)) << first;

        for (int second = 0; second < 256; ++second)
        {
            const std::string two { (char) first, (char) second };
            ASSERT_EQ (wellFormed (two), decodesAsWellFormed (two)) << first << " " << second;
        }
    }

    // The values sit in pairs on both sides of a rule: 9F and A0 split the second byte after E0
    // and ED, 8F and 90 split it after F0 and F4, and C1 and C2 divide overlong leads from good
    // ones. Adding a value is costly: 27 values already give 27^4 = 531441 four-byte strings.
    const std::vector<std::uint8_t> edges { 0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1,
                                            0xc2, 0xdf, 0xe0, 0xe1, 0xec, 0xed, 0xee, 0xef, 0xf0, 0xf1, 0xf3,
                                            0xf4, 0xf5, 0xf7, 0xf8, 0xff };
    // Counts the strings that pass, so the comparison cannot succeed merely because both checks
    // refuse everything. By the rules, 1672 of the combinations are well formed, 648 of them
    // single four-byte characters.
    long agreedWellFormed = 0;

    for (const auto a : edges)
        for (const auto b : edges)
            for (const auto c : edges)
                for (const auto d : edges)
                {
                    const std::string three { (char) a, (char) b, (char) c };
                    const std::string four { (char) a, (char) b, (char) c, (char) d };
                    // The unary plus turns each byte into an int, so that a failure prints its hex
                    // value and not a raw character.
                    ASSERT_EQ (wellFormed (three), decodesAsWellFormed (three)) << std::hex << +a << " " << +b << " " << +c;
                    ASSERT_EQ (wellFormed (four), decodesAsWellFormed (four)) << std::hex << +a << " " << +b << " " << +c << " " << +d;
                    agreedWellFormed += wellFormed (four) ? 1 : 0;
                }

    // The edge values hold well-formed four-byte sequences too, not just damaged ones.
    EXPECT_GT (agreedWellFormed, 1000);
}

TEST (OutsideXml, ParsesOnlyWellFormedText)
{
    auto parse = [] (const std::string& bytes) { return zelvane::parseOutsideXml (bytes.data(), bytes.size()); };

    const auto good = parse ("<PARAMS displayName=\"Gl\xc3\xb6" "ckchen \xf0\x9d\x84\x9e\"><PARAM id=\"drive\" value=\"3\"/></PARAMS>");
    // An ASSERT, since the lines below dereference the result.
    ASSERT_NE (good, nullptr);
    EXPECT_EQ (good->getStringAttribute ("displayName"), juce::String (juce::CharPointer_UTF8 ("Gl\xc3\xb6" "ckchen \xf0\x9d\x84\x9e")));
    EXPECT_EQ (good->getNumChildElements(), 1);

    // One closing NUL, as C strings and the saved state write it, is allowed.
    EXPECT_NE (parse (std::string ("<a/>\0", 5)), nullptr);
    // White space after the root is legal, so a check that the document is complete has to look
    // past it to the last tag.
    EXPECT_NE (parse ("<a/>\r\n"), nullptr);
    // A byte-order mark in front, as some editors save a file.
    const auto marked = parse ("\xef\xbb\xbf<a x=\"1\"/>");
    ASSERT_NE (marked, nullptr);
    EXPECT_EQ (marked->getTagName(), "a");

    // The entries fail for different reasons: some are not well-formed UTF-8, some hold a NUL that
    // is not a single closing one, and some are sound text but incomplete XML. In the Latin-1
    // entry, E9 looks like a three-byte lead, but the quote behind it is no continuation byte.
    const struct { const char* what; std::string bytes; } damaged[] {
        { "empty", "" },
        { "only a NUL", std::string ("\0", 1) },
        { "two closing NULs", std::string ("<a/>\0\0", 6) },
        { "NUL inside", std::string ("<a/>\0<b/>", 9) },
        { "cut inside a character at the end", "<a x=\"\xe2\x98" },
        { "cut character inside a complete document", "<a x=\"\xe2\x98\"/>" },
        { "overlong inside an attribute", "<a x=\"\xc0\xaf\"/>" },
        { "surrogate inside text", "<a>\xed\xa0\x80</a>" },
        { "Latin-1 byte", "<a x=\"caf\xe9\"/>" },
        { "not XML", "hello" },
        { "cut-off XML", "<PARAMS><PARAM id=" },
        // The framework's reader takes these for whole documents (an empty root, a complete one).
        { "cut inside the root's start tag", "<PARAMS" },
        { "cut inside the root's attributes", "<PARAMS displayName=\"a\"" },
        { "cut inside the root's end tag", "<PARAMS><PARAM id=\"drive\" value=\"3\"/></PARA" },
    };

    for (const auto& testCase : damaged)
        EXPECT_EQ (parse (testCase.bytes), nullptr) << testCase.what;

    // The claimed length of 10 must not lead to a read through the null pointer.
    EXPECT_EQ (zelvane::parseOutsideXml (nullptr, 10), nullptr);
}

TEST (OutsideXml, StateBlobReadsWhatTheProcessorWrites)
{
    // The preset name in this state holds characters of two, three and four bytes, which lets the
    // cuts in the next test fall inside each of those lengths.
    const auto saved = zelvane::test::nonAsciiSavedState();
    const auto xml = zelvane::parseStateBlob (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("UISTATE")->getStringAttribute ("presetName"),
               juce::String (juce::CharPointer_UTF8 ("Gl\xc3\xb6" "ckchen \xe2\x98\x83 \xf0\x9d\x84\x9e")));

    // The same document as the framework's own reader makes of a well-formed blob.
    const auto reference = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (reference, nullptr);
    // Comparing the printed documents covers all elements and attributes at once, not just the
    // preset name.
    EXPECT_EQ (xml->toString(), reference->toString());

    // Without the closing NUL, or with a length word that leaves it out, the text is whole.
    EXPECT_NE (zelvane::parseStateBlob (saved.getData(), (int) saved.getSize() - 1), nullptr);
    EXPECT_EQ (zelvane::parseStateBlob (nullptr, 100), nullptr);
}

TEST (OutsideXml, StateBlobCutAnywhereGivesNothing)
{
    const auto saved = zelvane::test::nonAsciiSavedState();
    const auto* bytes = static_cast<const juce::uint8*> (saved.getData());
    // The loop stops short of this length on purpose: a cut exactly here loses just the NUL, and
    // the previous test requires that to parse.
    const auto textEnd = saved.getSize() - 1; // the closing NUL

    // Cut by the host (the length word still promises the whole text) and cut by the length word
    // (the bytes are all there, the text is declared shorter).
    for (size_t length = 0; length < textEnd; ++length)
    {
        // Lengths 0 to 8 leave at most the eight-byte header and no text at all.
        EXPECT_EQ (zelvane::parseStateBlob (bytes, (int) length), nullptr) << "blob cut to " << length;

        // At length 8 the declared text would be empty, and below it the unsigned subtraction
        // length - 8 would wrap to a huge number.
        if (length > 8)
        {
            // A fresh copy for each pass, because the length word is overwritten in place and
            // saved must stay whole.
            auto declaredShorter = saved;
            // The blob starts with two little-endian 32-bit words, and the second one is the text
            // length without header or closing NUL. With length 20 it declares 12 bytes of text,
            // although the remaining bytes are still in the block.
            static_cast<juce::uint32*> (declaredShorter.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (length - 8));
            EXPECT_EQ (zelvane::parseStateBlob (declaredShorter.getData(), (int) declaredShorter.getSize()), nullptr)
                << "length word " << length - 8;
        }
    }
}
