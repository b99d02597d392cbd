#include "ui/PresetFileDialogs.h"

#include "presets/PresetActions.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"

#include "support/MessagePump.h"
#include "support/Snapshot.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
using zelvane::test::pumpMessagesUntil;

/** The alert window in front, if any: the name dialog, a question or a message. */
juce::AlertWindow* frontAlert()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0)) : nullptr;
}

bool clickInFrontAlert (const juce::String& buttonText)
{
    auto* alert = frontAlert();

    if (alert == nullptr || alert->getButton (buttonText) == nullptr)
        return false;

    alert->getButton (buttonText)->triggerClick();
    return true;
}

/** Messages and questions appear a moment after they are asked for. */
juce::AlertWindow* waitForAlert()
{
    pumpMessagesUntil ([] { return frontAlert() != nullptr; });
    return frontAlert();
}

bool noAlertOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }

class PresetFileDialogsTest : public ::testing::Test
{
protected:
    PresetFileDialogsTest() { editor.setLookAndFeel (&lookAndFeel); }

    ~PresetFileDialogsTest() override
    {
        dialogs = nullptr;
        pumpMessagesUntil (noAlertOpen, 1000);
        editor.setLookAndFeel (nullptr);
    }

    juce::File userFile (const juce::String& name) const { return home / ("Zelvane/User/" + name); }

    zelvane::test::TemporaryFolder home;
    ZelvaneAudioProcessor processor;
    zelvane::presets::Catalogue catalogue;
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
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "untitled");
    EXPECT_TRUE (dialog->getTextEditor ("name")->hasKeyboardFocus (false));
    ASSERT_NE (dialog->getButton ("Save"), nullptr);
    ASSERT_NE (dialog->getButton ("Cancel"), nullptr);

    // Cancel, then Save with a blank name: nothing is written either time.
    ASSERT_TRUE (clickInFrontAlert ("Cancel"));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return dialogs->getSaveDialog() == nullptr; }));
    dialogs->saveAs();
    dialogs->getSaveDialog()->getTextEditor ("name")->setText ("   ");
    ASSERT_TRUE (clickInFrontAlert ("Save"));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return dialogs->getSaveDialog() == nullptr; }));
    EXPECT_FALSE (userFile ("untitled.xml").exists());
    EXPECT_TRUE (noAlertOpen());

    dialogs->saveAs();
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
    ASSERT_TRUE (actions.saveCurrentPresetAs ("Lead").wasOk());
    auto* drive = processor.apvts.getParameter ("drive");
    drive->setValueNotifyingHost (0.5f);

    // Declined: the other preset's file stays as it was and the current preset stays edited.
    dialogs->saveAsNamed ("Pad");
    ASSERT_NE (waitForAlert(), nullptr);
    EXPECT_EQ (frontAlert()->getName(), "Replace preset?");
    ASSERT_TRUE (clickInFrontAlert ("Cancel"));
    ASSERT_TRUE (pumpMessagesUntil (noAlertOpen));
    EXPECT_EQ (userFile ("Pad.xml").loadFileAsString(), padText);
    EXPECT_EQ (processor.getPresetName(), "Lead");
    EXPECT_TRUE (processor.isPresetDirty());

    // Accepted: replaced.
    dialogs->saveAsNamed ("Pad");
    ASSERT_NE (waitForAlert(), nullptr);
    ASSERT_TRUE (clickInFrontAlert ("Replace"));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return processor.getPresetName() == "Pad"; }));
    EXPECT_NE (userFile ("Pad.xml").loadFileAsString(), padText);
    EXPECT_FALSE (processor.isPresetDirty());

    // The current preset's own file needs no question.
    drive->setValueNotifyingHost (0.25f);
    dialogs->saveAsNamed ("Pad");
    zelvane::test::pumpMessagesFor (50);
    EXPECT_TRUE (noAlertOpen());
    EXPECT_FALSE (processor.isPresetDirty());
}

TEST_F (PresetFileDialogsTest, FailuresAreShownAndChangeNothing)
{
    ASSERT_TRUE (home.get().getChildFile ("broken.xml").replaceWithText ("<PARAMS><PARAM"));
    processor.setPresetInfo ("Kept", "factory:init_clean.xml");

    dialogs->loadChosenFile (home / "broken.xml");
    ASSERT_NE (waitForAlert(), nullptr);
    EXPECT_EQ (frontAlert()->getName(), "Preset not loaded");
    ASSERT_TRUE (clickInFrontAlert ("OK"));
    ASSERT_TRUE (pumpMessagesUntil (noAlertOpen));

    // The user folder cannot be made: a file is in its way.
    ASSERT_TRUE ((home / "Zelvane").replaceWithText ("in the way"));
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
    juce::Component::SafePointer<juce::AlertWindow> dialog (dialogs->getSaveDialog());
    dialogs = nullptr;
    EXPECT_EQ (dialog, nullptr);
    ASSERT_TRUE (pumpMessagesUntil (noAlertOpen));
    EXPECT_FALSE (userFile ("untitled.xml").exists());

    // The replace question and a failure message.
    dialogs = std::make_unique<zelvane::ui::PresetFileDialogs> (editor, actions);
    ASSERT_TRUE (actions.saveCurrentPresetAs ("Pad").wasOk());
    processor.setPresetInfo ("Other", {});
    dialogs->saveAsNamed ("Pad");
    ASSERT_NE (waitForAlert(), nullptr);
    dialogs = nullptr;
    ASSERT_TRUE (pumpMessagesUntil (noAlertOpen));
    EXPECT_EQ (processor.getPresetName(), "Other");

    dialogs = std::make_unique<zelvane::ui::PresetFileDialogs> (editor, actions);
    dialogs->loadChosenFile (home / "missing.xml");
    ASSERT_NE (waitForAlert(), nullptr);
    dialogs = nullptr;
    EXPECT_TRUE (pumpMessagesUntil (noAlertOpen));
}

TEST_F (PresetFileDialogsTest, SaveDialogSnapshot)
{
    actions.renamePreset (juce::String::fromUTF8 ("Glass cry \xc2\xb7 wide"));
    dialogs->saveAs();
    auto* dialog = dialogs->getSaveDialog();
    ASSERT_NE (dialog, nullptr);

    const auto image = zelvane::test::writeSnapshot (*dialog, "SavePresetDialog");
    EXPECT_FALSE (image.isNull());
}
} // namespace
