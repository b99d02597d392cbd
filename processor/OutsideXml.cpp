#include "processor/OutsideXml.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace zelvane
{
bool isWellFormedUtf8 (const void* data, std::size_t numBytes) noexcept
{
    if (numBytes == 0)
        return true;

    if (data == nullptr)
        return false;

    const auto* bytes = static_cast<const std::uint8_t*> (data);
    std::size_t index = 0;

    while (index < numBytes)
    {
        const auto lead = bytes[index];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++index;
            continue;
        }

        // Lead byte: the count of continuation bytes and the allowed range of the first one,
        // which rules out overlong forms, surrogates and code points above U+10FFFF.
        std::size_t extra = 0;
        std::uint8_t low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; }
        else if (lead == 0xe0)                 { extra = 2; low = 0xa0; }
        else if (lead >= 0xe1 && lead <= 0xec) { extra = 2; }
        else if (lead == 0xed)                 { extra = 2; high = 0x9f; }
        else if (lead >= 0xee && lead <= 0xef) { extra = 2; }
        else if (lead == 0xf0)                 { extra = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3) { extra = 3; }
        else if (lead == 0xf4)                 { extra = 3; high = 0x8f; }
        else                                   return false;

        if (numBytes - index - 1 < extra)
            return false;

        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto next = bytes[index + k];
            const auto lowest = k == 1 ? low : std::uint8_t (0x80);
            const auto highest = k == 1 ? high : std::uint8_t (0xbf);

            if (next < lowest || next > highest)
                return false;
        }

        index += extra + 1;
    }

    return true;
}

namespace
{
/** A complete document ends with the '>' of its root's end tag (or of a comment after it), then
    at most white space. The framework's reader is lenient about the end: text cut inside the
    root's start tag reads as an empty root, which would load as "every parameter at its
    default", so text that stops anywhere else is taken as cut short. */
bool endsLikeACompleteDocument (const char* text, std::size_t numBytes) noexcept
{
    while (numBytes > 0 && (text[numBytes - 1] == ' ' || text[numBytes - 1] == '\t'
                            || text[numBytes - 1] == '\r' || text[numBytes - 1] == '\n'))
        --numBytes;

    return numBytes > 0 && text[numBytes - 1] == '>';
}

/** The one path to the framework's reader: only complete, well-formed UTF-8 reaches it. */
std::unique_ptr<juce::XmlElement> parseCheckedText (const char* text, std::size_t numBytes)
{
    // One closing NUL, as C strings write it, is not part of the text; nor is the byte-order mark
    // some text editors put in front of a file they save, which the framework's reader would
    // take for text before the first element.
    if (numBytes > 0 && text[numBytes - 1] == 0)
        --numBytes;

    if (numBytes >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        numBytes -= 3;
    }

    if (numBytes == 0 || numBytes > (std::size_t) std::numeric_limits<int>::max()
        || ! isWellFormedUtf8 (text, numBytes) || ! endsLikeACompleteDocument (text, numBytes))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, (int) numBytes));
}
} // namespace

std::unique_ptr<juce::XmlElement> parseOutsideXml (const void* data, std::size_t numBytes)
{
    if (data == nullptr)
        return {};

    return parseCheckedText (static_cast<const char*> (data), numBytes);
}

std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
{
    constexpr std::uint32_t xmlMagic = 0x21324356;
    constexpr int headerBytes = 8;

    if (data == nullptr || sizeInBytes <= headerBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != xmlMagic)
        return {};

    const auto declaredLength = (std::int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto availableBytes = sizeInBytes - headerBytes;

    // A length larger than the blob is a save that lost its end: whatever text is left is cut
    // short, however well it may happen to parse.
    if (declaredLength <= 0 || declaredLength > availableBytes)
        return {};

    // The writer closes the text with one NUL. Anything else right after the declared text means
    // the length word does not belong to it.
    const auto* text = bytes + headerBytes;

    if (declaredLength < availableBytes && text[declaredLength] != 0)
        return {};

    return parseCheckedText (text, (std::size_t) declaredLength);
}
} // namespace zelvane
