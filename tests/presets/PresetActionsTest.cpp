#include "presets/PresetActions.h"
#include "processor/ZelvaneAudioProcessor.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <map>

namespace
{
using zelvane::presets::Catalogue;
using zelvane::presets::PresetActions;
using zelvane::presets::UserPresetFiles;

/** Two categories, three presets; "gone.xml" is listed but not embedded. */
Catalogue smallCatalogue()
{
    Catalogue catalogue;
    catalogue.categories.push_back ({ "init", "INIT", 2, { { "init_clean.xml", "init clean", false, {}, {}, {}, true },
                                                            { "gone.xml", "gone", false, {}, {}, {}, false } } });
    catalogue.categories.push_back ({ "bass", "BASS", 1, { { "murk_line.xml", "murk line", true, {}, {}, {}, true } } });
    return catalogue;
}

/** Factory presets as they would be embedded: each sets "drive" to its own value. */
std::unique_ptr<juce::XmlElement> factoryPreset (const juce::String& xml)
{
    static const std::map<juce::String, const char*> drives { { "init_clean.xml", "1" }, { "murk_line.xml", "3" } };
    const auto found = drives.find (xml);

    if (found == drives.end())
        return {};

    return juce::parseXML (juce::String ("<PARAMS><PARAM id=\"drive\" value=\"") + found->second + "\"/></PARAMS>");
}

class PresetActionsTest : public ::testing::Test
{
protected:
    float drive() const { return processor.apvts.getRawParameterValue ("drive")->load(); }

