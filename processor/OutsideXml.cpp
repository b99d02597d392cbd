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

std::unique_ptr<juce::XmlElement> parseOutsideXml (const void* data, std::size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    const auto* text = static_cast<const char*> (data);

    if (text[numBytes - 1] == 0)
        --numBytes;

    if (numBytes == 0 || numBytes > (std::size_t) std::numeric_limits<int>::max()
        || ! isWellFormedUtf8 (text, numBytes))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, (int) numBytes));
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

    if (declaredLength <= 0)
        return {};

    // A length larger than the blob (a cut-off save) reads only what is there; the text itself
    // then has to stand on its own.
    auto length = (std::size_t) juce::jmin (declaredLength, sizeInBytes - headerBytes);
    const auto* text = bytes + headerBytes;

    // The writer closes the text with one NUL; whatever follows the first NUL is not text.
    if (const auto* nul = static_cast<const char*> (std::memchr (text, 0, length)))
        length = (std::size_t) (nul - text);

    if (length == 0 || ! isWellFormedUtf8 (text, length))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}
} // namespace zelvane
