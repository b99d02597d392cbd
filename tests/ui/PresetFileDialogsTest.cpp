/*
 * Drives the preset dialogs the way a user would: it asks for a save or a load, waits for the
 * alert window, clicks a button and then checks the files on disk and the processor's preset name,
 * source and dirty flag. Windows and their answers arrive through the message loop, so the tests
 * pump messages between a click and the check that depends on it. The fixture keeps the user
 * folder inside a temporary folder and owns the dialogs through a pointer, which lets a test
 * destroy them while a window is still open.
 */
#include "ui/PresetFileDialogs.h"

#include "presets/PresetActions.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"

#include "support/MessagePump.h"
#include "support/ModalWindows.h"
#include "support/Snapshot.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using zelvane::test::frontAlert;
using zelvane::test::messageOf;
using zelvane::test::noneOpen;
using zelvane::test::pumpMessagesUntil;

// Returns false when no alert is open or it lacks the button, so a caller's ASSERT_TRUE ends the
// test rather than a null pointer being used.
bool clickInFrontAlert (const juce::String& buttonText)
{
    auto* alert = frontAlert();

    if (alert == nullptr || alert->getButton (buttonText) == nullptr)
        return false;

    // triggerClick only posts the click. The button acts once messages are pumped, which is left
    // to the caller.
    alert->getButton (buttonText)->triggerClick();
    return true;
}

/** Messages and questions appear a moment after they are asked for. */
juce::AlertWindow* waitForAlert()
{
    pumpMessagesUntil ([] { return frontAlert() != nullptr; });
    // Still null if the wait ran out, so callers check the result before they use it.
    return frontAlert();
}

// Members are built in the order declared and destroyed in reverse. The actions are made from the
// processor, catalogue and files, and the dialogs from the editor and actions, so moving a member
// up could hand out an object that is not built yet. The temporary folder comes first and so goes
// last.
class PresetFileDialogsTest : public ::testing::Test
{
protected:
    PresetFileDialogsTest() { editor.setLookAndFeel (&lookAndFeel); }

    ~PresetFileDialogsTest() override
    {
        // A failed ASSERT can leave a window open. Dropping the owner closes it, and pumping lets
        // it go before the editor loses its look.
        dialogs = nullptr;
        pumpMessagesUntil (noneOpen, 1000);
        editor.setLookAndFeel (nullptr);
    }

    // Only builds the path, so it also serves to check that a file does not exist.
    juce::File userFile (const juce::String& name) const { return home / ("Zelvane/User/" + name); }

    zelvane::test::TemporaryFolder home;
    ZelvaneAudioProcessor processor;
    zelvane::presets::Catalogue catalogue;
    // The callback answers true for any file and does nothing to it.
    zelvane::presets::UserPresetFiles files { home / "Zelvane/User", [] (const juce::File&) { return true; } };
    zelvane::presets::PresetActions actions { processor, catalogue, files };
    zelvane::ui::LookAndFeel lookAndFeel;
    juce::Component editor;
    std::unique_ptr<zelvane::ui::PresetFileDialogs> dialogs = std::make_unique<zelvane::ui::PresetFileDialogs> (editor, actions);
};

TEST_F (PresetFileDialogsTest, SaveDialogSavesTheTrimmedNameOrNothing)
{
    dialogs->saveAs();
    auto* dialog = dialogs->getSaveDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save preset");
    // The name of a processor that has loaded nothing yet, offered as the default.
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "untitled");
    // With false, focus in a child would not count: the text field itself must hold it, so typing
    // works at once.
    EXPECT_TRUE (dialog->getTextEditor ("name")->hasKeyboardFocus (false));
    ASSERT_NE (dialog->getButton ("Save"), nullptr);
    ASSERT_NE (dialog->getButton ("Cancel"), nullptr);

    // Cancel, then Save with a blank name: nothing is written either time.
    ASSERT_TRUE (clickInFrontAlert ("Cancel"));
    // Once this holds, the pointer fetched above is stale. Later steps ask for the dialog again.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return dialogs->getSaveDialog() == nullptr; }));
    dialogs->saveAs();
    dialogs->getSaveDialog()->getTextEditor ("name")->setText ("   ");
    ASSERT_TRUE (clickInFrontAlert ("Save"));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return dialogs->getSaveDialog() == nullptr; }));
    // This file would exist if either Cancel or a blank name had fallen back to the default name.
    EXPECT_FALSE (userFile ("untitled.xml").exists());
    EXPECT_TRUE (noneOpen());

    dialogs->saveAs();
    // The outer spaces are trimmed, giving "Lead / 2". A slash cannot stand in a file name, so the
    // file becomes "Lead _ 2.xml", while the displayName attribute keeps the slash.
    dialogs->getSaveDialog()->getTextEditor ("name")->setText ("  Lead / 2  ");
    ASSERT_TRUE (clickInFrontAlert ("Save"));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return userFile ("Lead _ 2.xml").existsAsFile(); }));
    EXPECT_EQ (juce::parseXML (userFile ("Lead _ 2.xml"))->getStringAttribute ("displayName"), "Lead / 2");
    EXPECT_EQ (processor.getPresetName(), "Lead / 2");
}

