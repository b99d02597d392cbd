/*
 * Exercises StateFileDialogs with a real processor, a property set in memory and files in a
 * temporary folder. Most tests call saveTo and loadFrom directly, then let takeMessage read and
 * close whatever box came up; the last one types into the file boxes. A save is judged by the
 * message, the files left in the folder and the path recorded in the settings, and a load by the
 * drive parameter returning to its saved value. Boxes open and close through the message loop, so
 * each step has to pump messages before it looks.
 */
#include "ui/standalone/StateFileDialogs.h"

#include "presets/UserPresetFiles.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"

#include "support/FileContents.h"
#include "support/MessagePump.h"
#include "support/ModalWindows.h"
#include "support/SmallDisk.h"
#include "support/Snapshot.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

// "Save current state..." of the standalone program's Options menu: the file is written whole or
// not at all, a failure says why, and the file a box ended on is where the next one opens.

namespace
{
using zelvane::test::bytesOf;
using zelvane::test::entriesIn;
using zelvane::test::frontAlert;
using zelvane::test::frontChooser;
using zelvane::test::messageOf;
using zelvane::test::noneOpen;
using zelvane::test::pumpMessagesUntil;
using zelvane::ui::StateFileDialogs;

// The key under which StateFileDialogs records the last file. Tests also put a path of their own
// there, to see that a failed save leaves it alone.
const char* const lastFileKey = "lastStateFile";

// Depth-first search for the first component of a type below parent; parent itself is not tested.
// Gives null when there is none.
template <typename Part>
Part* findPart (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* part = dynamic_cast<Part*> (child))
            return part;

        if (auto* inside = findPart<Part> (*child))
            return inside;
    }

    return nullptr;
}

class StateFileSave : public ::testing::Test
{
protected:
    StateFileSave() { owner.setLookAndFeel (&lookAndFeel); }

    // The members outlive this body, so the processor, settings and owner are still there while
    // the boxes close.
    ~StateFileSave() override
    {
        // Goes before the wait, so that boxes still open after a failed test can close before the
        // rest is torn down.
        dialogs = nullptr;
        pumpMessagesUntil (noneOpen, 1000);
        owner.setLookAndFeel (nullptr);
    }

    // Serves as the marker in the state: saved at 0.75, moved to 0.25, then loaded, it reads 0.75
    // only if the file's content was applied.
    juce::RangedAudioParameter& drive() { return *processor.apvts.getParameter ("drive"); }

    /** The message the last call showed (title and text), closed; empty when it showed none. */
    static std::pair<juce::String, juce::String> takeMessage()
    {
        // The framework opens a box from a message of its own: one posted now comes after it.
        const auto reached = std::make_shared<bool> (false);
        // The flag is shared with the posted call, which may run after the wait has given up and
        // this function has returned.
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        pumpMessagesUntil ([reached] { return *reached; });
        auto* box = frontAlert();

        if (box == nullptr)
            return {};

        // Copied before the box is closed, as closing may delete it.
        const std::pair<juce::String, juce::String> shown { box->getName(), messageOf (*box) };
        box->exitModalState (0);
        pumpMessagesUntil (noneOpen);
        return shown;
    }

    zelvane::test::TemporaryFolder home;
    ZelvaneAudioProcessor processor;
    juce::PropertySet settings;
    zelvane::ui::LookAndFeel lookAndFeel;
    juce::Component owner;
    // Declared last because it is built from the processor, settings and owner above.
    std::unique_ptr<StateFileDialogs> dialogs = std::make_unique<StateFileDialogs> ([this] { return &processor; },
                                                                                    &settings, owner);
};

