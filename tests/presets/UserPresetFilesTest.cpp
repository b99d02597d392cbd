/*
 * Checks how preset names become file names, how presets are written and read back, and how the
 * user folder is found and opened. Most tests work on real files in a folder of their own: a state
 * from stateWithDrive goes to writePresetFile, and readPresetFile judges the file with isKnown.
 * After a failed write they check the error text, the old content and the number of entries left
 * in the folder, so a lost preset or a forgotten temporary file shows up. The failures come from
 * the operating system itself, through size limits, a full disk, pipes and links, and several
 * messages must match its wording exactly.
 */
#include "presets/UserPresetFiles.h"

#include "support/FileContents.h"
#include "support/SmallDisk.h"
#include "support/SocketFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using zelvane::presets::UserPresetFiles;
using zelvane::test::entriesIn;
using zelvane::test::TemporaryFolder;

// Stands in for the instrument's parameter list. One id accepted here is enough for a file to
// count as a preset, so test documents that must be refused use other ids, such as "volume".
bool isKnown (const juce::String& id) { return id == "drive" || id == "filterCutoff"; }

// Builds the smallest state that readPresetFile accepts: a PARAMS root with one PARAM whose id
// passes isKnown. The caller owns the tree.
std::unique_ptr<juce::XmlElement> stateWithDrive (double drive)
{
    auto state = std::make_unique<juce::XmlElement> ("PARAMS");
    // The root owns this child, so the raw pointer must not be deleted.
    auto* param = state->createNewChildElement ("PARAM");
    param->setAttribute ("id", "drive");
    param->setAttribute ("value", drive);
    return state;
}

// juce::String's plain constructor takes char text as ASCII, so names with bytes above 127 must be
// decoded explicitly.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

TEST (UserPresetFiles, FileNamesKeepLettersOfAnyScriptAndReplaceTheRestAndLeadingDots)
{
    // White space at the ends goes first, then leading dots and unsuitable characters each become
    // one underscore. So "  .808 kick" still loses its dot, and "../../etc/passwd" turns into two
    // underscores for the dots, one for the slash, then an untouched ".." because it no longer
    // leads. A name with nothing left becomes "preset". The literal "\x9c" "ber" is split because
    // a hex escape would otherwise take in the "be" as further digits.
    const struct { juce::String name, fileName; } cases[] = {
        { "Bass: low/mid", "Bass_ low_mid" },
        { "  Lead / 2  ", "Lead _ 2" },
        { "  Pad  ", "Pad" },
        { "", "preset" },
        { " \t\n ", "preset" },
        { "v1.2-final_b", "v1.2-final_b" },
        { "a\"b*c?d<e>f|g\\h", "a_b_c_d_e_f_g_h" },
        { "tab\there", "tab_here" },
        // A leading dot would hide the file from the file chooser, and "." and ".." name folders.
        { ".808 kick", "_808 kick" },
        { "  .808 kick", "_808 kick" },
        { ".", "_" },
        { "..", "__" },
        { "../x", "___x" },
        { "../../etc/passwd", "___.._etc_passwd" },
        { "/abs/path", "_abs_path" },
        { "a/b\\c", "a_b_c" },
        { "v.1 ..x.", "v.1 ..x." },
        { utf8 ("Caf\xc3\xa9 \xc3\x9c" "ber"), utf8 ("Caf\xc3\xa9 \xc3\x9c" "ber") },             // accented Latin
        { utf8 ("\xd0\x96\xd1\x83\xd0\xba \xe4\xb8\xad"), utf8 ("\xd0\x96\xd1\x83\xd0\xba \xe4\xb8\xad") }, // Cyrillic, CJK
        { utf8 ("Bass \xe2\x86\x92 Lead \xf0\x9f\x98\x80"), "Bass _ Lead _" },                 // arrow, emoji
    };

    for (const auto& c : cases)
        EXPECT_EQ (zelvane::presets::sanitisePresetFileName (c.name), c.fileName) << c.name;

    // The slash in the name must not turn into a subfolder: the result stays directly inside the
    // given folder. Only the path is compared, so nothing has to exist on disk.
    const UserPresetFiles files (juce::File ("/presets"));
    EXPECT_EQ (files.fileForPreset ("Bass: low/mid").getFullPathName(), "/presets/Bass_ low_mid.xml");
}

