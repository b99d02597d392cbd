#include "ui/views/DetailPanel.h"
#include "ui/views/PictureHeader.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
using zelvane::ui::views::DetailPanel;
using zelvane::ui::views::PictureHeader;
using zelvane::ui::views::readPictureHeader;
using Format = PictureHeader::Format;

juce::MemoryBlock encode (juce::ImageFileFormat& format, int width, int height, juce::Colour colour = juce::Colours::orange)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    picture.clear (picture.getBounds(), colour);
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (picture, out));
    return out.getMemoryBlock();
}

juce::MemoryBlock png (int width, int height, juce::Colour colour = juce::Colours::orange)
{
    juce::PNGImageFormat format;
    return encode (format, width, height, colour);
}

std::uint32_t crc32 (const std::uint8_t* bytes, size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= bytes[i];

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }

    return ~crc;
}

void putBigEndian (std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (std::uint8_t) (value >> (24 - 8 * i));
}

/** A valid PNG whose IHDR states another size, its checksum mended so that a decoder takes it. */
juce::MemoryBlock pngStating (std::uint32_t width, std::uint32_t height)
{
    auto bytes = png (16, 16);
    auto* data = static_cast<std::uint8_t*> (bytes.getData());
    putBigEndian (data + 16, width);
    putBigEndian (data + 20, height);
    putBigEndian (data + 29, crc32 (data + 12, 17));   // over the type and the 13 bytes of data
    return bytes;
}

juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    std::vector<std::uint8_t> bytes;

    for (auto value : values)
        bytes.push_back ((std::uint8_t) value);

    return juce::MemoryBlock (bytes.data(), bytes.size());
}

/** A GIF of a 1 x 1 screen with a two-colour table and a graphic control extension before its
    first image, which is 300 x 200 pixels and has image data of a few bytes only. */
juce::MemoryBlock gifOf300By200()
{
    return bytesOf ({ 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                      0, 0, 0, 255, 255, 255,
                      '!', 0xF9, 4, 1, 0, 0, 0, 0,
                      ',', 0, 0, 0, 0, 0x2C, 0x01, 0xC8, 0x00, 0, 2, 2, 0x4C, 0x01, 0, ';' });
}

juce::MemoryBlock jpegOf (int width, int height)
{
    juce::JPEGImageFormat format;
    return encode (format, width, height);
}

juce::MemoryBlock firstBytes (const juce::MemoryBlock& bytes, size_t count)
{
    return juce::MemoryBlock (bytes.getData(), std::min (count, bytes.getSize()));
}

