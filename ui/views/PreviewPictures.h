#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace zelvane::ui::views
{
/** The preview pictures the browser's detail panel shows, read from the files the user put in
    the previews folder.

    A picture whose header states a size far beyond what the panel can show is refused before it
    is decoded: a file of one megabyte can state 20000 x 20000 pixels, which would take over a
    gigabyte and a minute to decode. A picture once decoded (or refused, or found not to decode)
    is kept, and given again while its file stays as it was (the same file, size and times); a
    changed file is read again. What is kept is bounded in entries and in pixels.

    Message thread. */
class PreviewPictures
{
public:
    /** A preview picture takes some kilobytes; a file of more bytes than this is not one. */
    static constexpr juce::int64 maxFileBytes = 8 << 20;

    /** The largest side in pixels, and the most pixels, of a picture that is decoded. The panel
        shows a picture in an area 348 pixels wide and under 100 high (twice that on a display of
        double density), shrunk to fit: 2048 x 2048 pixels, or a strip of 8192 x 512, is far more
        than it shows. */
    static constexpr std::uint32_t maxSidePixels = 8192;
    static constexpr std::uint64_t maxPixels = std::uint64_t { 1 } << 22;

    /** The picture in the file; a null image when the file is not a regular file of at most
        maxFileBytes that can be read, when its header states no size of a known format or a size
        beyond the limits above, or when it does not decode. */
    juce::Image pictureIn (const juce::File& file);

private:
    /** What tells one state of a file from another: a changed file differs in one of these. */
    struct FileStamp
    {
        juce::String path;
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, modifiedNanoseconds = 0, changedNanoseconds = 0;

        bool operator== (const FileStamp& other) const noexcept;
    };

    struct Kept
    {
        FileStamp stamp;
        juce::Image picture;
    };

    static bool stampOf (const juce::File& file, FileStamp& stamp);
    static juce::Image readPicture (const juce::File& file);
    void keep (const FileStamp& stamp, const juce::Image& picture);

    std::vector<Kept> kept;   // the one used last at the end
};
} // namespace zelvane::ui::views