TEST_F (StateFileSave, EveryNameWhoseFileNameFitsSavesAndIsRecorded)
{
    // File names are counted in bytes of UTF-8: 255 at most here. The file written first must
    // not make a name that fits fail.
    const auto e = juce::String::fromUTF8 ("\xc3\xa9"); // two bytes
    const auto r = [] (const juce::String& s, int n) { return juce::String::repeatedString (s, n); };

    // The names take 13, 250, 255 and 255 bytes. The last has 124 two-byte letters and 7 more
    // bytes, 248 + 7 = 255, in just 131 characters, so a limit counted in characters would not
    // show here.
    for (const auto& name : { juce::String ("evening.state"), r ("a", 244) + ".state", r ("b", 249) + ".state",
                              r (e, 124) + "c.state" })
    {
        SCOPED_TRACE (std::to_string (name.getNumBytesAsUTF8()) + " bytes");
        const auto file = home / name;
        drive().setValueNotifyingHost (0.75f);
        dialogs->saveTo (file);
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (takeMessage().second, "");
        EXPECT_EQ (settings.getValue (lastFileKey), file.getFullPathName());
        EXPECT_EQ (entriesIn (home.get()), 1) << "the state file and nothing else";

        drive().setValueNotifyingHost (0.25f);
        dialogs->loadFrom (file);
        EXPECT_FLOAT_EQ (drive().getValue(), 0.75f);
        // Removed so that the next name again finds an empty folder and the count of one entry
        // holds.
        ASSERT_TRUE (file.deleteFile());
    }
}

