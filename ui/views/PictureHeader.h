#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zelvane::ui::views
{
/** A picture file's format and its size in pixels, as the file states them. */
struct PictureHeader
{
    enum class Format { png, jpeg, gif };

    Format format = Format::png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    /** Width times height. */
    std::uint64_t pixels() const noexcept { return (std::uint64_t) width * height; }
};

/** The format and size a picture file states in its header, read without decoding the picture,
    for the formats the framework's image loader decodes: PNG (its IHDR chunk), JPEG (the first
    start-of-frame marker) and GIF (its first image, which is what the loader decodes).

    @param data      the file's bytes (not changed)
    @param numBytes  how many there are
    @returns the header, both sides above 0; std::nullopt when the bytes are none of those formats,
             or end before the size, or state a size of 0 (a JPEG whose height comes later in
             the file)

    Pure; any thread. */
std::optional<PictureHeader> readPictureHeader (const void* data, std::size_t numBytes);
} // namespace zelvane::ui::views
