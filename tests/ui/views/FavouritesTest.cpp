#include "ui/views/Favourites.h"

#include "ui/SettingsStore.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

// Two copies of the program on one home: two settings stores over one file, each standing in for
// one process. The star of one copy must not undo what the other saved in the meantime.

namespace
{
using zelvane::ui::SettingsStore;

/** Runs one step of a script on the copy it names ("A ..." or "B ..."):
    "tooltips on|off" (the settings page: stored and saved at once), "star <file>" (the browser's
    star), "set <key> <value>" or "remove <key>" (a frame key, left to the deferred save) or
    "save". */
void runStep (const juce::String& step, SettingsStore& a, SettingsStore& b)
{
    auto words = juce::StringArray::fromTokens (step, " ", {});
    auto& store = words[0] == "A" ? a : b;

    if (words[1] == "tooltips")
    {
        store.setShowTooltips (words[2] == "on");
    }
    else if (words[1] == "star")
    {
        zelvane::presets::Entry entry;
        entry.xml = words[2];
        zelvane::ui::views::flipFavourite (store, entry);
    }
    else if (words[1] == "set")
    {
        store.setValue (words[2], words[3]);
    }
    else if (words[1] == "remove")
    {
        store.removeValue (words[2]);
    }
    else
    {
        ASSERT_EQ (words[1], "save") << step;
        ASSERT_TRUE (store.save()) << step;
    }
}

TEST (Favourites, TwoCopiesOnOneSettingsFileKeepEachOthersLatestChanges)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> steps;
        std::map<juce::String, juce::String> expected; // "" for a key that must be absent
    };

    const Case cases[] = {
        { "B turns tooltips off, A stars, B turns them on again, A's pending save runs",
          { "B tooltips off", "A star murk_line.xml", "B tooltips on", "A save" },
          { { "showTooltips", "1" }, { "fav_murk_line.xml", "1" } } },

        { "the same with the copies' parts swapped",
          { "A tooltips off", "B star murk_line.xml", "A tooltips on", "B save" },
          { { "showTooltips", "1" }, { "fav_murk_line.xml", "1" } } },

        { "A stars first",
          { "A star murk_line.xml", "B tooltips off", "B tooltips on", "A save" },
          { { "showTooltips", "1" }, { "fav_murk_line.xml", "1" } } },

        { "A saves before B turns tooltips on",
          { "B tooltips off", "A star murk_line.xml", "A save", "B tooltips on", "B save" },
          { { "showTooltips", "1" }, { "fav_murk_line.xml", "1" } } },

        { "tooltips turned off last stay off",
          { "B tooltips on", "A star murk_line.xml", "B tooltips off", "A save", "B save" },
          { { "showTooltips", "0" }, { "fav_murk_line.xml", "1" } } },

        { "both star: B's second flip of its own mark is not undone by A",
          { "B star glass_cry.xml", "A star murk_line.xml", "B star glass_cry.xml", "A save" },
          { { "fav_glass_cry.xml", "0" }, { "fav_murk_line.xml", "1" }, { "showTooltips", "1" } } },

        { "A flips the mark B stored, from B's value",
          { "B star murk_line.xml", "A star murk_line.xml", "A save", "B save" },
          { { "fav_murk_line.xml", "0" } } },

        { "A stars while its frame's window position waits for the deferred save",
          { "A set windowX 40", "B tooltips off", "A star murk_line.xml", "A save" },
          { { "showTooltips", "0" }, { "windowX", "40" }, { "fav_murk_line.xml", "1" }, { "displayScale", "1.25" } } },

        { "B removes a key A had read; A's star does not bring it back",
          { "B remove lastStateFile", "B save", "A star murk_line.xml", "A save" },
          { { "fav_murk_line.xml", "1" }, { "lastStateFile", "" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        zelvane::test::TemporaryFolder folder;
        const auto file = folder / "Zelvane.settings";

        {
            SettingsStore earlier (file);
            earlier.setShowTooltips (true);
            earlier.setDisplayScale (1.25f);
            earlier.setValue ("lastStateFile", "/home/user/patch.state");
        }

        const auto check = [&] (const char* when)
        {
            const auto keys = SettingsStore (file).getAllProperties();

            for (const auto& [key, value] : c.expected)
            {
                if (value.isEmpty())
                    EXPECT_FALSE (keys.containsKey (key)) << when << ": " << key << "\n" << keys.getDescription();
                else
                    EXPECT_EQ (keys[key], value) << when << ": " << key << "\n" << keys.getDescription();
            }
        };

        {
            // Both copies running before either writes.
            SettingsStore a (file);
            SettingsStore b (file);

            for (const auto* step : c.steps)
                runStep (step, a, b);

            check ("after the last step");
        }

        check ("after both copies quit");
    }
}
} // namespace
