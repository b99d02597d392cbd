#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace zelvane
{
/** True when the bytes are complete, well-formed UTF-8: no sequence cut short, no stray
    continuation byte, no overlong form, no UTF-16 surrogate, nothing above U+10FFFF and no NUL.
    Pure; any thread. */
bool isWellFormedUtf8 (const void* data, std::size_t numBytes) noexcept;

/** Message thread: parses XML text that came from outside the program (a preset file, the
    manifest, the settings file). Text that is not well-formed UTF-8, or that is cut short (it
    does not end with the '>' of a closing tag, white space aside), never reaches the framework's
    XML reader: the result is null, as it is for text that does not parse. One trailing NUL, as
    written by C strings, and a leading UTF-8 byte-order mark are allowed. */
std::unique_ptr<juce::XmlElement> parseOutsideXml (const void* data, std::size_t numBytes);

/** Host state thread: reads the framework's binary state wrapper (little-endian magic 0x21324356,
    the text length in bytes, then the UTF-8 text, usually with a closing NUL). A blob shorter than
    its length word says, or with something other than the NUL right after the text, is cut or
    damaged; the text itself is checked as parseOutsideXml checks it. A short, damaged or foreign
    blob gives null. */
std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes);
} // namespace zelvane
