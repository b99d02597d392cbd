#include "ui/SettingsStore.h"

#include "support/SmallDisk.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <unistd.h>

namespace
{
using zelvane::ui::SettingsStore;

/** The keys as a fresh reader of the file sees them: what another process or a restart finds. */
juce::StringPairArray onDisk (const juce::File& file)
{
    return SettingsStore (file).getAllProperties();
}

TEST (SettingsStore, ScalesSnapToTheTableWithTiesGoingDown)
{
    const struct { float in, out; } cases[] = {
        { 1.1f, 1.0f }, { 1.2f, 1.25f }, { 0.875f, 0.75f }, { 1.125f, 1.0f }, { 1.375f, 1.25f },
        { 0.0f, 0.75f }, { -3.0f, 0.75f }, { 9.0f, 1.5f }, { 1.5f, 1.5f },
        { std::numeric_limits<float>::quiet_NaN(), 0.75f }, { std::numeric_limits<float>::infinity(), 0.75f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (zelvane::ui::snapDisplayScale (c.in), c.out) << c.in;
}

TEST (SettingsStore, EditorKeysHaveDefaultsAndReadBackSnapped)
{
    zelvane::test::TemporaryFolder folder;
    const auto file = folder / "Zelvane.settings";

    {
        SettingsStore fresh (file);
        EXPECT_EQ (fresh.getDisplayScale(), 1.0f);
        EXPECT_TRUE (fresh.getShowTooltips());
    }
    EXPECT_FALSE (file.exists()); // nothing changed, nothing written

    const struct { const char* stored; float scale; } stored[] = {
        { "1.1", 1.0f }, { "1.2", 1.25f }, { "0.875", 0.75f }, { "1.5", 1.5f },
        { "nan", 1.0f }, { "big", 1.0f }, { "", 1.0f },
    };

    for (const auto& c : stored)
    {
        {
            SettingsStore writer (file);
            writer.setValue (SettingsStore::displayScaleKey, c.stored);
        }
        EXPECT_EQ (SettingsStore (file).getDisplayScale(), c.scale) << c.stored;
    }

    // The setters store what the editor shows and save at once.
    SettingsStore editor (file);
    editor.setDisplayScale (1.3f);
    editor.setShowTooltips (false);
    EXPECT_EQ (onDisk (file)[SettingsStore::displayScaleKey].getFloatValue(), 1.25f);
    EXPECT_FALSE (SettingsStore (file).getShowTooltips());
}

TEST (SettingsStore, WritersInTwoProcessesKeepEachOthersKeys)
{
    zelvane::test::TemporaryFolder folder;
    const auto file = folder / "Zelvane.settings";

    // Both open the file before either writes, as a host's plug-in and the standalone program.
    SettingsStore plugin (file);
    SettingsStore standalone (file);

    plugin.setValue ("fav_murk_line.xml", true);
    ASSERT_TRUE (plugin.save());
    standalone.setValue ("windowX", 40);
    standalone.setDisplayScale (1.5f);

    auto keys = onDisk (file);
    EXPECT_EQ (keys["fav_murk_line.xml"], "1");
    EXPECT_EQ (keys["windowX"], "40");
    EXPECT_EQ (keys[SettingsStore::displayScaleKey].getFloatValue(), 1.5f);
    EXPECT_EQ (standalone.getValue ("fav_murk_line.xml"), "1"); // the merge brought it in

    // A key removed by one is not brought back by the other's later save, and a value the other
    // never touched is not put back over a newer one.
    plugin.removeValue ("fav_murk_line.xml");
    plugin.setShowTooltips (false);
    ASSERT_TRUE (plugin.save());
    standalone.setValue ("windowY", 50);
    ASSERT_TRUE (standalone.save());

    keys = onDisk (file);
    EXPECT_FALSE (keys.containsKey ("fav_murk_line.xml"));
    EXPECT_EQ (keys[SettingsStore::showTooltipsKey], "0");
    EXPECT_EQ (keys["windowX"], "40");
    EXPECT_EQ (keys["windowY"], "50");
    EXPECT_EQ (keys[SettingsStore::displayScaleKey].getFloatValue(), 1.5f);
}

TEST (SettingsStore, AReloadTakesOtherWritersKeysAndKeepsWhatIsNotSavedYet)
{
    zelvane::test::TemporaryFolder folder;
    const auto file = folder / "Zelvane.settings";
    SettingsStore here (file);
    SettingsStore otherProcess (file);
    here.setValue ("lastStateFile", "/home/user/a.state");
    ASSERT_TRUE (here.save());

    otherProcess.setDisplayScale (0.75f);
    otherProcess.removeValue ("lastStateFile");
    ASSERT_TRUE (otherProcess.save());
    here.setValue ("windowX", 10); // the frame's, waiting for the deferred save

    ASSERT_TRUE (here.reload());
    EXPECT_EQ (here.getDisplayScale(), 0.75f);
    EXPECT_FALSE (here.containsKey ("lastStateFile"));
    EXPECT_EQ (here.getValue ("windowX"), "10");
    EXPECT_TRUE (here.needsToBeSaved());

    // What was read back is not a change made here: the other process's newer values win.
    otherProcess.setDisplayScale (1.5f);
    otherProcess.setValue ("lastStateFile", "/home/user/b.state");
    ASSERT_TRUE (otherProcess.save());
    ASSERT_TRUE (here.save());

    auto keys = onDisk (file);
    EXPECT_EQ (keys[SettingsStore::displayScaleKey].getFloatValue(), 1.5f);
    EXPECT_EQ (keys["lastStateFile"], "/home/user/b.state");
    EXPECT_EQ (keys["windowX"], "10");

    // A file that cannot be read says nothing of what others stored: everything here stays.
    file.replaceWithText ("\xff damaged");
    EXPECT_FALSE (here.reload());
    EXPECT_EQ (here.getDisplayScale(), 1.5f);
    EXPECT_EQ (here.getValue ("windowX"), "10");
}

TEST (SettingsStore, PendingChangesAreSavedWhenTheLastHolderGoes)
{
    zelvane::test::TemporaryFolder folder;
    const auto file = folder / "Zelvane.settings";

    {
        SettingsStore other (file);
        other.setValue ("fav_tide_bed.xml", true);
    }

    {
        SettingsStore store (file);
        juce::PropertySet& asTheFrameSeesIt = store;
        asTheFrameSeesIt.setValue ("filterState", "AAAA");
        auto audio = std::make_unique<juce::XmlElement> ("DEVICESETUP");
        audio->setAttribute ("deviceType", "ALSA");
        asTheFrameSeesIt.setValue ("audioSetup", audio.get());
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_FALSE (onDisk (file).containsKey ("filterState")); // waits for the deferred save
    }

    SettingsStore restarted (file);
    EXPECT_EQ (restarted.getValue ("filterState"), "AAAA");
    EXPECT_EQ (restarted.getValue ("fav_tide_bed.xml"), "1");
    ASSERT_NE (restarted.getXmlValue ("audioSetup"), nullptr);
    EXPECT_EQ (restarted.getXmlValue ("audioSetup")->getStringAttribute ("deviceType"), "ALSA");
}

TEST (SettingsStore, ADamagedFileGivesDefaultsAndIsReplacedOnSave)
{
    zelvane::test::TemporaryFolder folder;
    const auto file = folder / "Zelvane.settings";

    for (const auto* damage : { "<PROPERTIES><VALUE name=\"displayScale\" val", "\xff\xfe garbage", "<other/>" })
    {
        file.replaceWithData (damage, strlen (damage));
        {
            SettingsStore store (file);
            EXPECT_EQ (store.getDisplayScale(), 1.0f) << damage;
            EXPECT_TRUE (store.getShowTooltips()) << damage;
            store.setDisplayScale (0.75f);
        }
        EXPECT_EQ (SettingsStore (file).getDisplayScale(), 0.75f) << damage;
    }
}

TEST (SettingsStore, TheFileIsTheFrameworksOwnPropertiesFile)
{
    // Older files, and the framework's standalone holder, read it with the framework's reader:
    // the store writes, byte for byte, what the framework's own writer would.
    zelvane::test::TemporaryFolder folder;
    auto audio = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    audio->setAttribute ("deviceType", "ALSA");
    const auto fill = [&audio] (juce::PropertySet& keys)
    {
        keys.setValue (SettingsStore::showTooltipsKey, false);
        keys.setValue ("lastStateFile", juce::String::fromUTF8 ("/home/user/Caf\xc3\xa9 <\"night\"> & day.state"));
        keys.setValue ("audioSetup", audio.get());
        keys.setValue ("fav_murk_line.xml", true);
    };

    {
        SettingsStore store (folder / "Zelvane.settings");
        fill (store);
        ASSERT_TRUE (store.save());
    }
    {
        juce::PropertiesFile framework (folder / "framework.settings", SettingsStore::getOptions());
        fill (framework);
        ASSERT_TRUE (framework.save());
    }

    EXPECT_EQ ((folder / "Zelvane.settings").loadFileAsString(), (folder / "framework.settings").loadFileAsString());
}

TEST (SettingsStore, AFileDamagedWhileTheProgramRunsLosesNoKeysAtTheNextSave)
{
    // A hand edit gone wrong, or a file emptied: what it held is unknown, so nothing read from it
    // may wipe what this process holds.
    const struct { const char* label; std::function<void (const juce::File&)> damage; } cases[] = {
        { "cut to 100 bytes", [] (const juce::File& f) { ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), 100), 0); } },
        { "emptied", [] (const juce::File& f) { ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), 0), 0); } },
        { "not text", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("\xff\xfe garbage")); } },
        { "another root", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("<other/>")); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        zelvane::test::TemporaryFolder folder;
        const auto file = folder / "Zelvane.settings";
        SettingsStore store (file);
        store.setShowTooltips (false);
        store.setValue ("lastStateFile", "/home/user/evening.state");
        store.setValue ("windowX", 40);
        store.setValue ("fav_murk_line.xml", true);
        ASSERT_TRUE (store.save());
        ASSERT_GT (file.getSize(), 100);

        c.damage (file);
        store.setValue ("fav_tide_bed.xml", true);
        ASSERT_TRUE (store.save());

        const std::pair<const char*, juce::StringPairArray> holders[] = { { "in memory", store.getAllProperties() },
                                                                          { "in the file", onDisk (file) } };

        for (const auto& [where, keys] : holders)
        {
            SCOPED_TRACE (where);
            EXPECT_EQ (keys[SettingsStore::showTooltipsKey], "0");
            EXPECT_EQ (keys["lastStateFile"], "/home/user/evening.state");
            EXPECT_EQ (keys["windowX"], "40");
            EXPECT_EQ (keys["fav_murk_line.xml"], "1");
            EXPECT_EQ (keys["fav_tide_bed.xml"], "1");
        }
    }
}