TEST (UserPresetFiles, MessagesShowLongNamesCutInTheMiddle)
{
    using zelvane::presets::maxNameLengthInMessages;
    using zelvane::presets::nameForMessage;
    // The ellipsis is one character, U+2026, and counts as one towards the length limit.
    const auto ellipsis = juce::String::charToString (0x2026);

    // The boundary case: a name of exactly the greatest length comes back whole.
    const auto fits = juce::String::repeatedString ("f", maxNameLengthInMessages);
    EXPECT_EQ (nameForMessage (fits), fits);

    // 5 + 300 + 7 = 312 characters, with distinct ends so that the checks can tell that both the
    // start and the extension survive the cut.
    const auto longName = "Start" + juce::String::repeatedString ("-", 300) + "end.xml";
    const auto shown = nameForMessage (longName);
    EXPECT_EQ (shown.length(), maxNameLengthInMessages);
    EXPECT_TRUE (shown.startsWith ("Start-")) << shown;
    EXPECT_TRUE (shown.endsWith ("-end.xml")) << shown;
    // The ellipsis takes one place and the rest is shared, the odd character going to the tail.
    // With a limit of 60, say, 29 characters would come before it and 30 after.
    EXPECT_EQ (shown.indexOf (ellipsis), (maxNameLengthInMessages - 1) / 2);

    // In a path only the long part is cut; the folders stay readable.
    const auto path = zelvane::presets::pathForMessage (juce::File ("/home/user/Zelvane/User").getChildFile (longName));
    EXPECT_EQ (path, "/home/user/Zelvane/User/" + shown);
}

TEST (UserPresetFiles, WrittenFileReadsBackWithItsNameAndNothingElseIsLeftBehind)
{
    TemporaryFolder folder;
    const auto target = folder / "Lead _ 2.xml";
    // The target exists already, so this covers replacing a file and not just creating one.
    ASSERT_TRUE (target.replaceWithText ("old content"));

    // The name is passed apart from the target because the file name has lost the slash. Reading
    // must give back "Lead / 2", which can only come from inside the document.
    const auto written = UserPresetFiles::writePresetFile (target, *stateWithDrive (7.5), "Lead / 2");
    ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // With each CRLF pair removed, a line feed that remains would be a bare one, so this proves
    // the line endings are uniform.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // This count leaves hidden files out and the next one takes them in. If only the second fails,
    // what was left behind is hidden.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1); // no hidden temporary

    const auto content = UserPresetFiles::readPresetFile (target, isKnown);
    ASSERT_TRUE (content.result.wasOk()) << content.result.getErrorMessage();
    EXPECT_EQ (content.name, "Lead / 2");
    // Stops the test here on a null state, which the next line dereferences.
    ASSERT_NE (content.state, nullptr);
    EXPECT_DOUBLE_EQ (content.state->getChildByAttribute ("id", "drive")->getDoubleAttribute ("value"), 7.5);
}

TEST (UserPresetFiles, FailedWriteSaysSoAndLeavesTheTargetAlone)
{
    TemporaryFolder folder;
    const auto state = stateWithDrive (1.0);

    // The folder is missing, a folder sits where the file should go, or the "folder" is a file.
    const auto inMissingFolder = folder / "missing/p.xml";
    const auto folderInTheWay = folder / "taken.xml";
    ASSERT_TRUE (folderInTheWay.createDirectory().wasOk());
    const auto plainFile = folder / "plain";
    ASSERT_TRUE (plainFile.replaceWithText ("not a folder"));

    // A name longer than the file system allows (255 bytes).
    const auto tooLong = folder / (juce::String::repeatedString ("a", 300) + ".xml");

    for (const auto& target : { inMissingFolder, folderInTheWay, plainFile.getChildFile ("p.xml"), tooLong })
    {
        const auto result = UserPresetFiles::writePresetFile (target, *state, "p");
        EXPECT_TRUE (result.failed()) << target.getFullPathName();
        // The message carries the path as pathForMessage shortens it, which matters for the
        // 304-byte name; the full path would not be found in it.
        EXPECT_TRUE (result.getErrorMessage().contains (zelvane::presets::pathForMessage (target)));
    }

    // A failed write must not create the missing folder on its way.
    EXPECT_FALSE (inMissingFolder.exists());
    EXPECT_TRUE (folderInTheWay.isDirectory());
    EXPECT_EQ (plainFile.loadFileAsString(), "not a folder");
    // The two entries are taken.xml and plain, both made above.
    EXPECT_EQ (entriesIn (folder.get()), 2) << "a temporary file was left behind";
}

