#pragma once

#include <juce_core/juce_core.h>

namespace zelvane::files
{
/** Writes a whole file that the program keeps for the user (a preset, a saved state, the
    settings file) so that the target is always either the old file or the new one, never a part.

    The bytes go first to a hidden file of a short name beside the target (".saving-" and eight
    hex digits, ".tmp"), so that any name the folder takes for the target leaves room for it.
    They are written unbuffered and every write is checked to its last byte: a write the system
    cuts short (the last pages of a full disk) is carried on until the system says why it stops.
    The file is then flushed to the disk, and one rename puts it in the target's place.

    On failure the target is left as it was, no other file is left behind and the result says
    why: in the system's own words ("No space left on device", "File name too long",
    "Permission denied"), or "a folder of that name is in the way." or "its folder does not
    exist.". Ok when the target now holds exactly the bytes given (none makes an empty file).
    Any thread; blocks on the file system. */
juce::Result writeUserFile (const juce::File& target, const void* data, size_t numBytes);
} // namespace zelvane::files
