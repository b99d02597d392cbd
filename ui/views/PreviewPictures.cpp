#include "ui/views/PreviewPictures.h"

#include "files/UserFileReader.h"
#include "ui/views/PictureHeader.h"

#include <algorithm>

#include <png.h>
#include <sys/stat.h>

namespace zelvane::ui::views
{
namespace
{
// What is kept: the pictures of a browsing session (the catalogue has 64 entries), in at most
// two of the largest pictures' worth of pixels (32 MB).
constexpr std::size_t maxKeptPictures = 64;
constexpr std::uint64_t maxKeptPixels = 2 * PreviewPictures::maxPixels;

std::uint64_t pixelsOf (const juce::Image& picture)
{
    return picture.isValid() ? (std::uint64_t) picture.getWidth() * (std::uint64_t) picture.getHeight() : 0;
}

std::int64_t nanosecondsOf (const struct timespec& time)
{
    return (std::int64_t) time.tv_sec * 1000000000 + (std::int64_t) time.tv_nsec;
}
/** A PNG decoded by the system's PNG library on its own, which leaves at the first fault in the
    file: the framework's PNG loader carries on inside the library after a fault (a cut or
    damaged file) and crashes the program. A null image when the file does not decode. */
juce::Image decodePng (const void* data, std::size_t numBytes)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;

    if (png_image_begin_read_from_memory (&png, data, numBytes) == 0)
        return {};

    // The framework's pixels are 32-bit ARGB, which is B, G, R, A in memory on this machine, with
    // the colours premultiplied by the alpha.
    png.format = PNG_FORMAT_BGRA;
    juce::Image picture (juce::Image::ARGB, (int) png.width, (int) png.height, false, juce::SoftwareImageType());

    {
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);

        const auto decoded = png_image_finish_read (&png, nullptr, pixels.data, pixels.lineStride, nullptr) != 0;
        png_image_free (&png);

        if (! decoded)
            return {};

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->premultiply();
    }

    return picture;
}
} // namespace

bool PreviewPictures::FileStamp::operator== (const FileStamp& other) const noexcept
{
    return path == other.path && device == other.device && inode == other.inode && size == other.size
        && modifiedNanoseconds == other.modifiedNanoseconds && changedNanoseconds == other.changedNanoseconds;
}

bool PreviewPictures::stampOf (const juce::File& file, FileStamp& stamp)
{
    // The file a link names, as reading it opens that.
    struct stat status {};

    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
        return false;

    stamp.path = file.getFullPathName();
    stamp.device = (std::uint64_t) status.st_dev;
    stamp.inode = (std::uint64_t) status.st_ino;
    stamp.size = (std::int64_t) status.st_size;
    stamp.modifiedNanoseconds = nanosecondsOf (status.st_mtim);
    stamp.changedNanoseconds = nanosecondsOf (status.st_ctim);
    return true;
}

juce::Image PreviewPictures::readPicture (const juce::File& file)
{
    // Read as any file the user can put there: a named pipe or a device is not waited for.
    const auto read = files::readUserFile (file, maxFileBytes);

    if (! read.ok())
        return {};

    const auto header = readPictureHeader (read.bytes.getData(), read.bytes.getSize());

    if (! header.has_value() || header->width > maxSidePixels || header->height > maxSidePixels || header->pixels() > maxPixels)
        return {};

    const auto picture = header->format == PictureHeader::Format::png
                           ? decodePng (read.bytes.getData(), read.bytes.getSize())
                           : juce::ImageFileFormat::loadFrom (read.bytes.getData(), read.bytes.getSize());

    // The decoder's own idea of the size is held to the same limits.
    if (picture.getWidth() > (int) maxSidePixels || picture.getHeight() > (int) maxSidePixels || pixelsOf (picture) > maxPixels)
        return {};

    return picture;
}

juce::Image PreviewPictures::pictureIn (const juce::File& file)
{
    FileStamp stamp;

    // A file that is not a regular one is not kept: it is refused at every reading anyway.
    if (! stampOf (file, stamp))
        return readPicture (file);

    for (auto entry = kept.begin(); entry != kept.end(); ++entry)
    {
        if (entry->stamp == stamp)
        {
            auto found = std::move (*entry);
            kept.erase (entry);
            kept.push_back (std::move (found));
            return kept.back().picture;
        }
    }

    auto picture = readPicture (file);
    keep (stamp, picture);
    return picture;
}

void PreviewPictures::keep (const FileStamp& stamp, const juce::Image& picture)
{
    // An earlier state of the same file is of no more use.
    kept.erase (std::remove_if (kept.begin(), kept.end(), [&stamp] (const Kept& entry) { return entry.stamp.path == stamp.path; }),
                kept.end());
    kept.push_back ({ stamp, picture });

    auto keptPixels = std::uint64_t { 0 };

    for (const auto& entry : kept)
        keptPixels += pixelsOf (entry.picture);

    // The oldest go first; the picture just read stays.
    while (kept.size() > 1 && (kept.size() > maxKeptPictures || keptPixels > maxKeptPixels))
    {
        keptPixels -= pixelsOf (kept.front().picture);
        kept.erase (kept.begin());
    }
}
} // namespace zelvane::ui::views
