#pragma once

#include <juce_core/juce_core.h>

namespace zelvane::files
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
        brokenLink,   ///< a link that leads to no file: to nothing, or round a loop of links
        unreadable    ///< could not be opened or read
    };

    Outcome outcome = Outcome::unreadable;
    juce::MemoryBlock bytes;

    bool ok() const noexcept { return outcome == Outcome::read; }
};

/** Reads a whole file that the user chose, a preset or a saved state, without trusting what it
    says of itself: only a regular file (a link is followed to what it names) is read; a named
    pipe, a device or a socket is refused without waiting for a writer; a link that leads to no
    file, or round a loop of links, is told from a name that is not there; and no more than
    maxBytes + 1 bytes are ever read, so a file that reports a false size or grows while it is
    read is refused as too large. Any thread; blocks only on the file system. */
UserFileRead readUserFile (const juce::File& file, juce::int64 maxBytes);

/** The outcome in words for a message, ending with a full stop ("the file does not exist."). */
juce::String describeUserFileOutcome (UserFileRead::Outcome outcome);

/** Whether the file is a folder, or a link to one. Unlike juce::File::isDirectory, which looks
    only for the bit of the file's mode that marks a folder and so also takes a socket or a block
    device for one. Any thread; blocks only on the file system. */
bool isFolder (const juce::File& file);

/** Whether the file's folder holds an entry of its name, of any kind: a link that leads to no
    file is one (juce::File::exists follows the link and says no). Any thread. */
bool hasEntry (const juce::File& file);
} // namespace zelvane::files
