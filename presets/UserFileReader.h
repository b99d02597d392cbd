#pragma once

#include <juce_core/juce_core.h>

namespace zelvane::presets
{
/** What reading a file the user pointed at came to. */
struct UserFileRead
{
    enum class Outcome
    {
        read,         ///< bytes holds the whole file
        missing,      ///< nothing of that name, or a folder
        notRegular,   ///< a named pipe, a device, a socket (also behind a link)
        tooLarge,     ///< more than the limit, as reported or as read
        unreadable    ///< could not be opened or read
    };

    Outcome outcome = Outcome::unreadable;
    juce::MemoryBlock bytes;

    bool ok() const noexcept { return outcome == Outcome::read; }
};

/** Reads a whole file that the user chose, a preset or a saved state, without trusting what it
    says of itself: only a regular file (a link is followed to what it names) is read; a named
    pipe, a device or a socket is refused without waiting for a writer; and no more than
    maxBytes + 1 bytes are ever read, so a file that reports a false size or grows while it is
    read is refused as too large. Any thread; blocks only on the file system. */
UserFileRead readUserFile (const juce::File& file, juce::int64 maxBytes);

/** The outcome in words for a message, ending with a full stop ("the file does not exist."). */
juce::String describeUserFileOutcome (UserFileRead::Outcome outcome);
} // namespace zelvane::presets