TEST_F (PresetFileDialogsTest, ReplacingAnotherPresetsFileIsAskedFirst)
{
    ASSERT_TRUE (actions.saveCurrentPresetAs ("Pad").wasOk());
    const auto padText = userFile ("Pad.xml").loadFileAsString();
    // Saving "Lead" second makes it the current preset, so Pad.xml now belongs to another one.
    ASSERT_TRUE (actions.saveCurrentPresetAs ("Lead").wasOk());
    auto* drive = processor.apvts.getParameter ("drive");
    // The edit marks the preset dirty and makes its sound differ from the saved Pad, so a replaced
    // file can be told from an untouched one.
    drive->setValueNotifyingHost (0.5f);

    // Declined: the other preset's file stays as it was and the current preset stays edited.
    dialogs->saveAsNamed ("Pad");
    ASSERT_NE (waitForAlert(), nullptr);
    EXPECT_EQ (frontAlert()->getName(), "Replace preset?");
    ASSERT_TRUE (clickInFrontAlert ("Cancel"));
    ASSERT_TRUE (pumpMessagesUntil (noneOpen));
    EXPECT_EQ (userFile ("Pad.xml").loadFileAsString(), padText);
    EXPECT_EQ (processor.getPresetName(), "Lead");
    EXPECT_TRUE (processor.isPresetDirty());

    // Accepted: replaced.
    dialogs->saveAsNamed ("Pad");
    ASSERT_NE (waitForAlert(), nullptr);
    ASSERT_TRUE (clickInFrontAlert ("Replace"));
    // Waits for the new name, since the save happens only after the posted click is handled.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return processor.getPresetName() == "Pad"; }));
    EXPECT_NE (userFile ("Pad.xml").loadFileAsString(), padText);
    EXPECT_FALSE (processor.isPresetDirty());

    // The current preset's own file needs no question.
    drive->setValueNotifyingHost (0.25f);
    dialogs->saveAsNamed ("Pad");
    // A question would appear with a delay, so checking at once would pass even if one were on its
    // way.
    zelvane::test::pumpMessagesFor (50);
    EXPECT_TRUE (noneOpen());
    // The clean flag shows that the save took place and was not merely left unasked.
    EXPECT_FALSE (processor.isPresetDirty());
}

TEST_F (PresetFileDialogsTest, SaveAsksBeforeReplacingAnotherPresetsFileAndNotBeforeItsOwn)
{
    ASSERT_TRUE (actions.saveCurrentPresetAs ("Keeper").wasOk());
    const auto keeper = userFile ("Keeper.xml");
    const auto keeperText = keeper.loadFileAsString();

    // Another sound, renamed to the name of the kept preset's file.
    processor.setPresetInfo ("factory 03", "factory:murk_line.xml");
    auto* drive = processor.apvts.getParameter ("drive");
    drive->setValueNotifyingHost (0.5f);
    // Renaming changes the name but not the source, which stays the factory preset. Keeper.xml is
    // therefore the target of the save without being this preset's own file.
    actions.renamePreset ("Keeper");

    // Escape: nothing is written and the sound stays the edited factory preset.
    dialogs->save();
    auto* question = waitForAlert();
    // Checked before the question is asserted, so an overwrite is reported even when no window
    // came up. Comparing inside EXPECT_TRUE also keeps two whole XML texts out of the failure
    // output.
    EXPECT_TRUE (keeper.loadFileAsString() == keeperText) << "Save replaced Keeper.xml";
    ASSERT_NE (question, nullptr) << "Save asked nothing";
    EXPECT_EQ (question->getName(), "Replace preset?");
    // Called through Component, where keyPressed is public; the call is virtual and still reaches
    // the alert's own handler.
    EXPECT_TRUE (static_cast<juce::Component*> (question)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (pumpMessagesUntil (noneOpen));
    EXPECT_TRUE (keeper.loadFileAsString() == keeperText);
    EXPECT_EQ (processor.getPresetSource(), "factory:murk_line.xml");
    EXPECT_TRUE (processor.isPresetDirty());

    // Replace: the file takes this sound and becomes the current preset's own.
    dialogs->save();
    ASSERT_NE (waitForAlert(), nullptr);
    ASSERT_TRUE (clickInFrontAlert ("Replace"));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! processor.isPresetDirty(); }));
    const auto replacedText = keeper.loadFileAsString();
    EXPECT_TRUE (replacedText != keeperText);
    // The source moves from the factory entry to the full path of the file. From here on
    // Keeper.xml counts as the preset's own, which the next step relies on.
    EXPECT_EQ (processor.getPresetSource(), "user:" + keeper.getFullPathName());

    // Its own file is written without a question.
    drive->setValueNotifyingHost (0.25f);
    dialogs->save();
    // Checked without pumping: a save that needs no question is finished when save() returns.
    EXPECT_FALSE (processor.isPresetDirty());
    EXPECT_TRUE (keeper.loadFileAsString() != replacedText);
    zelvane::test::pumpMessagesFor (50);
    EXPECT_TRUE (noneOpen());
}

