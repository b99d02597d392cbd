#include "ui/views/PictureHeader.h"

#include <cstring>

namespace zelvane::ui::views
{
namespace
{
/** The bytes with a read position that never passes their end. */
class ByteReader
{
public:
    ByteReader (const void* data, std::size_t size) : bytes (static_cast<const std::uint8_t*> (data)), numBytes (data == nullptr ? 0 : size) {}

    bool has (std::size_t count) const noexcept { return count <= numBytes - position; }
    bool skip (std::size_t count) noexcept
    {
        if (! has (count))
            return false;

        position += count;
        return true;
    }

    std::optional<std::uint8_t> byte() noexcept
    {
        if (! has (1))
            return std::nullopt;

        return bytes[position++];
    }

    bool startsWith (const char* text, std::size_t length) const noexcept
    {
        return has (length) && std::memcmp (bytes + position, text, length) == 0;
    }

    std::uint32_t bigEndianAt (std::size_t offset, int count) const noexcept
    {
        std::uint32_t value = 0;

        for (int i = 0; i < count; ++i)
            value = (value << 8) | bytes[position + offset + (std::size_t) i];

        return value;
    }

    std::uint32_t littleEndian16At (std::size_t offset) const noexcept
    {
        return (std::uint32_t) bytes[position + offset] | ((std::uint32_t) bytes[position + offset + 1] << 8);
    }

private:
    const std::uint8_t* bytes;
    std::size_t numBytes;
    std::size_t position = 0;
};

using Format = PictureHeader::Format;

std::optional<PictureHeader> headerIfNotEmpty (Format format, std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0)
        return std::nullopt;

    return PictureHeader { format, width, height };
}

// PNG: the signature, then the IHDR chunk (length 13, type, width and height as 32-bit big-endian
// numbers), which must come first.
constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr std::size_t pngSignatureLength = 8;

std::optional<PictureHeader> pngHeader (ByteReader in)
{
    if (! in.skip (pngSignatureLength) || ! in.has (16) || in.bigEndianAt (0, 4) != 13)
        return std::nullopt;

    if (! in.skip (4) || ! in.startsWith ("IHDR", 4))
        return std::nullopt;

    return headerIfNotEmpty (Format::png, in.bigEndianAt (4, 4), in.bigEndianAt (8, 4));
}

// JPEG: markers (0xFF, then a code, after any number of 0xFF fill bytes), most followed by a
// segment whose 16-bit big-endian length counts itself. A start-of-frame segment holds the sample
// precision, then the height and the width.
bool isStartOfFrame (std::uint8_t code)
{
    // 0xC4 (Huffman tables), 0xC8 (reserved) and 0xCC (arithmetic coding) share the range.
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

bool standsAlone (std::uint8_t code)
{
    return code == 0x01 || (code >= 0xD0 && code <= 0xD8);
}

std::optional<PictureHeader> jpegHeader (ByteReader in)
{
    in.skip (2);   // start of image

    for (;;)
    {
        if (in.byte() != std::optional<std::uint8_t> (0xFF))
            return std::nullopt;

        auto code = in.byte();

        while (code == std::optional<std::uint8_t> (0xFF))
            code = in.byte();

        if (! code.has_value())
            return std::nullopt;

        if (standsAlone (*code))
            continue;

        // The end of the image, or its scan data, before any frame: no size.
        if (*code == 0xD9 || *code == 0xDA || ! in.has (2))
            return std::nullopt;

        const auto length = in.bigEndianAt (0, 2);

        if (length < 2)
            return std::nullopt;

        if (isStartOfFrame (*code))
        {
            if (length < 7 || ! in.has (7))
                return std::nullopt;

            return headerIfNotEmpty (Format::jpeg, in.bigEndianAt (5, 2), in.bigEndianAt (3, 2));
        }

        if (! in.skip (length))
            return std::nullopt;
    }
}

// GIF: the signature, the screen's size and flags, an optional colour table, then blocks: an
// extension ('!', a label, sub-blocks up to one of size 0) or an image (',' then its left, top,
// width and height as 16-bit little-endian numbers). The framework decodes the first image at its
// own size, and steps over any other byte between blocks as it does.
std::optional<PictureHeader> gifHeader (ByteReader in)
{
    if (! in.skip (6) || ! in.has (7))
        return std::nullopt;

    const auto flags = in.bigEndianAt (4, 1);
    in.skip (7);

    if ((flags & 0x80) != 0 && ! in.skip (3 * ((std::size_t) 2 << (flags & 7))))
        return std::nullopt;

    for (;;)
    {
        const auto block = in.byte();

        if (! block.has_value() || *block == ';')
            return std::nullopt;

        if (*block == ',')
        {
            if (! in.has (9))
                return std::nullopt;

            return headerIfNotEmpty (Format::gif, in.littleEndian16At (4), in.littleEndian16At (6));
        }

        if (*block == '!')
        {
            if (! in.skip (1))   // the label
                return std::nullopt;

            for (auto size = in.byte(); size != std::optional<std::uint8_t> (0); size = in.byte())
                if (! size.has_value() || ! in.skip (*size))
                    return std::nullopt;
        }
    }
}
} // namespace

std::optional<PictureHeader> readPictureHeader (const void* data, std::size_t numBytes)
{
    const ByteReader in (data, numBytes);

    if (in.startsWith (pngSignature, pngSignatureLength))
        return pngHeader (in);

    if (in.startsWith ("\xFF\xD8\xFF", 3))
        return jpegHeader (in);

    if (in.startsWith ("GIF87a", 6) || in.startsWith ("GIF89a", 6))
        return gifHeader (in);

    return std::nullopt;
}
} // namespace zelvane::ui::views