TEST (UserPresetFiles, EveryNameWhoseFileNameFitsSavesAndALongerOneSaysWhy)
{
    // File names are counted in bytes of UTF-8: 255 at most here, ".xml" included. The hidden
    // file written first must not make a name that fits fail.
    TemporaryFolder folder;
    const UserPresetFiles files (folder.get());
    const auto state = stateWithDrive (2.0);
    const auto e = utf8 ("\xc3\xa9");   // two bytes
    const auto zh = utf8 ("\xe4\xb8\xad"); // three bytes
    const auto r = [] (const juce::String& s, int n) { return juce::String::repeatedString (s, n); };

    // The byte count is characters times their width, plus 4 for ".xml". 125 two-byte letters and
    // an "a" give 250 + 1 + 4 = 255 and fit; 84 three-byte ones give 252 + 4 = 256 and do not,
    // though they are far fewer characters than the 240 that do fit.
    const struct { juce::String name; int fileNameBytes; bool fits; } cases[] = {
        { r ("a", 240), 244, true },
        { r ("b", 250), 254, true },
        { r ("c", 251), 255, true },
        { r ("d", 252), 256, false },
        { r ("e", 300), 304, false },
        { r (e, 125) + "a", 255, true },
        { r (e, 126), 256, false },
        { r (zh, 83) + "ab", 255, true },
        { r (zh, 84), 256, false },
        { r (zh, 83) + "a", 254, true },
    };

    int saved = 0;
    for (const auto& c : cases)
    {
        const auto target = files.fileForPreset (c.name);
        const auto label = std::to_string (c.name.length()) + " characters";
        // Checks the table's arithmetic, and also that fileForPreset does not shorten a long name:
        // the refusal has to come from the write.
        ASSERT_EQ ((int) target.getFileName().getNumBytesAsUTF8(), c.fileNameBytes) << label;

        const auto result = UserPresetFiles::writePresetFile (target, *state, c.name);
        EXPECT_EQ (result.wasOk(), c.fits) << label << ", " << c.fileNameBytes << " bytes: " << result.getErrorMessage();

        if (c.fits)
        {
            // The names in the table all differ, so each success adds exactly one file and this
            // count can be compared with the folder's entries.
            ++saved;
            const auto content = UserPresetFiles::readPresetFile (target, isKnown);
            EXPECT_TRUE (content.result.wasOk()) << label << ": " << content.result.getErrorMessage();
            EXPECT_EQ (content.name, c.name) << label;
        }
        else
        {
            EXPECT_EQ (result.getErrorMessage(), "The preset could not be saved to " + zelvane::presets::pathForMessage (target)
                                                    + ": File name too long") << label;
        }

        // Nothing but the saved presets, no temporary file, whatever happened.
        EXPECT_EQ (entriesIn (folder.get()), saved) << label;
    }
}

