/*
 * Creates the kinds of entry a user's path can lead to, reads each with a byte limit, and checks
 * the outcome and the number of bytes returned. The setup uses POSIX calls and the special files
 * /dev/zero and /proc/self/maps, and is asserted first so that a failed creation is not mistaken
 * for a reader result.
 */
#include "files/UserFileReader.h"

#include "support/SocketFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using zelvane::files::readUserFile;
using zelvane::files::UserFileRead;
using Outcome = UserFileRead::Outcome;
using zelvane::test::TemporaryFolder;

TEST (UserFileReader, ReadsOnlyRegularFilesAndNeverMoreThanTheLimit)
{
    TemporaryFolder folder;
    const auto regular = folder / "regular.xml";
    ASSERT_TRUE (regular.replaceWithText ("0123456789"));
    ASSERT_TRUE ((folder / "empty.xml").create());
    ASSERT_TRUE ((folder / "sub.xml").createDirectory());
    ASSERT_EQ (::mkfifo ((folder / "fifo.xml").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", (folder / "zero.xml").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (regular.getFullPathName().toRawUTF8(), (folder / "link.xml").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("nowhere.xml", (folder / "dangling.xml").getFullPathName().toRawUTF8()), 0);
    // The link names itself, so resolving it never reaches a file. It shares an outcome with the
    // dangling link, whose target does not exist.
    ASSERT_EQ (::symlink ("loop.xml", (folder / "loop.xml").getFullPathName().toRawUTF8()), 0);
    // Stays in scope while the table is read and, being declared after the folder, is destroyed
    // before it.
    const zelvane::test::SocketFile socket (folder / "sock.xml");
    ASSERT_TRUE (socket.isBound());

    // The limit is inclusive, and a larger file is refused whole instead of being cut short: 10
    // bytes pass with a limit of 10, but with 9 nothing is returned.
    const struct { juce::File file; juce::int64 limit; Outcome outcome; size_t size; } cases[] = {
        { regular, 100, Outcome::read, 10 },
        { regular, 10, Outcome::read, 10 },                    // exactly the limit
        { regular, 9, Outcome::tooLarge, 0 },
        { folder / "empty.xml", 100, Outcome::read, 0 },
        { folder / "link.xml", 100, Outcome::read, 10 },       // a link to a regular file is followed
        { folder / "missing.xml", 100, Outcome::missing, 0 },
        { folder / "dangling.xml", 100, Outcome::brokenLink, 0 },
        { folder / "loop.xml", 100, Outcome::brokenLink, 0 },
        { folder / "sub.xml", 100, Outcome::missing, 0 },
        { folder / "fifo.xml", 100, Outcome::notRegular, 0 },  // no writer: must not wait for one
        { folder / "zero.xml", 1 << 20, Outcome::notRegular, 0 },
        { folder / "sock.xml", 100, Outcome::notRegular, 0 },
        // A regular file that reports a size of 0 but holds more: read up to the limit and refused.
        { juce::File ("/proc/self/maps"), 16, Outcome::tooLarge, 0 },
        { juce::File(), 100, Outcome::missing, 0 },
    };

    for (const auto& c : cases)
    {
        const auto read = readUserFile (c.file, c.limit);
        EXPECT_EQ (read.outcome, c.outcome) << c.file.getFullPathName() << " limit " << c.limit;
        EXPECT_EQ (read.bytes.getSize(), c.size) << c.file.getFullPathName();
    }

    // The table compares sizes only, so the content is checked here once.
    EXPECT_EQ (readUserFile (regular, 100).bytes.toString(), "0123456789");
}
} // namespace