TEST (PictureHeader, StatesTheSizeOfEachFormatTheFrameworkDecodes)
{
    const auto jpegBytes = jpegOf (37, 11);

    const auto gif = gifOf300By200();

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        std::optional<PictureHeader> expected;
    };

    const Case cases[] = {
        { "a PNG", png (37, 11), PictureHeader { Format::png, 37, 11 } },
        { "a PNG stating 20000 x 20000", pngStating (20000, 20000), PictureHeader { Format::png, 20000, 20000 } },
        { "a PNG cut in its IHDR", firstBytes (png (37, 11), 20), std::nullopt },
        { "a PNG signature alone", firstBytes (png (37, 11), 8), std::nullopt },
        { "a PNG stating 0 x 11", pngStating (0, 11), std::nullopt },
        { "a JPEG", jpegBytes, PictureHeader { Format::jpeg, 37, 11 } },
        { "a JPEG cut before its frame", firstBytes (jpegBytes, 30), std::nullopt },
        { "a GIF", gif, PictureHeader { Format::gif, 300, 200 } },
        { "a GIF cut in its first image's place", firstBytes (gif, 32), std::nullopt },
        { "text", bytesOf ({ 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e' }), std::nullopt },
        { "nothing", {}, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto header = readPictureHeader (c.bytes.getData(), c.bytes.getSize());
        ASSERT_EQ (header.has_value(), c.expected.has_value());

        if (header.has_value())
        {
            EXPECT_EQ (header->format, c.expected->format);
            EXPECT_EQ (header->width, c.expected->width);
            EXPECT_EQ (header->height, c.expected->height);
        }
    }
}

/** The detail panel over a previews folder of its own, found from the working directory. */
struct PreviewFolder
{
    PreviewFolder() { folder.get().setAsCurrentWorkingDirectory(); }
    ~PreviewFolder() { previousDirectory.setAsCurrentWorkingDirectory(); }

    void write (const char* name, const juce::MemoryBlock& bytes) const
    {
        const auto file = folder / (juce::String ("presets/previews/") + name);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    /** The picture the panel shows for an entry with that preview file. */
    juce::Image shownFor (const char* name)
    {
        const zelvane::presets::Entry entry { "x.xml", "x", false, {}, {}, name, true };
        panel.setPreset (&entry, "TEST");
        auto shown = panel.previewImage;
        panel.setPreset (nullptr, {});
        return shown;
    }

    const juce::File previousDirectory = juce::File::getCurrentWorkingDirectory();
    zelvane::test::TemporaryFolder folder;
    DetailPanel panel;
};

TEST (PreviewImages, APictureOfFarMorePixelsThanThePanelShowsIsRefusedUndecoded)
{
    PreviewFolder previews;
    previews.write ("fits_preview.png", png (2048, 2048));
    previews.write ("strip_preview.png", png (8192, 512));
    previews.write ("large_preview.png", png (3000, 3000));
    previews.write ("long_preview.png", png (8193, 8));
    previews.write ("forged_preview.png", pngStating (20000, 20000));
    previews.write ("cut_preview.png", firstBytes (png (37, 11), 20));

    EXPECT_EQ (previews.shownFor ("fits_preview.png").getBounds(), juce::Rectangle<int> (2048, 2048));
    EXPECT_EQ (previews.shownFor ("strip_preview.png").getBounds(), juce::Rectangle<int> (8192, 512));

    for (const auto* name : { "large_preview.png", "long_preview.png", "forged_preview.png", "cut_preview.png" })
        EXPECT_FALSE (previews.shownFor (name).isValid()) << name << ": " << previews.shownFor (name).getBounds().toString();
}

juce::MemoryBlock withByteFlipped (juce::MemoryBlock bytes, size_t index)
{
    bytes[index] = (char) ~bytes[index];
    return bytes;
}

// A damaged file must never take the program down: the framework's PNG loader crashes on each of
// these PNGs. A JPEG or GIF decoder may make something of what is left, at the stated size.
TEST (PreviewImages, ADamagedPictureShowsNoneOrWhatDecodesAtItsStatedSize)
{
    PreviewFolder previews;
    const auto pngBytes = png (60, 20);
    const auto jpegBytes = jpegOf (60, 20);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::Rectangle<int> stated;   // empty when nothing may show
    };

    const Case cases[] = {
        { "short_preview.png", pngStating (100, 100), {} },   // the image data of 16 x 16 pixels
        { "cut_preview.png", firstBytes (pngBytes, pngBytes.getSize() - 20), {} },
        { "flipped_preview.png", withByteFlipped (pngBytes, pngBytes.getSize() - 24), {} },
        { "cut_preview.jpg", firstBytes (jpegBytes, jpegBytes.getSize() / 2), { 60, 20 } },
        { "flipped_preview.jpg", withByteFlipped (jpegBytes, jpegBytes.getSize() / 2), { 60, 20 } },
        { "junk_preview.gif", gifOf300By200(), { 300, 200 } },
    };

    for (const auto& c : cases)
    {
        previews.write (c.name, c.bytes);
        const auto shown = previews.shownFor (c.name);
        EXPECT_TRUE (! shown.isValid() || shown.getBounds() == c.stated) << c.name << ": " << shown.getBounds().toString();
    }
}

TEST (PreviewImages, APictureIsDecodedOnceUntilItsFileChanges)
{
    PreviewFolder previews;
    previews.write ("a_preview.png", png (60, 20));
    previews.write ("b_preview.png", png (30, 10));

    const auto first = previews.shownFor ("a_preview.png");
    ASSERT_EQ (first.getBounds(), juce::Rectangle<int> (60, 20));
    previews.shownFor ("b_preview.png");

    // Shown again: the very picture decoded the first time.
    EXPECT_EQ (previews.shownFor ("a_preview.png").getPixelData(), first.getPixelData());

    // The file rewritten at once (within the same second), with a picture of the same size in
    // bytes and pixels: read again.
    const juce::Colour otherColour (0xFF00A5FFu);   // orange's channels the other way round
    ASSERT_EQ (png (60, 20, otherColour).getSize(), png (60, 20).getSize());
    previews.write ("a_preview.png", png (60, 20, otherColour));
    const auto rewritten = previews.shownFor ("a_preview.png");
    ASSERT_EQ (rewritten.getBounds(), juce::Rectangle<int> (60, 20));
    EXPECT_NE (rewritten.getPixelData(), first.getPixelData());
    EXPECT_EQ (rewritten.getPixelAt (0, 0), otherColour);

    // Spoiled: no picture.
    previews.write ("a_preview.png", firstBytes (png (60, 20), 20));
    EXPECT_FALSE (previews.shownFor ("a_preview.png").isValid());
}
} // namespace