TEST (UserPresetFiles, AWriteThatStopsPartWayKeepsTheOldFileAndLeavesNothingBehind)
{
    // A full disk stops a write, as a file size limit does here: part way, where the write
    // returns fewer bytes than it was given and no error of its own (the rest, written again,
    // then fails with the system's reason), or at the first byte.
    const struct { rlim_t limitBytes; const char* reason; } cases[] = {
        { 64, "File too large" },
        { 0, "File too large" },
    };

    for (const auto& c : cases)
    {
        TemporaryFolder folder;
        const auto target = folder / "Kept.xml";
        ASSERT_TRUE (target.replaceWithText ("old content"));

        // SIGXFSZ ends the process by default when a write passes the limit. Ignored, it lets the
        // write return an error instead, which is what the test needs.
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit previousLimit {};
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previousLimit), 0);
        // Starts from the current limits and lowers only the soft one. An unprivileged process
        // cannot raise a hard limit again, so touching that would make the restore below fail.
        rlimit limit = previousLimit;
        limit.rlim_cur = c.limitBytes;
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limit), 0);
        // The limit holds for the whole process, so just this call runs under it. The old content
        // is written before, and the limit and the signal handler are put back before the checks,
        // which read files and may print to one.
        const auto result = UserPresetFiles::writePresetFile (target, *stateWithDrive (3.0), "Kept");
        ::setrlimit (RLIMIT_FSIZE, &previousLimit);
        std::signal (SIGXFSZ, previousHandler);

        EXPECT_TRUE (result.failed()) << c.limitBytes << " bytes";
        EXPECT_TRUE (result.getErrorMessage().endsWith (c.reason)) << result.getErrorMessage();
        EXPECT_EQ (target.loadFileAsString(), "old content") << c.limitBytes << " bytes";
        EXPECT_EQ (entriesIn (folder.get()), 1) << c.limitBytes << " bytes";
    }
}

TEST (UserPresetFiles, OnAFullDiskTheOldPresetStaysAndTheSystemSaysWhy)
{
    // A preset larger than a page, the least a disk gives: with one page left its write is cut
    // short, with none it fails at once. Both are the disk's fault, and the message says so.
    auto state = stateWithDrive (5.0);

    // Each element takes at least 21 characters, such as <PARAM id="unused0"/>, so 200 of them
    // come to more than 4200 bytes, over a page of 4096.
    for (int i = 0; i < 200; ++i)
        state->createNewChildElement ("PARAM")->setAttribute ("id", "unused" + juce::String (i));

    // Page sizes differ between machines. Where a page is larger than this document the write
    // would fit in it, so the test stops here rather than check the wrong thing.
    ASSERT_GT (state->toString().getNumBytesAsUTF8(), zelvane::test::SmallDisk::pageBytes());

    for (const size_t freePages : { size_t (0), size_t (1) })
    {
        SCOPED_TRACE (std::to_string (freePages) + " pages free");
        zelvane::test::SmallDisk disk (64 * 1024);

        // Where the small disk cannot be mounted the test is skipped with the reason; the skip
        // leaves the whole test, not only this round.
        if (! disk.isMounted())
            GTEST_SKIP() << disk.whyNotMounted();

        const auto target = disk / "Kept.xml";
        // The old preset must be in place before the disk is filled, as there would be no room for
        // it afterwards.
        ASSERT_TRUE (target.replaceWithText ("old content"));
        ASSERT_TRUE (disk.fillLeaving (freePages * zelvane::test::SmallDisk::pageBytes()));

        const auto result = UserPresetFiles::writePresetFile (target, *state, "Kept");
        EXPECT_EQ (result.getErrorMessage(), "The preset could not be saved to " + zelvane::presets::pathForMessage (target)
                                                 + ": No space left on device");
        EXPECT_EQ (target.loadFileAsString(), "old content");
        // The two entries are Kept.xml and what fillLeaving used to take up the space.
        EXPECT_EQ (entriesIn (disk.get()), 2) << "a temporary file was left";
    }
}