TEST_F (PresetFileDialogsTest, MessagesWithLongNamesFitInsideTheSmallestWindow)
{
    // The editor's window at 75 %, the smallest scale, on the screen.
    editor.setBounds (60, 40, 999, 675);
    // The editor has to be on the desktop for its screen bounds to be those of a window that the
    // boxes can be compared with.
    editor.addToDesktop (0);
    editor.setVisible (true);

    const auto font = lookAndFeel.getAlertWindowMessageFont();
    const auto ellipsis = juce::String::charToString (0x2026);
    // Checks one open box for position and for text width, and writes a snapshot under the given
    // name.
    const auto checkFits = [&] (juce::AlertWindow& box, const juce::String& snapshotName)
    {
        const auto bounds = box.getScreenBounds();
        EXPECT_TRUE (editor.getScreenBounds().contains (bounds))
            << box.getName().toStdString() << " at " << bounds.toString() << ", the window at "
            << editor.getScreenBounds().toString();

        // No part of the message that a line cannot break inside (lines break at spaces and after
        // a "/" or a "…") is wider than the box's text column (the icon takes 80 px, the edges
        // 40; the framework sizes the box to the whole pixels of its widest line): the framework
        // cuts none.
        const auto breakable = messageOf (box).replace ("/", "/ ").replace (ellipsis, ellipsis + " ");

        // The spaces added above turn each possible break into a token border: "/WWW…WWZ.xml"
        // becomes "/", "WWW…" and "WWZ.xml". In a box 400 px wide each piece must measure less
        // than 400 - 120 + 1 = 281 px.
        for (const auto& word : juce::StringArray::fromTokens (breakable, false))
            EXPECT_LT (juce::GlyphArrangement::getStringWidth (font, word), (float) (bounds.getWidth() - 120 + 1))
                << word;

        EXPECT_FALSE (zelvane::test::writeSnapshot (box, snapshotName).isNull());
    };

    // A name too long for a file name, of the font's widest letter.
    actions.renamePreset (juce::String::repeatedString ("W", 299) + "Z");
    // The name has 300 characters, 304 with ".xml", so writing the file fails and a message
    // follows.
    dialogs->save();
    auto* failure = waitForAlert();
    ASSERT_NE (failure, nullptr);
    EXPECT_EQ (failure->getName(), "Preset not saved");
    // The message must show a shortened name with both ends kept: its start after the folder's
    // slash, then an ellipsis, then the tail. The single Z marks the true end of the name.
    EXPECT_TRUE (messageOf (*failure).contains ("/WWWW")) << messageOf (*failure);
    EXPECT_TRUE (messageOf (*failure).contains (ellipsis + "WWWW")) << messageOf (*failure);
    EXPECT_TRUE (messageOf (*failure).contains ("WWWWZ.xml: ")) << messageOf (*failure);
    checkFits (*failure, "PresetNotSavedLongName");
    ASSERT_TRUE (clickInFrontAlert ("OK"));
    ASSERT_TRUE (pumpMessagesUntil (noneOpen));

    // A long name whose file holds another preset.
    const auto longName = "A" + juce::String::repeatedString ("r", 198) + "Z";
    // 200 characters plus ".xml" make 204, short enough for this save to succeed.
    ASSERT_TRUE (actions.saveCurrentPresetAs (longName).wasOk());
    // Makes "Other" the current preset. Without it the long name's file would be the preset's own
    // and no question would come.
    ASSERT_TRUE (actions.saveCurrentPresetAs ("Other").wasOk());
    dialogs->saveAsNamed (longName);
    auto* question = waitForAlert();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), "Replace preset?");
    EXPECT_TRUE (messageOf (*question).contains ("\"Arrr")) << messageOf (*question);
    EXPECT_TRUE (messageOf (*question).contains (ellipsis + "rrr")) << messageOf (*question);
    EXPECT_TRUE (messageOf (*question).contains ("rrrZ.xml\",")) << messageOf (*question);
    checkFits (*question, "ReplacePresetLongName");
    ASSERT_TRUE (clickInFrontAlert ("Cancel"));
    ASSERT_TRUE (pumpMessagesUntil (noneOpen));

    // A damaged file whose name is as long as a file name can be (255 bytes with ".xml").
    const auto damaged = userFile (juce::String::repeatedString ("W", 250) + "Z.xml");
    {
        // (replaceWithText writes through a temporary file whose name would be too long.)
        juce::FileOutputStream out (damaged);
        ASSERT_TRUE (out.openedOk() && out.writeText ("<PARAMS><PARAM", false, false, nullptr));
    }
    // The stream was closed at the end of the block above, so the cut-off XML is on disk by now.
    dialogs->loadChosenFile (damaged);
    auto* notLoaded = waitForAlert();
    ASSERT_NE (notLoaded, nullptr);
    EXPECT_EQ (notLoaded->getName(), "Preset not loaded");
    EXPECT_TRUE (messageOf (*notLoaded).contains ("\"WWWW")) << messageOf (*notLoaded);
    EXPECT_TRUE (messageOf (*notLoaded).contains (ellipsis + "WWWW")) << messageOf (*notLoaded);
    EXPECT_TRUE (messageOf (*notLoaded).contains ("WWWWZ.xml\" was not loaded")) << messageOf (*notLoaded);
    checkFits (*notLoaded, "PresetNotLoadedLongName");
    ASSERT_TRUE (clickInFrontAlert ("OK"));
    ASSERT_TRUE (pumpMessagesUntil (noneOpen));
    editor.removeFromDesktop();
}

