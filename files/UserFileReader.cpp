/*
 * Loads a whole user file into memory under a byte limit, and tells a failure by kind so that it
 * can be put into words. The path is opened first, then the open descriptor is checked for kind
 * and size, and only then are bytes read until end of file. When opening fails, the path itself is
 * looked up to find out why. The two path tests at the end differ in whether they follow a link.
 */
#include "files/UserFileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvane::files
{
namespace
{
/** Closes a descriptor when it goes. */
struct OpenDescriptor
{
    explicit OpenDescriptor (int d) noexcept : descriptor (d) {}
    ~OpenDescriptor() { if (descriptor >= 0) ::close (descriptor); }
    // A copy would close the same descriptor number twice, and by then the number could belong to
    // another file.
    OpenDescriptor (const OpenDescriptor&) = delete;
    OpenDescriptor& operator= (const OpenDescriptor&) = delete;

    int descriptor;
};
} // namespace

UserFileRead readUserFile (const juce::File& file, juce::int64 maxBytes)
{
    using Outcome = UserFileRead::Outcome;
    UserFileRead result;
    // Moves the result out, so each call must be returned at once and result not used afterwards.
    // Bytes from a read that failed midway are dropped.
    const auto finish = [&result] (Outcome outcome)
    {
        result.outcome = outcome;

        if (outcome != Outcome::read)
            result.bytes.reset();

        return std::move (result);
    };

    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return finish (Outcome::missing);

    // Non-blocking, so that opening a named pipe returns at once instead of waiting for a writer;
    // the kind of file is then judged on what was opened, not on the name (which may change).
    const OpenDescriptor opened (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (opened.descriptor < 0)
    {
        // Saved first, because the stat and lstat calls below may overwrite errno.
        const auto error = errno;
        struct stat named {};

        // A socket cannot be opened at all: it is told by its name.
        if (::stat (path.toRawUTF8(), &named) == 0 && ! S_ISREG (named.st_mode) && ! S_ISDIR (named.st_mode))
            return finish (Outcome::notRegular);

        // ENOENT although the name has an entry means a link whose target is gone; ELOOP covers
        // links that lead in a circle.
        if (error == ELOOP || (error == ENOENT && hasEntry (file)))
            return finish (Outcome::brokenLink);

        return finish (error == ENOENT || error == ENOTDIR ? Outcome::missing : Outcome::unreadable);
    }

    struct stat status {};

    if (::fstat (opened.descriptor, &status) != 0)
        return finish (Outcome::unreadable);

    // Opening a folder read-only succeeds, so folders are turned away here, as missing.
    if (S_ISDIR (status.st_mode))
        return finish (Outcome::missing);

    if (! S_ISREG (status.st_mode))
        return finish (Outcome::notRegular);

    // The negative test comes before the cast to size_t below, which would turn -5 into a huge
    // capacity.
    if (maxBytes < 0 || static_cast<juce::int64> (status.st_size) > maxBytes)
        return finish (Outcome::tooLarge);

    // One byte more than allowed tells a file that grew past the limit from one that fits.
    const auto capacity = static_cast<size_t> (maxBytes) + 1;
    // The spare byte lets end of file show without growing the buffer. With a limit of 100 and a
    // 40-byte file, 41 bytes are set aside, the first read can fill 40 and the next returns 0.
    result.bytes.setSize (std::min (capacity, static_cast<size_t> (status.st_size) + 1));
    size_t filled = 0;

    for (;;)
    {
        // Must precede the read: asking for zero bytes returns 0, which would pass for end of
        // file.
        if (filled == result.bytes.getSize())
        {
            if (filled >= capacity)
                return finish (Outcome::tooLarge);

            result.bytes.setSize (std::min (capacity, filled * 2 + 4096));
        }

        const auto got = ::read (opened.descriptor, static_cast<char*> (result.bytes.getData()) + filled,
                                 result.bytes.getSize() - filled);

        if (got < 0)
        {
            // A signal interrupted the call before any data came, so filled still holds and the
            // read is repeated.
            if (errno == EINTR)
                continue;

            return finish (Outcome::unreadable);
        }

        if (got == 0)
            break;

        filled += static_cast<size_t> (got);
    }

    if (filled > static_cast<size_t> (maxBytes))
        return finish (Outcome::tooLarge);

    result.bytes.setSize (filled);
    return finish (Outcome::read);
}

juce::String describeUserFileOutcome (UserFileRead::Outcome outcome)
{
    switch (outcome)
    {
        case UserFileRead::Outcome::read:        return "the file was read.";
        case UserFileRead::Outcome::missing:     return "the file does not exist.";
        case UserFileRead::Outcome::notRegular:  return "it is a pipe, a device or a socket, not a file.";
        case UserFileRead::Outcome::tooLarge:    return "it is too large.";
        case UserFileRead::Outcome::brokenLink:  return "the file cannot be opened: it is a link that leads to no file.";
        case UserFileRead::Outcome::unreadable:  break;
    }

    return "the file could not be read.";
}

bool isFolder (const juce::File& file)
{
    // stat follows links, so a link to a folder counts as a folder.
    struct stat status {};
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &status) == 0 && S_ISDIR (status.st_mode);
}

bool hasEntry (const juce::File& file)
{
    // lstat looks at the link itself, so a link with no target still counts as an entry;
    // readUserFile relies on this.
    struct stat status {};
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && ::lstat (path.toRawUTF8(), &status) == 0;
}
} // namespace zelvane::files