TEST (UserPresetFiles, SpecialFilesAndBrokenLinksAreRefusedAtOnceAndALinkToAPresetIsFollowed)
{
    // A named pipe would wait for a writer for ever; a link to /dev/zero reports a size of 0 and
    // never ends. Both look like any *.xml file in the chooser.
    TemporaryFolder folder;
    const auto preset = folder / "Real.xml";
    ASSERT_TRUE (UserPresetFiles::writePresetFile (preset, *stateWithDrive (4.0), "Real").wasOk());
    ASSERT_EQ (::mkfifo ((folder / "fifo.xml").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", (folder / "zero.xml").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/dev/null", (folder / "null.xml").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (preset.getFullPathName().toRawUTF8(), (folder / "link.xml").getFullPathName().toRawUTF8()), 0);
    const zelvane::test::SocketFile socket (folder / "sock.xml");
    ASSERT_TRUE (socket.isBound());
    // The target of this link is never created, and loop.xml below points to itself. Neither leads
    // to a file, so both get the same message.
    ASSERT_EQ (::symlink ("nowhere.xml", (folder / "dangling.xml").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("loop.xml", (folder / "loop.xml").getFullPathName().toRawUTF8()), 0);

    const juce::String special ("it is a pipe, a device or a socket, not a file.");
    const juce::String leadsNowhere ("the file cannot be opened: it is a link that leads to no file.");
    // The reasons are held by reference, so the two strings above must outlive this table.
    const struct { const char* name; const juce::String& why; } cases[] = {
        { "fifo.xml", special }, { "zero.xml", special }, { "null.xml", special }, { "sock.xml", special },
        { "dangling.xml", leadsNowhere }, { "loop.xml", leadsNowhere },
    };

    for (const auto& c : cases)
    {
        // The steady clock is not moved by changes to the system time, so the measured duration
        // can be relied on.
        const auto started = std::chrono::steady_clock::now();
        const auto content = UserPresetFiles::readPresetFile (folder / c.name, isKnown);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

        EXPECT_TRUE (content.result.failed()) << c.name;
        EXPECT_EQ (content.state, nullptr) << c.name;
        EXPECT_EQ (content.result.getErrorMessage(), "\"" + juce::String (c.name) + "\" was not loaded: " + c.why);
        EXPECT_LT (seconds, 5.0) << c.name;
    }

    const auto linked = UserPresetFiles::readPresetFile (folder / "link.xml", isKnown);
    EXPECT_TRUE (linked.result.wasOk()) << linked.result.getErrorMessage();
    // The name stored in the document wins; the link's own file name would have given "link".
    EXPECT_EQ (linked.name, "Real");
}

TEST (UserPresetFiles, ReadingAcceptsOnlyPresetsOfThisInstrument)
{
    TemporaryFolder folder;
    // Returns the file it wrote, so that the tables below can create their files in place while
    // they are initialised.
    const auto write = [&folder] (const juce::String& fileName, const juce::MemoryBlock& bytes)
    {
        const auto file = folder / fileName;
        if (bytes.isEmpty())
            file.create(); // writing no bytes would delete the file instead
        else
            file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    };
    // Takes the bytes as they stand, without decoding, so the lone 0xe9 in the Latin-1 case
    // reaches the file and makes it invalid UTF-8.
    const auto text = [] (const char* s) { return juce::MemoryBlock (s, strlen (s)); };

    // A well-formed preset of this instrument, padded with white space to one byte over the limit.
    const juce::String head ("<PARAMS><PARAM id=\"drive\" value=\"1\"/>"), tail ("</PARAMS>");
    // Head and tail are plain ASCII, so their lengths in characters are also their sizes in bytes.
    // The document is otherwise acceptable, which leaves its size as the only ground for refusal.
    const auto padding = (int) UserPresetFiles::maxPresetFileBytes + 1 - head.length() - tail.length();
    const auto oversized = head + juce::String::repeatedString (" ", padding) + tail;

    // Each reason is a fragment of the message, enough to tell which check refused the file. A
    // folder named like a preset gets the same answer as a missing file.
    const struct { const char* label; juce::File file; const char* reason; } refused[] = {
        { "missing", folder / "nowhere.xml", "does not exist" },
        { "a folder", [&folder] { auto d = folder / "dir.xml"; d.createDirectory(); return d; }(), "does not exist" },
        { "empty", write ("empty.xml", {}), "not valid XML" },
        { "cut short", write ("cut.xml", text ("<PARAMS><PARAM id=\"drive\" value=\"1\"/>")), "not valid XML" },
        { "not UTF-8", write ("latin1.xml", text ("<PARAMS displayName=\"Caf\xe9\"><PARAM id=\"drive\" value=\"1\"/></PARAMS>")), "not valid XML" },
        { "other root", write ("other.xml", text ("<presetManifest><PARAM id=\"drive\" value=\"1\"/></presetManifest>")), "not a preset" },
        { "no known parameter", write ("foreign.xml", text ("<PARAMS><PARAM id=\"volume\" value=\"1\"/></PARAMS>")), "no setting" },
        { "no parameter at all", write ("bare.xml", text ("<PARAMS displayName=\"x\"/>")), "no setting" },
        { "over the size limit", write ("large.xml", text (oversized.toRawUTF8())), "too large" },
    };

    for (const auto& c : refused)
    {
        const auto content = UserPresetFiles::readPresetFile (c.file, isKnown);
        EXPECT_TRUE (content.result.failed()) << c.label;
        EXPECT_TRUE (content.result.getErrorMessage().contains (c.reason)) << c.label << ": " << content.result.getErrorMessage();
        EXPECT_EQ (content.state, nullptr) << c.label;
    }

    // The name: the root's displayName, even an empty one, else the file's name.
    const struct { const char* fileName; const char* document; const char* name; } accepted[] = {
        { "Deep Sub.xml", "<PARAMS><PARAM id=\"drive\" value=\"1\"/></PARAMS>", "Deep Sub" },
        { "a.xml", "<PARAMS displayName=\"\"><PARAM id=\"drive\" value=\"1\"/></PARAMS>", "" },
        { "b.xml", "<?xml version=\"1.0\"?>\r\n<PARAMS displayName=\"Lead / 2\">\r\n<PARAM id=\"x\" value=\"1\"/><PARAM id=\"filterCutoff\" value=\"500\"/></PARAMS>", "Lead / 2" },
    };

    for (const auto& c : accepted)
    {
        // The b.xml case also shows that an unknown id, "x", does no harm beside a known one, and
        // that a document with CRLF line ends is read.
        const auto content = UserPresetFiles::readPresetFile (write (c.fileName, text (c.document)), isKnown);
        EXPECT_TRUE (content.result.wasOk()) << c.fileName << ": " << content.result.getErrorMessage();
        EXPECT_NE (content.state, nullptr);
        EXPECT_EQ (content.name, c.name);
    }
}

TEST (UserPresetFiles, RevealCreatesTheFolderAndHandsItToTheOpener)
{
    TemporaryFolder home;
    juce::Array<juce::File> shown;
    // Neither Zelvane nor User exists yet, so revealFolder has to create both levels. The opener
    // only records what it is given, so no file manager starts; it holds shown by reference, which
    // must therefore outlive it.
    const UserPresetFiles files (home / "Zelvane/User", [&shown] (const juce::File& f) { shown.add (f); return true; });

    EXPECT_TRUE (files.revealFolder().wasOk());
    EXPECT_TRUE ((home / "Zelvane/User").isDirectory());
    ASSERT_EQ (shown.size(), 1);
    EXPECT_EQ (shown[0], home / "Zelvane/User");

    // The folder exists by now, so the failure can only come from the opener's false.
    const UserPresetFiles failingOpener (home / "Zelvane/User", [] (const juce::File&) { return false; });
    EXPECT_TRUE (failingOpener.revealFolder().failed());

    // A folder that cannot be made is not handed on.
    ASSERT_TRUE ((home / "file").replaceWithText ("x"));
    // The parent is a plain file, so the folder cannot be created. The count below stays at 1,
    // from the first reveal, if the opener was not called.
    const UserPresetFiles blocked (home / "file/User", [&shown] (const juce::File& f) { shown.add (f); return true; });
    EXPECT_TRUE (blocked.revealFolder().failed());
    EXPECT_EQ (shown.size(), 1);
}

TEST (UserPresetFiles, UserFolderSitsInTheConfigurationFolder)
{
    const auto config = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (zelvane::presets::getUserPresetFolder(), config.getChildFile ("Zelvane/User"));
   #if JUCE_LINUX
    // An unset variable and an empty one both give an empty string here and mean the default,
    // ~/.config, whose leading ~ juce::File expands to the home folder.
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    EXPECT_EQ (config, xdg.isNotEmpty() ? juce::File (xdg) : juce::File ("~/.config"));
   #endif
}
} // namespace