TEST (SettingsStore, ASaveOnAFullDiskLeavesTheOldFileWhole)
{
    // Quitting with the disk full, or with less left than the new file needs: the file as it was
    // must stay, byte for byte, and no temporary file may be left to fill the disk further.
    const struct { const char* label; size_t freePages; } cases[] = {
        { "no page free", 0 },
        { "one page free", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        zelvane::test::SmallDisk disk (256 * 1024);

        if (! disk.isMounted())
            GTEST_SKIP() << disk.whyNotMounted();

        // Some kilobytes of settings, as a device set-up and the favourites make.
        const auto file = disk / "Zelvane.settings";
        {
            SettingsStore store (file);

            for (int i = 0; i < 100; ++i)
                store.setValue ("fav_preset_" + juce::String (i) + ".xml", true);

            store.setValue ("windowX", 40);
            ASSERT_TRUE (store.save());
        }
        juce::MemoryBlock before;
        ASSERT_TRUE (file.loadFileAsData (before));
        ASSERT_GT (before.getSize(), zelvane::test::SmallDisk::pageBytes());
        ASSERT_TRUE (disk.fillLeaving (c.freePages * zelvane::test::SmallDisk::pageBytes()));

        {
            SettingsStore store (file);
            store.setValue ("windowX", 99);
            EXPECT_FALSE (store.save());
            EXPECT_EQ (store.getValue ("windowX"), "99");
            store.setValue ("windowY", 7);   // pending when the program quits
        }

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_TRUE (after == before) << after.getSize() << " bytes, " << before.getSize() << " before";
        EXPECT_EQ (disk.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << "a temporary file was left";

        // With room again, the next save stores everything.
        ASSERT_TRUE ((disk / "filler").deleteFile());
        {
            SettingsStore store (file);
            store.setValue ("windowX", 99);
        }
        const auto keys = onDisk (file);
        EXPECT_EQ (keys["windowX"], "99");
        EXPECT_EQ (keys["fav_preset_99.xml"], "1");
    }
}

TEST (SettingsStore, OneSharedObjectPerProcessInTheConfigurationFolder)
{
    juce::SharedResourcePointer<SettingsStore> editor;
    juce::SharedResourcePointer<SettingsStore> frame;
    EXPECT_EQ (&editor.get(), &frame.get());

    const auto config = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (editor->getFile(), config.getChildFile ("Zelvane/Zelvane.settings"));
}
} // namespace