TEST_F (PresetFileDialogsTest, APipeOrADeviceInTheUserFolderIsRefusedAtOnceAndTheSoundStays)
{
    // Both are listed by the chooser like any *.xml file. The pipe has no writer: opening it to
    // read would wait for one for ever. The link's device never ends.
    ASSERT_TRUE (files.createFolder().wasOk());
    // The user folder is created first because neither mkfifo nor symlink makes missing parent
    // folders. Both return 0 on success.
    ASSERT_EQ (::mkfifo (userFile ("fifo.xml").getFullPathName().toRawUTF8(), 0600), 0);
    // The link has an ordinary .xml name and only its target is a device, so the refusal depends
    // on looking through the link.
    ASSERT_EQ (::symlink ("/dev/zero", userFile ("zero.xml").getFullPathName().toRawUTF8()), 0);

    processor.setPresetInfo ("Kept", "factory:init_clean.xml");
    auto* drive = processor.apvts.getParameter ("drive");
    drive->setValueNotifyingHost (0.375f);
    // Taken after the edit to drive, so the comparison in the loop would also notice the edit
    // being lost.
    const auto stateBefore = processor.getStateXml()->toString();

    for (const auto* name : { "fifo.xml", "zero.xml" })
    {
        SCOPED_TRACE (name);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        dialogs->loadChosenFile (userFile (name));
        // The time is printed and not asserted. A load that waited on the pipe would never reach
        // this line.
        std::cout << name << ": refused after " << juce::Time::getMillisecondCounterHiRes() - started << " ms\n";

        auto* message = waitForAlert();
        ASSERT_NE (message, nullptr);
        EXPECT_EQ (message->getName(), "Preset not loaded");
        EXPECT_EQ (messageOf (*message), "\"" + juce::String (name) + "\" was not loaded: it is a pipe, a device or a socket, not a file.");
        EXPECT_FALSE (zelvane::test::writeSnapshot (*message, juce::String ("PresetNotLoaded-") + name).isNull());
        ASSERT_TRUE (clickInFrontAlert ("OK"));
        ASSERT_TRUE (pumpMessagesUntil (noneOpen));

        EXPECT_EQ (processor.getPresetName(), "Kept");
        EXPECT_EQ (processor.getPresetSource(), "factory:init_clean.xml");
        EXPECT_TRUE (processor.isPresetDirty());
        EXPECT_EQ (processor.getStateXml()->toString(), stateBefore);
    }

    // A real preset still loads afterwards.
    ASSERT_TRUE (actions.saveCurrentPresetAs ("Real").wasOk());
    // Gives the processor another name first, so that "Real" below can only come from the load.
    processor.setPresetInfo ("Other", {});
    dialogs->loadChosenFile (userFile ("Real.xml"));
    EXPECT_EQ (processor.getPresetName(), "Real");
    EXPECT_TRUE (noneOpen());
}