TEST_F (StateFileSave, AFailedSaveSaysWhyAndIsNotRecorded)
{
    const auto earlier = home / "earlier.state";
    const auto folderInTheWay = home / "taken.state";
    ASSERT_TRUE (folderInTheWay.createDirectory().wasOk());

    // The last name is 250 + 6 = 256 bytes, one over the limit. Its reason is the system's own
    // error text, so it depends on the platform and language.
    const struct { const char* label; juce::File file; const char* reason; } cases[] = {
        { "a folder of that name", folderInTheWay, "a folder of that name is in the way." },
        { "a missing folder", home / "missing/evening.state", "its folder does not exist." },
        { "a name of 256 bytes", home / (juce::String::repeatedString ("W", 250) + ".state"), "File name too long" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Set again for each case, so that one case's change cannot hide in the next.
        settings.setValue (lastFileKey, earlier.getFullPathName());
        dialogs->saveTo (c.file);

        const auto [title, text] = takeMessage();
        EXPECT_EQ (title, "State not saved");
        EXPECT_EQ (text, "\"" + zelvane::presets::pathForMessage (c.file) + "\" could not be written: " + c.reason);
        EXPECT_EQ (settings.getValue (lastFileKey), earlier.getFullPathName()) << "the next box would open on it";
        // The one entry is the folder taken.state made above.
        EXPECT_EQ (entriesIn (home.get()), 1) << "a file was left";
    }
}

TEST_F (StateFileSave, OnAFullDiskTheEarlierFileStaysWhole)
{
    // A sound with a long name: its state is larger than a page, the least a disk gives.
    processor.setPresetInfo (juce::String::repeatedString ("Long evening ", 400), {});
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // Needed for the case with one page free: a state that fitted in a page would be saved there,
    // and no failure would be seen.
    ASSERT_GT (state.getSize(), zelvane::test::SmallDisk::pageBytes());

    const struct { const char* label; size_t freePages; } cases[] = {
        { "no page free", 0 },
        { "one page free", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        zelvane::test::SmallDisk disk (64 * 1024);

        // Mounting a disk may not be possible on every machine; the whole test is then skipped.
        if (! disk.isMounted())
            GTEST_SKIP() << disk.whyNotMounted();

        const auto file = disk / "evening.state";
        drive().setValueNotifyingHost (0.75f);
        dialogs->saveTo (file);
        // The first save must succeed while there is room, or there would be no earlier file to
        // compare with.
        ASSERT_EQ (takeMessage().first, "");
        const auto before = bytesOf (file);
        ASSERT_TRUE (disk.fillLeaving (c.freePages * zelvane::test::SmallDisk::pageBytes()));

        settings.setValue (lastFileKey, (home / "other.state").getFullPathName());
        // Makes the second state differ from the first, so the 0.75 loaded at the end can come
        // only from the earlier file.
        drive().setValueNotifyingHost (0.25f);
        dialogs->saveTo (file);

        const auto [title, text] = takeMessage();
        EXPECT_EQ (title, "State not saved");
        EXPECT_TRUE (text.endsWith ("could not be written: No space left on device")) << text;
        EXPECT_TRUE (bytesOf (file) == before) << file.getSize() << " bytes, " << before.getSize() << " before";
        EXPECT_EQ (settings.getValue (lastFileKey), (home / "other.state").getFullPathName());
        // The state file and what fills the disk.
        EXPECT_EQ (entriesIn (disk.get()), 2) << "a temporary file was left";

        dialogs->loadFrom (file);
        EXPECT_FLOAT_EQ (drive().getValue(), 0.75f);
    }
}

TEST_F (StateFileSave, TheFailureMessageFitsTheSmallestWindow)
{
    owner.setBounds (60, 40, 999, 675);
    owner.addToDesktop (0);
    owner.setVisible (true);

    // 7 + 243 + 1 + 6 = 257 bytes, too long to save, so the message has to show a very long name
    // with no space to break at.
    const auto file = home / ("Evening" + juce::String::repeatedString ("W", 243) + "Z.state");
    dialogs->saveTo (file);
    ASSERT_TRUE (pumpMessagesUntil ([] { return frontAlert() != nullptr && frontAlert()->isShowing(); }));
    auto* box = frontAlert();
    EXPECT_LE (box->getWidth(), owner.getWidth());
    EXPECT_LE (box->getHeight(), owner.getHeight());
    EXPECT_FALSE (zelvane::test::writeSnapshot (*box, "StateNotSavedLongName").isNull());
    box->exitModalState (0);
    ASSERT_TRUE (pumpMessagesUntil (noneOpen));
    owner.removeFromDesktop();
}

TEST_F (StateFileSave, TheBoxesRecordTheirFileAndTheNextBoxOpensThere)
{
    // Key presses and the search for components reach only JUCE's own chooser.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file chooser is used here";

    const auto saved = home / "saved.state";
    const auto other = home / "sub/other.state";
    ASSERT_TRUE (other.getParentDirectory().createDirectory().wasOk());
    dialogs->saveTo (other);
    // Saving the second file recorded it; cleared, so that what is read later was put there by a
    // box.
    settings.removeValue (lastFileKey);

    // A full path typed into the box and Return, as the user names a file.
    const auto answer = [] (const juce::File& file)
    {
        EXPECT_TRUE (pumpMessagesUntil ([] { return frontChooser() != nullptr && frontChooser()->isShowing(); }));
        auto* chooser = frontChooser();
        // Leaves only this lambda; the test itself goes on.
        ASSERT_NE (chooser, nullptr);

        for (auto character : file.getFullPathName())
            chooser->getPeer()->handleKeyPress (juce::KeyPress (character, {}, character));

        chooser->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (pumpMessagesUntil (noneOpen)) << "Return left the box open";
    };

    // Where the next box opens: its folder and the name proposed in it.
    const auto expectNextBoxOn = [this] (const juce::File& file)
    {
        dialogs->askToLoad();
        ASSERT_TRUE (pumpMessagesUntil ([] { return frontChooser() != nullptr; }));
        auto* browser = findPart<juce::FileBrowserComponent> (*frontChooser());
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getRoot(), file.getParentDirectory());
        juce::TextEditor* field = nullptr;

        // Only direct children are looked at, which finds the name field and not a text field
        // nested in another control.
        for (auto* child : browser->getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                field = editor;

        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), file.getFileName());
        // Closed without a choice, so looking at the box leaves the record as it was.
        frontChooser()->exitModalState (0);
        pumpMessagesUntil (noneOpen);
    };

    drive().setValueNotifyingHost (0.75f);
    dialogs->askToSave();
    answer (saved);
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (settings.getValue (lastFileKey), saved.getFullPathName());
    expectNextBoxOn (saved);

    dialogs->askToLoad();
    answer (other);
    EXPECT_EQ (settings.getValue (lastFileKey), other.getFullPathName());
    expectNextBoxOn (other);
}
} // namespace
