/*
 * Exercises writeUserFile against real folders and a small mounted disk, reading the target back
 * after each call. Every scenario checks three things: the returned result, the bytes then in the
 * target, and the number of entries in its folder, which exposes a leftover temporary file.
 * someBytes supplies the content, so each expected block can be rebuilt from its size alone.
 */
#include "files/UserFileWriter.h"

#include "support/FileContents.h"
#include "support/SmallDisk.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
using zelvane::files::writeUserFile;
using zelvane::test::bytesOf;
using zelvane::test::entriesIn;
using zelvane::test::SmallDisk;
using zelvane::test::TemporaryFolder;

/** Bytes of every value, line ends and zeroes among them, which must arrive as they are. */
juce::MemoryBlock someBytes (size_t size)
{
    juce::MemoryBlock bytes (size);

    // Adding i / 251 shifts the pattern, which would otherwise repeat every 256 bytes: byte 0 is 0
    // but byte 256 is 1, so a misplaced chunk shows up. A shorter block is a prefix of a longer
    // one, so comparisons between them rest on the size.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (char) (i * 7 + i / 251);

    return bytes;
}

TEST (UserFileWriter, TheTargetHoldsExactlyTheBytesGivenAndNothingElseIsLeft)
{
    for (const auto size : { size_t (0), size_t (1), 3 * SmallDisk::pageBytes() + 7 })
    {
        SCOPED_TRACE (std::to_string (size) + " bytes");
        TemporaryFolder folder;
        const auto target = folder / "evening.state";
        // The target must already exist, so that the call has to replace it. With size 0 the 11
        // old bytes must go and leave an empty file.
        ASSERT_TRUE (target.replaceWithText ("old content"));
        const auto bytes = someBytes (size);

        const auto result = writeUserFile (target, bytes.getData(), bytes.getSize());
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_TRUE (bytesOf (target) == bytes) << target.getSize() << " bytes written";
        EXPECT_EQ (entriesIn (folder.get()), 1);
    }
}

TEST (UserFileWriter, ADiskThatFillsUpKeepsTheOldFileAndSaysWhy)
{
    // With no page left the first write fails; with one, a larger file's write is cut short
    // after it, and the rest fails. A file that fits the page left is written.
    const auto page = SmallDisk::pageBytes();
    const struct { size_t freePages, bytes; bool fits; } cases[] = {
        { 0, 1, false },
        { 1, page + 1, false },
        { 1, 3 * page, false },
        { 1, page, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.bytes) + " bytes, " + std::to_string (c.freePages) + " pages free");
        // A new disk for each case, so space used up by one case does not carry over to the next.
        SmallDisk disk (64 * 1024);

        if (! disk.isMounted())
            GTEST_SKIP() << disk.whyNotMounted();

        const auto target = disk / "Zelvane.settings";
        const auto old = someBytes (2 * page + 100);
        ASSERT_TRUE (target.replaceWithData (old.getData(), old.getSize()));
        // Filling comes after the old file is written, because that file takes three pages itself.
        // Were it truncated before the new content was stored, those pages would come free and the
        // case of 3 pages with 1 free would succeed instead of failing.
        ASSERT_TRUE (disk.fillLeaving (c.freePages * page));

        const auto bytes = someBytes (c.bytes);
        const auto result = writeUserFile (target, bytes.getData(), bytes.getSize());
        EXPECT_EQ (result.wasOk(), c.fits) << result.getErrorMessage();

        EXPECT_EQ (result.getErrorMessage(), c.fits ? "" : "No space left on device");

        EXPECT_TRUE (bytesOf (target) == (c.fits ? bytes : old)) << target.getSize() << " bytes in the file";
        EXPECT_EQ (entriesIn (disk.get()), 2) << "a temporary file was left";
    }
}

TEST (UserFileWriter, EveryNameThatFitsIsWrittenAndWhatCannotBeSaysWhy)
{
    // File names are counted in bytes of UTF-8, 255 at most here: the hidden file written first
    // must leave every one of them room.
    TemporaryFolder folder;
    const auto e = juce::String::fromUTF8 ("\xc3\xa9"); // two bytes
    const auto r = [] (const juce::String& s, int n) { return juce::String::repeatedString (s, n); };
    ASSERT_TRUE ((folder / "taken").createDirectory().wasOk());
    ASSERT_TRUE ((folder / "plain").replaceWithText ("not a folder"));

    // ".state" is 6 bytes, so 249 + 6 = 255 fits and 250 + 6 does not. Both names of two-byte
    // letters have 131 characters, yet 124 * 2 + 1 + 6 = 255 and 125 * 2 + 6 = 256, so counting
    // characters would not tell them apart. A null reason means the write must succeed.
    const struct { const char* label; juce::File target; const char* reason; } cases[] = {
        { "255 bytes", folder / (r ("a", 249) + ".state"), nullptr },
        { "255 bytes of two-byte letters", folder / (r (e, 124) + "b.state"), nullptr },
        { "256 bytes", folder / (r ("c", 250) + ".state"), "File name too long" },
        { "256 bytes of two-byte letters", folder / (r (e, 125) + ".state"), "File name too long" },
        { "a folder of that name", folder / "taken", "a folder of that name is in the way." },
        { "a missing folder", folder / "missing/x.state", "its folder does not exist." },
        { "a file as its folder", folder / "plain/x.state", "its folder does not exist." },
    };

    const auto bytes = someBytes (100);
    int written = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto result = writeUserFile (c.target, bytes.getData(), bytes.getSize());

        if (c.reason == nullptr)
        {
            ++written;
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
            EXPECT_TRUE (bytesOf (c.target) == bytes);
        }
        else
        {
            EXPECT_EQ (result.getErrorMessage(), c.reason);
        }

        // The folder is shared by all cases: "taken" and "plain" are there from the start, and
        // each success adds one file. A failure must add none.
        EXPECT_EQ (entriesIn (folder.get()), 2 + written) << "a file was left";
    }

    EXPECT_EQ ((folder / "plain").loadFileAsString(), "not a folder");
}
} // namespace