TEST_F (PresetFileDialogsTest, FailuresAreShownAndChangeNothing)
{
    // XML that breaks off inside a tag, so it cannot be parsed.
    ASSERT_TRUE (home.get().getChildFile ("broken.xml").replaceWithText ("<PARAMS><PARAM"));
    processor.setPresetInfo ("Kept", "factory:init_clean.xml");

    dialogs->loadChosenFile (home / "broken.xml");
    ASSERT_NE (waitForAlert(), nullptr);
    EXPECT_EQ (frontAlert()->getName(), "Preset not loaded");
    ASSERT_TRUE (clickInFrontAlert ("OK"));
    ASSERT_TRUE (pumpMessagesUntil (noneOpen));

    // The user folder cannot be made: a file is in its way.
    ASSERT_TRUE ((home / "Zelvane").replaceWithText ("in the way"));
    // A plain file now has the name of the parent folder, so Zelvane/User cannot be created and
    // the save must fail.
    dialogs->save();
    ASSERT_NE (waitForAlert(), nullptr);
    EXPECT_EQ (frontAlert()->getName(), "Preset not saved");
    EXPECT_EQ (processor.getPresetName(), "Kept");
    EXPECT_EQ (processor.getPresetSource(), "factory:init_clean.xml");
}

TEST_F (PresetFileDialogsTest, WhatIsOpenClosesWithItsOwnerAndItsAnswerIsDropped)
{
    // The name dialog, answered after its owner went.
    dialogs->saveAs();
    // A SafePointer turns null when its component is deleted. The check after the reset runs
    // before any pumping, so the dialog has to go together with its owner.
    juce::Component::SafePointer<juce::AlertWindow> dialog (dialogs->getSaveDialog());
    dialogs = nullptr;
    EXPECT_EQ (dialog, nullptr);
    ASSERT_TRUE (pumpMessagesUntil (noneOpen));
    EXPECT_FALSE (userFile ("untitled.xml").exists());

    // The replace question and a failure message.
    dialogs = std::make_unique<zelvane::ui::PresetFileDialogs> (editor, actions);
    ASSERT_TRUE (actions.saveCurrentPresetAs ("Pad").wasOk());
    // The new name and empty source detach the processor from Pad.xml, so saving as "Pad" raises
    // the question again.
    processor.setPresetInfo ("Other", {});
    dialogs->saveAsNamed ("Pad");
    ASSERT_NE (waitForAlert(), nullptr);
    dialogs = nullptr;
    ASSERT_TRUE (pumpMessagesUntil (noneOpen));
    // Closing the question by destroying its owner must not count as "Replace", which would have
    // made "Pad" the current name.
    EXPECT_EQ (processor.getPresetName(), "Other");

    dialogs = std::make_unique<zelvane::ui::PresetFileDialogs> (editor, actions);
    // No such file was ever created, so the load fails and leaves a message open for the owner to
    // take down.
    dialogs->loadChosenFile (home / "missing.xml");
    ASSERT_NE (waitForAlert(), nullptr);
    dialogs = nullptr;
    EXPECT_TRUE (pumpMessagesUntil (noneOpen));
}

TEST_F (PresetFileDialogsTest, SaveDialogSnapshot)
{
    // The two escaped bytes are the UTF-8 form of a middle dot, which needs fromUTF8 to be read as
    // one character. The name thus also puts a character outside ASCII in the text field.
    actions.renamePreset (juce::String::fromUTF8 ("Glass cry \xc2\xb7 wide"));
    dialogs->saveAs();
    auto* dialog = dialogs->getSaveDialog();
    ASSERT_NE (dialog, nullptr);

    const auto image = zelvane::test::writeSnapshot (*dialog, "SavePresetDialog");
    EXPECT_FALSE (image.isNull());
}
} // namespace