    void setDrive (float plain)
    {
        auto* parameter = processor.apvts.getParameter ("drive");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    /** What the user sees and what the instrument holds, to check that a failure changed nothing. */
    juce::String snapshot() const
    {
        return processor.getPresetName() + "|" + processor.getPresetSource() + "|"
             + (processor.isPresetDirty() ? "edited" : "clean") + "|" + juce::String (drive())
             + "|" + juce::String (actions.getFactoryIndex());
    }

    zelvane::test::TemporaryFolder home;
    ZelvaneAudioProcessor processor;
    Catalogue catalogue = smallCatalogue();
    juce::Array<juce::File> revealed;
    UserPresetFiles files { home / "Zelvane/User", [this] (const juce::File& f) { revealed.add (f); return true; } };
    PresetActions actions { processor, catalogue, files, factoryPreset };
};

TEST_F (PresetActionsTest, SaveWritesTheCurrentNameOrUntitledAndMakesItCurrent)
{
    int changes = 0;
    actions.onPresetChanged = [&changes] { ++changes; };
    setDrive (5.0f);
    ASSERT_TRUE (processor.isPresetDirty());

    ASSERT_TRUE (actions.saveCurrentPreset().wasOk());
    const auto untitled = home / "Zelvane/User/untitled.xml";
    ASSERT_TRUE (untitled.existsAsFile());
    EXPECT_EQ (juce::parseXML (untitled)->getStringAttribute ("displayName"), "untitled");
    EXPECT_EQ (processor.getPresetSource(), "user:" + untitled.getFullPathName());
    EXPECT_FALSE (processor.isPresetDirty());
    EXPECT_EQ (changes, 1);

    // Save again under a name of the user's: that name's file is replaced, no question asked.
    actions.renamePreset ("Bass: low/mid");
    setDrive (6.0f);
    ASSERT_TRUE (actions.saveCurrentPreset().wasOk());
    ASSERT_TRUE (actions.saveCurrentPreset().wasOk());
    const auto named = home / "Zelvane/User/Bass_ low_mid.xml";
    EXPECT_EQ (processor.getPresetSource(), "user:" + named.getFullPathName());
    EXPECT_EQ (processor.getPresetName(), "Bass: low/mid");

    setDrive (0.0f);
    ASSERT_TRUE (actions.loadPresetFile (named).wasOk());
    EXPECT_FLOAT_EQ (drive(), 6.0f);
}

TEST_F (PresetActionsTest, SaveAsTrimsTheNameAndAsksOnlyBeforeReplacingAnotherPreset)
{
    EXPECT_EQ (actions.proposedSaveName(), "untitled");
    EXPECT_FALSE (actions.saveWouldReplaceAnotherPreset ("  Lead / 2  "));

    ASSERT_TRUE (actions.saveCurrentPresetAs ("  Lead / 2  ").wasOk());
    const auto lead = home / "Zelvane/User/Lead _ 2.xml";
    ASSERT_TRUE (lead.existsAsFile());
    EXPECT_EQ (juce::parseXML (lead)->getStringAttribute ("displayName"), "Lead / 2");
    EXPECT_EQ (processor.getPresetName(), "Lead / 2");
    EXPECT_EQ (actions.proposedSaveName(), "Lead / 2");

    // Its own file is the current preset's: saving over it needs no question. Another name
    // whose file exists does.
    EXPECT_FALSE (actions.saveWouldReplaceAnotherPreset ("Lead / 2"));
    ASSERT_TRUE (actions.saveCurrentPresetAs ("Pad").wasOk());
    EXPECT_TRUE (actions.saveWouldReplaceAnotherPreset ("Lead / 2"));
    EXPECT_TRUE (actions.saveWouldReplaceAnotherPreset ("Lead _ 2")); // same file name
    EXPECT_FALSE (actions.saveWouldReplaceAnotherPreset ("Pad"));

    // A blank name saves nothing and is not an error.
    const auto before = snapshot();
    EXPECT_TRUE (actions.saveCurrentPresetAs ("   ").wasOk());
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ ((home / "Zelvane/User").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST_F (PresetActionsTest, FailedSaveChangesNothing)
{
    // The user folder cannot be made: a file sits where its parent should be.
    ASSERT_TRUE ((home / "Zelvane").replaceWithText ("in the way"));
    processor.setPresetInfo ("Keep", "factory:init_clean.xml");
    setDrive (4.0f);
    const auto before = snapshot();

    int changes = 0;
    actions.onPresetChanged = [&changes] { ++changes; };

    for (const auto& result : { actions.saveCurrentPreset(), actions.saveCurrentPresetAs ("New") })
    {
        EXPECT_TRUE (result.failed());
        EXPECT_FALSE (result.getErrorMessage().isEmpty());
    }

    EXPECT_EQ (snapshot(), before);
    EXPECT_TRUE (processor.isPresetDirty());
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetActionsTest, LoadingAFileAppliesOnlyRealPresets)
{
    const auto folder = home / "Zelvane/User";
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto fileWith = [&folder] (const juce::String& name, const char* text)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (text, strlen (text));
        return file;
    };

    processor.setPresetInfo ("Current", "factory:murk_line.xml");
    setDrive (2.0f);
    const auto before = snapshot();

    const juce::File refused[] = {
        folder.getChildFile ("missing.xml"),
        fileWith ("broken.xml", "<PARAMS><PARAM id=\"drive\" value=\"9\">"),
        fileWith ("latin1.xml", "<PARAMS displayName=\"\xe9\"><PARAM id=\"drive\" value=\"9\"/></PARAMS>"),
        fileWith ("manifest.xml", "<presetManifest><PARAM id=\"drive\" value=\"9\"/></presetManifest>"),
        fileWith ("foreign.xml", "<PARAMS><PARAM id=\"volume\" value=\"9\"/></PARAMS>"),
    };

    for (const auto& file : refused)
    {
        EXPECT_TRUE (actions.loadPresetFile (file).failed()) << file.getFileName();
        EXPECT_EQ (snapshot(), before) << file.getFileName();
    }

    const auto good = fileWith ("Deep Sub.xml", "<PARAMS><PARAM id=\"drive\" value=\"9\"/></PARAMS>");
    ASSERT_TRUE (actions.loadPresetFile (good).wasOk());
    EXPECT_FLOAT_EQ (drive(), 9.0f);
    EXPECT_EQ (processor.getPresetName(), "Deep Sub");
    EXPECT_EQ (processor.getPresetSource(), "user:" + good.getFullPathName());
    EXPECT_FALSE (processor.isPresetDirty());

    // An empty displayName names nothing: the strip falls back to the factory entry's name.
    ASSERT_TRUE (actions.loadPresetFile (fileWith ("e.xml", "<PARAMS displayName=\"\"><PARAM id=\"drive\" value=\"1\"/></PARAMS>")).wasOk());
    EXPECT_EQ (actions.getDisplayName(), "init clean");

    // A hidden file that an earlier version saved for a name with a leading dot still loads.
    const auto hidden = fileWith (".808 kick.xml", "<PARAMS displayName=\".808 kick\"><PARAM id=\"drive\" value=\"4\"/></PARAMS>");
    ASSERT_TRUE (actions.loadPresetFile (hidden).wasOk());
    EXPECT_FLOAT_EQ (drive(), 4.0f);
    EXPECT_EQ (processor.getPresetName(), ".808 kick");
}

TEST_F (PresetActionsTest, RenameKeepsTheSourceAndTheEditedMark)
{
    processor.setPresetInfo ("Old", "user:/somewhere/Old.xml");
    setDrive (1.0f);
    EXPECT_EQ (actions.getDisplayName(), "Old *");

    actions.renamePreset ("New");
    EXPECT_EQ (processor.getPresetSource(), "user:/somewhere/Old.xml");
    EXPECT_EQ (actions.getDisplayName(), "New *");

    // A name taken from the strip's text still carries the mark: it is stored with it.
    actions.renamePreset ("New *");
    EXPECT_EQ (actions.getDisplayName(), "New * *");
    EXPECT_FALSE ((home / "Zelvane/User").exists()); // no file touched
}

TEST_F (PresetActionsTest, StepsThroughFactoryPresetsWithoutWrapping)
{
    EXPECT_EQ (actions.getDisplayTotal(), 3);

    setDrive (7.0f);
    ASSERT_TRUE (actions.loadPreviousFactoryPreset().wasOk());   // at 1: reloads 1
    EXPECT_EQ (actions.getFactoryIndex(), 1);
    EXPECT_FLOAT_EQ (drive(), 1.0f);
    EXPECT_EQ (processor.getPresetSource(), "factory:init_clean.xml");
    EXPECT_FALSE (processor.isPresetDirty());

    // Onto an entry that is not embedded: the sound stays, the preset has no name of its own.
    ASSERT_TRUE (actions.loadNextFactoryPreset().wasOk());
    EXPECT_EQ (actions.getFactoryIndex(), 2);
    EXPECT_FLOAT_EQ (drive(), 1.0f);
    EXPECT_EQ (processor.getPresetSource(), "");
    EXPECT_EQ (actions.getDisplayName(), "gone");

    ASSERT_TRUE (actions.loadNextFactoryPreset().wasOk());
    ASSERT_TRUE (actions.loadNextFactoryPreset().wasOk());        // at the last: reloads it
    EXPECT_EQ (actions.getFactoryIndex(), 3);
    EXPECT_FLOAT_EQ (drive(), 3.0f);
    EXPECT_EQ (actions.getDisplayName(), "murk line");

    // A user file in between: stepping goes on from the last factory preset.
    ASSERT_TRUE (actions.saveCurrentPresetAs ("Mine").wasOk());
    ASSERT_TRUE (actions.loadPresetFile (home / "Zelvane/User/Mine.xml").wasOk());
    EXPECT_EQ (actions.getFactoryIndex(), 3);
    ASSERT_TRUE (actions.loadPreviousFactoryPreset().wasOk());
    EXPECT_EQ (actions.getFactoryIndex(), 2);

    EXPECT_TRUE (actions.loadFactoryPresetAt (-5).wasOk());
    EXPECT_EQ (actions.getFactoryIndex(), 1);
}

TEST_F (PresetActionsTest, AFactoryPresetThatCannotBeAppliedChangesNothing)
{
    PresetActions broken { processor, catalogue, files, [] (const juce::String&) { return juce::parseXML ("<NOTPARAMS/>"); } };
    processor.setPresetInfo ("Mine", "user:/x/Mine.xml");
    setDrive (5.0f);
    const auto before = processor.getPresetName() + processor.getPresetSource() + juce::String (drive());

    EXPECT_TRUE (broken.loadFactoryPresetAt (3).failed());
    EXPECT_EQ (processor.getPresetName() + processor.getPresetSource() + juce::String (drive()), before);
    EXPECT_TRUE (processor.isPresetDirty());
    EXPECT_EQ (broken.getFactoryIndex(), 1);

    // Nothing to step through: nothing happens, the strip shows 1 of 1.
    const Catalogue empty;
    PresetActions none { processor, empty, files, factoryPreset };
    EXPECT_TRUE (none.loadNextFactoryPreset().wasOk());
    EXPECT_EQ (none.getDisplayTotal(), 1);
    EXPECT_EQ (none.getDisplayName(), "Mine *");
}

TEST_F (PresetActionsTest, BrowserLoadsAndFactorySourcesSetTheNumber)
{
    actions.browserLoadedPreset ("murk_line.xml");
    EXPECT_EQ (actions.getFactoryIndex(), 3);
    EXPECT_EQ (processor.getPresetName(), "murk line");
    EXPECT_EQ (processor.getPresetSource(), "factory:murk_line.xml");

    // An editor opened later finds the number from the source; an unknown file name keeps it.
    PresetActions reopened { processor, catalogue, files, factoryPreset };
    reopened.selectFactoryIndexFromSource();
    EXPECT_EQ (reopened.getFactoryIndex(), 3);

    processor.setPresetInfo ("x", "factory:not_listed.xml");
    PresetActions unknown { processor, catalogue, files, factoryPreset };
    unknown.selectFactoryIndexFromSource();
    EXPECT_EQ (unknown.getFactoryIndex(), 1);
}
} // namespace
