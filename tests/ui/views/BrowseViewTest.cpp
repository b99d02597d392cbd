/*
 * Drives the preset browser page through the shared fixture and checks its list, sidebar and
 * detail panel, the processor's parameters, and the settings file that keeps the favourites.
 * Searching, sorting or choosing a category refills the list; from there a row can be auditioned,
 * which changes the sound but leaves the page open, or loaded, which also reports the file name
 * and then asks to close. Keys and simulated mouse events act during the call, while triggerClick
 * only posts a message, so checks after it must first pump the message loop. Expected parameter
 * values are read from the embedded preset files rather than written out here.
 */
#include "ui/views/BrowseViewImpl.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/views/FactoryPresetApply.h"
#include "ui/views/Favourites.h"
#include "support/BrowserFixture.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/Snapshot.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace zelvane::ui::views;
using zelvane::presets::Catalogue;
using zelvane::test::BrowserFixture;
using zelvane::test::MouseDriver;
using zelvane::test::pumpMessagesUntil;

// A juce::String built straight from a char pointer expects plain ASCII, so labels with a middle
// dot or an arrow are decoded here first.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

/** The value of a parameter in plain units. */
float plainValue (ZelvaneAudioProcessor& processor, const char* id)
{
    // getParameter returns null for an unknown id and the result is used unchecked, so the id must
    // exist. getValue is normalised to 0..1; convertFrom0to1 maps it to the parameter's own range,
    // which makes it comparable with a preset file's value.
    auto* parameter = processor.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

/** A preset file's value for a parameter, read from the embedded resource. */
float presetValue (const juce::String& fileName, const char* id)
{
    // The resource, its XML and the child with this id are all used unchecked, so callers may pass
    // only embedded presets that contain the parameter.
    int size = 0;
    const auto* data = BinaryData::getNamedResource (presetResourceName (fileName).toRawUTF8(), size);
    const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
    return (float) xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value");
}
} // namespace

// The expected 12 rows are ALL plus the manifest's 11 categories, so row n shows category n - 1.
TEST (CategoryRows, AllComesFirstThenEachCategoryInManifestOrder)
{
    const auto catalogue = Catalogue::loadEmbeddedManifest();
    const auto rows = buildCategoryRows (catalogue);
    ASSERT_EQ (rows.size(), 12u);
    EXPECT_EQ (rows[0].id, "__all__");
    EXPECT_EQ (rows[0].label, "ALL");
    EXPECT_EQ (rows[0].count, 64);
    // ALL keeps the manifest's order as well; sorting by name happens later, in the list.
    EXPECT_EQ (rows[0].entries.front()->displayName, "init clean");
    EXPECT_EQ (rows[0].entries.back()->displayName, "sonar ping");
    EXPECT_EQ (rows[2].label, utf8 ("BASS \xc2\xb7 REESE"));
    EXPECT_EQ (rows[2].count, 10);
    // Compares addresses, not contents: the rows point at the catalogue's own entries, so the
    // catalogue must outlive them and its entry vectors must not be reallocated meanwhile.
    EXPECT_EQ (rows[2].entries.front(), &catalogue.categories[1].entries.front());

    EXPECT_EQ (buildCategoryRows (Catalogue {}).size(), 1u) << "an empty catalogue still has its ALL row";
}

TEST (Browser, FirstShowingListsEverythingFromAToZWithTheFirstShown)
{
    BrowserFixture f;
    const auto& sidebar = *f.impl().sidebar;
    EXPECT_EQ (sidebar.selected, 0);
    EXPECT_EQ (sidebar.rows[0].count, 64);
    // A hex escape runs on for as long as hex digits follow. The Z ends this one, but a letter
    // from A to F there would have been taken into the escape.
    EXPECT_EQ (f.list().sortButton->getButtonText(), utf8 ("SORT \xc2\xb7 A\xe2\x86\x92Z"));

    const auto names = f.names();
    ASSERT_EQ (names.size(), 64u);
    EXPECT_EQ (std::vector<juce::String> (names.begin(), names.begin() + 4),
               (std::vector<juce::String> { "acid runner", "clean ribbon", "clipped chirp", "clipped clav" }));
    EXPECT_EQ (names.back(), "wood key");

    EXPECT_EQ (f.list().selected, 0);
    // Both selected and auditioning are row indices, with -1 for none.
    EXPECT_EQ (f.list().auditioning, -1);
    EXPECT_EQ (f.list().scrollOffset, 0);
    // Stops the test here on null, because the checks below dereference the shown entry.
    ASSERT_NE (f.detail().shown, nullptr);
    EXPECT_EQ (f.detail().shown->displayName, "acid runner");
    EXPECT_TRUE (f.detail().shown->flagship);
    EXPECT_EQ (f.detail().categoryName, utf8 ("BASS \xc2\xb7 RESONANT"));
    EXPECT_EQ (f.detail().shown->signature.size(), 6u);

    zelvane::test::writeSnapshot (*f.view, "browser-first-showing");
}

TEST (Browser, SearchMatchesNameOrDescriptionIgnoringCaseAndSurroundingSpace)
{
    // Only "glass reese" and "init reese" have the word in their name. The list is one longer than
    // the ten entries of the REESE category, so matching by category would not produce it either.
    // The names stand in A to Z order, as the comparison is by position.
    const std::vector<juce::String> reese { "constant beat", "diode weight", "glass reese", "hollow drift",
                                            "init reese", "iron split", "murk line", "pressure fold",
                                            "rubber void", "steady roller", "wide crawl" };
    const struct
    {
        const char* query;
        std::vector<juce::String> expected;
    } cases[] {
        { "reese", reese },
        { "  REESE ", reese },
        { "wood", { "reed line", "wood grain", "wood key" } },   // "reed line" through its description
    };

    BrowserFixture f;

    for (const auto& c : cases)
    {
        f.search (c.query);
        EXPECT_EQ (f.names(), c.expected) << c.query;
        // A refill puts the selection back on the first match, and the detail panel follows it to
        // the same entry object.
        EXPECT_EQ (f.list().selected, 0) << c.query;
        EXPECT_EQ (f.detail().shown, f.list().items.front()) << c.query;
    }

    f.search ("wood");
    zelvane::test::writeSnapshot (*f.view, "browser-search-wood");
}

TEST (Browser, AnEmptyResultShowsNoSelectionAndLoadsAndStoresNothing)
{
    BrowserFixture f;
    // Starts from a known unlit star without running its click handler, so a click that wrongly
    // toggled it would show in the last check.
    f.detail().starButton->setToggleState (false, juce::dontSendNotification);
    const auto before = f.processor.getStateXml()->toString();

    f.search ("no such sound");
    EXPECT_TRUE (f.list().items.empty());
    EXPECT_EQ (f.list().selected, -1);
    EXPECT_EQ (f.detail().shown, nullptr);
    EXPECT_EQ (f.impl().shown, nullptr);

    // The key counts as handled even though there is nothing to load.
    EXPECT_TRUE (f.key (juce::KeyPress::returnKey));
    f.detail().loadButton->triggerClick();
    f.detail().starButton->triggerClick();
    // Nothing is expected to happen, so there is no condition to wait for; a fixed time lets the
    // two posted clicks arrive.
    zelvane::test::pumpMessagesFor (50);

    EXPECT_TRUE (f.events.empty());
    EXPECT_EQ (f.processor.getStateXml()->toString(), before);
    EXPECT_TRUE (f.settings->getAllProperties().getAllKeys().isEmpty());
    EXPECT_FALSE (f.settingsFile.exists());
    EXPECT_FALSE (f.detail().starButton->getToggleState()) << "the star does not light up for nothing";

    zelvane::test::pumpMessagesFor (200);   // the clicked buttons flash back up
    zelvane::test::writeSnapshot (*f.view, "browser-empty-result");
}

TEST (Browser, SortToggleSwitchesToCatalogueOrderAndBack)
{
    BrowserFixture f;
    MouseDriver mouse (f.list());
    mouse.press (f.auditionSpot (2));
    ASSERT_EQ (f.list().auditioning, 2);
    // Moves the selection to row 1. With the mark on row 2, both now differ from their reset
    // values, 0 and -1, so the checks after the sort can tell a reset from no change.
    f.key (juce::KeyPress::downKey);

    f.list().sortButton->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! f.impl().sortAZ; }));
    EXPECT_EQ (f.list().sortButton->getButtonText(), utf8 ("SORT \xc2\xb7 RECENT"));
    EXPECT_EQ (f.list().sortButton->getTitle(), utf8 ("SORT \xc2\xb7 RECENT"));
    EXPECT_EQ (f.names().front(), "init clean");
    EXPECT_EQ (f.names().back(), "sonar ping");
    EXPECT_EQ (f.list().selected, 0);
    EXPECT_EQ (f.list().auditioning, -1);

    f.list().sortButton->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return f.impl().sortAZ; }));
    EXPECT_EQ (f.list().sortButton->getButtonText(), utf8 ("SORT \xc2\xb7 A\xe2\x86\x92Z"));
    EXPECT_EQ (f.names().front(), "acid runner");
}

TEST (Browser, ArrowKeysMoveTheSelectionAndScrollItIntoView)
{
    BrowserFixture f;
    auto& list = f.list();
    // The scroll numbers below follow from this height and the 96-px rows. Row 7 ends at 8 * 96 =
    // 768 and still fits; row 8 ends at 864, so the list scrolls by 864 - 772 = 92.
    ASSERT_EQ (list.visibleHeight(), 772);

    EXPECT_TRUE (f.key (juce::KeyPress::upKey));
    EXPECT_EQ (list.selected, 0) << "Up at the first row changes nothing";

    for (int step = 1; step <= 7; ++step)
        f.key (juce::KeyPress::downKey);

    EXPECT_EQ (list.selected, 7);
    EXPECT_EQ (list.scrollOffset, 0);
    EXPECT_EQ (f.detail().shown, list.items[7]);

    f.key (juce::KeyPress::downKey);
    EXPECT_EQ (list.selected, 8);
    EXPECT_EQ (list.scrollOffset, 92);

    // From row 8 the last row, 63, is reached after 55 steps; the other 15 test the stop at the
    // end.
    for (int step = 0; step < 70; ++step)
        f.key (juce::KeyPress::downKey);

    EXPECT_EQ (list.selected, 63) << "Down at the last row changes nothing";
    EXPECT_EQ (list.scrollOffset, 64 * 96 - 772);

    // Back up above the view: the row's top becomes the scroll offset.
    for (int step = 0; step < 20; ++step)
        f.key (juce::KeyPress::upKey);

    EXPECT_EQ (list.selected, 43);
    EXPECT_EQ (list.scrollOffset, 43 * 96);

    // Modified keys are left to others.
    EXPECT_FALSE (f.view->keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (list.selected, 43);
}

TEST (Browser, ChoosingACategoryRefillsFromTheTopButReclickingItChangesNothing)
{
    BrowserFixture f;
    auto& sidebar = *f.impl().sidebar;
    MouseDriver sidebarMouse (sidebar);

    // Ends on row 10, whose bottom edge at 11 * 96 = 1056 forces a scroll. Selection, scroll
    // offset and the mark set next are then all away from their starting values.
    for (int step = 0; step < 10; ++step)
        f.key (juce::KeyPress::downKey);

    MouseDriver (f.list()).press (f.auditionSpot (9));
    ASSERT_GT (f.list().scrollOffset, 0);

    // The already selected row: list, scroll and mark stay.
    sidebarMouse.press ({ 60.0f, 84.0f + 20.0f });
    EXPECT_EQ (f.list().selected, 10);
    EXPECT_EQ (f.list().auditioning, 9);
    EXPECT_GT (f.list().scrollOffset, 0);

    // "FX" is the last row: 84 + 44 * 11.
    sidebarMouse.press ({ 60.0f, 84.0f + 44.0f * 11.0f + 20.0f });
    // Sidebar rows are 44 px high from y 84, so row 11 covers 568 to 611 and the press at 588
    // lands in it.
    EXPECT_EQ (sidebar.selected, 11);
    EXPECT_EQ (f.names(), (std::vector<juce::String> { "drop stone", "lift shaft", "sonar ping" }));
    EXPECT_EQ (f.list().selected, 0);
    EXPECT_EQ (f.list().scrollOffset, 0);
    EXPECT_EQ (f.list().auditioning, -1);
    EXPECT_EQ (f.detail().categoryName, "FX");

    // Below the last row and beside the rows nothing is hit.
    EXPECT_EQ (sidebar.rowAt (60, 84 + 44 * 12), -1);
    // A y of 100 lies within the first row's height, so it is the x of 23 that misses.
    EXPECT_EQ (sidebar.rowAt (23, 100), -1);
}

TEST (Browser, AuditionAppliesThePresetAndMarksTheSoundEdited)
{
    BrowserFixture f;
    f.processor.setPresetInfo ("init clean", "factory:init_clean.xml");
    MouseDriver mouse (f.list());
    // Any row but the selected row 0 would do: only then can the test see that auditioning leaves
    // the selection alone.
    const auto row = 2;
    const auto* auditioned = f.list().items[row];
    const auto* shownBefore = f.detail().shown;

    mouse.press (f.auditionSpot (row));
    EXPECT_EQ (f.list().auditioning, row);
    EXPECT_FLOAT_EQ (plainValue (f.processor, "filterCutoff"), presetValue (auditioned->xml, "filterCutoff"));
    EXPECT_FLOAT_EQ (plainValue (f.processor, "osc1Level"), presetValue (auditioned->xml, "osc1Level"));
    EXPECT_TRUE (f.processor.isPresetDirty()) << "an auditioned sound is not the named preset";
    EXPECT_EQ (f.processor.getPresetName(), "init clean");
    EXPECT_EQ (f.list().selected, 0) << "selection and detail stay";
    EXPECT_EQ (f.detail().shown, shownBefore);

    // The marked button, and the hovered row with its button under the mouse, to look at.
    f.list().mouseMove (mouse.event (f.auditionSpot (4), {}));
    // The first is the row under the mouse, the second the row whose button is under it; over a
    // button the two agree.
    EXPECT_EQ (f.list().hovered, 4);
    EXPECT_EQ (f.list().hoveredAudition, 4);
    zelvane::test::writeSnapshot (f.list(), "browser-list-audition-and-hover");

    // A second click unmarks and applies again, over an edit made in between.
    f.processor.apvts.getParameter ("filterCutoff")->setValueNotifyingHost (0.1f);
    // The mark toggles but the preset is applied on either click, so the 0.1 set just before, a
    // normalised value, is overwritten while the mark goes from 2 to -1.
    mouse.press (f.auditionSpot (row));
    EXPECT_EQ (f.list().auditioning, -1);
    EXPECT_FLOAT_EQ (plainValue (f.processor, "filterCutoff"), presetValue (auditioned->xml, "filterCutoff"));
    EXPECT_TRUE (f.processor.isPresetDirty());

    // A double-click on AUDITION (two presses, then the double-click) is two audition clicks and
    // loads nothing.
    mouse.press (f.auditionSpot (row));
    mouse.release (f.auditionSpot (row));
    mouse.doubleClick (f.auditionSpot (row));
    // The first press takes the mark from -1 to 2 and the double-click takes it back. A
    // double-click that was ignored would leave it at 2, and one that loaded would fill events.
    EXPECT_EQ (f.list().auditioning, -1);
    EXPECT_TRUE (f.events.empty());
}

TEST (Browser, LoadAppliesReportsTheFileNameAndCloses)
{
    BrowserFixture f;
    f.search ("murk");
    ASSERT_EQ (f.names(), std::vector<juce::String> { "murk line" });
    // Makes the sound differ from its preset first, so the checks after Return prove that loading
    // both replaces the value and clears the edited flag, where auditioning sets it.
    f.processor.apvts.getParameter ("drive")->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (f.processor.isPresetDirty());

    EXPECT_TRUE (f.key (juce::KeyPress::returnKey));
    // The order matters: the file name is reported before the request to close. Return on the page
    // does both within the key call, so no pumping is needed.
    EXPECT_EQ (f.events, (std::vector<juce::String> { "loaded murk_line.xml", "close" }));
    EXPECT_FLOAT_EQ (plainValue (f.processor, "drive"), presetValue ("murk_line.xml", "drive"));
    EXPECT_FALSE (f.processor.isPresetDirty());

    // LOAD and a double-click away from AUDITION load too; the double-click selects first.
    f.search ("");
    f.events.clear();
    f.detail().loadButton->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! f.events.empty(); }));
    EXPECT_EQ (f.events, (std::vector<juce::String> { "loaded acid_runner.xml", "close" }));

    f.events.clear();
    // No press comes before it, so the selection of row 3 can come only from the double-click
    // itself.
    MouseDriver (f.list()).doubleClick (f.rowSpot (3));
    EXPECT_EQ (f.list().selected, 3);
    EXPECT_EQ (f.events, (std::vector<juce::String> { "loaded " + f.list().items[3]->xml, "close" }));

    // Return typed into the search box loads the selected match; with no match it loads nothing.
    f.search ("murk");
    f.events.clear();
    EXPECT_TRUE (f.list().searchBox->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // The text editor passes Return on through a posted message, unlike the page's own key
    // handling above, so the events appear only after pumping.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! f.events.empty(); }));
    EXPECT_EQ (f.events, (std::vector<juce::String> { "loaded murk_line.xml", "close" }));
    f.search ("no such sound");
    f.events.clear();
    f.list().searchBox->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    zelvane::test::pumpMessagesFor (50);
    EXPECT_TRUE (f.events.empty());

    // Escape only closes, and is left to others when nobody listens.
    f.events.clear();
    EXPECT_TRUE (f.key (juce::KeyPress::escapeKey));
    EXPECT_EQ (f.events, std::vector<juce::String> { "close" });
    f.view->onClose = nullptr;
    // Returning false lets the key travel on to whoever else may want it.
    EXPECT_FALSE (f.key (juce::KeyPress::escapeKey));
}

TEST (Browser, APresetThatIsNotAppliedIsNeitherLoadedNorAuditioned)
{
    // Entries the catalogue calls available but whose preset cannot be applied, beside one that is
    // unavailable, and one good entry.
    Catalogue catalogue;
    catalogue.categories.push_back ({ "test", "TEST", 0, {} });
    // Refers into the categories vector, so no further category may be added while it is in use,
    // and it must not be used after the catalogue is moved into the fixture.
    auto& entries = catalogue.categories.front().entries;
    // The leading letters a to d make the A to Z order equal the order of insertion, so the row
    // numbers used below match these lines. The last field says whether the entry is available.
    entries.push_back ({ "a_missing.xml", "a missing", false, "not embedded", {}, {}, true });
    // Names the same file as the good entry below and differs in availability, so its refusal
    // cannot be due to the file.
    entries.push_back ({ "murk_line.xml", "b unavailable", false, "marked unavailable", {}, {}, false });
    entries.push_back ({ "manifest.xml", "c foreign root", false, "a document that is not a preset", {}, {}, true });
    entries.push_back ({ "murk_line.xml", "d good", false, "applies", {}, {}, true });

    BrowserFixture f (std::move (catalogue));
    f.processor.setPresetInfo ("mine", "user:/tmp/mine.xml");
    const auto before = f.processor.getStateXml()->toString();
    MouseDriver mouse (f.list());

    // Tries each way in for the three bad rows: a direct load, an audition to mark, a second to
    // unmark, and a double-click beside the button.
    for (int row = 0; row < 3; ++row)
    {
        f.impl().loadPresetAt (row);
        mouse.press (f.auditionSpot (row));
        EXPECT_EQ (f.list().auditioning, row) << "the mark still toggles";
        mouse.press (f.auditionSpot (row));
        mouse.doubleClick (f.rowSpot (row));
    }

    EXPECT_TRUE (f.events.empty());
    EXPECT_EQ (f.processor.getStateXml()->toString(), before);
    EXPECT_FALSE (f.processor.isPresetDirty());

    // The same page still loads the good row, so the empty event list above was not caused by a
    // fixture that cannot load.
    f.impl().loadPresetAt (3);
    EXPECT_EQ (f.events, (std::vector<juce::String> { "loaded murk_line.xml", "close" }));
}

TEST (PresetBytes, OnlyWellFormedParameterDocumentsAreApplied)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("murk_line_xml", size);
    ASSERT_NE (data, nullptr);
    const juce::String good (juce::String::fromUTF8 (data, size));
    const auto goodBytes = good.toStdString();

    // The first multi-byte character of a document, cut after its first byte.
    std::string cut = "<?xml version=\"1.0\"?><PARAMS><PARAM id=\"drive\" value=\"7\"/><!-- \xc2";

    // The two malformed UTF-8 cases carry a drive value of 7 before the bad byte, so a reader that
    // took what it could up to that point would change the state and fail the comparison.
    const struct
    {
        const char* what;
        std::string bytes;
        bool applied;
    } cases[] {
        { "a factory preset", goodBytes, true },
        { "cut multi-byte", cut, false },
        { "stray continuation byte", "<PARAMS><PARAM id=\"drive\" value=\"7\"/>\x80</PARAMS>", false },
        { "another root", "<PRESET><PARAM id=\"drive\" value=\"7\"/></PRESET>", false },
        { "not XML", "drive = 7", false },
        { "nothing", "", false },
    };

    for (const auto& c : cases)
    {
        ZelvaneAudioProcessor processor;
        // Leaves the processor edited, so both outcomes can be seen: an applied preset clears the
        // flag, and a refused one must keep both the flag and this value.
        processor.apvts.getParameter ("drive")->setValueNotifyingHost (0.5f);
        const auto before = processor.getStateXml()->toString();

        EXPECT_EQ (applyPresetBytes (processor, c.bytes.data(), c.bytes.size()), c.applied) << c.what;

        if (c.applied)
        {
            EXPECT_FLOAT_EQ (plainValue (processor, "drive"), presetValue ("murk_line.xml", "drive")) << c.what;
            EXPECT_FALSE (processor.isPresetDirty()) << c.what;
        }
        else
        {
            EXPECT_EQ (processor.getStateXml()->toString(), before) << c.what;
            EXPECT_TRUE (processor.isPresetDirty()) << c.what << ": a refused preset clears nothing";
        }
    }
}

TEST (Favourites, TheStarStoresAndShowsTheMarkAcrossPages)
{
    const auto file = zelvane::test::freshBrowserSettingsFile();

    {
        // The block ends this page and its settings object before the file is opened again, so the
        // reopened page can know the mark only from disk.
        BrowserFixture f (Catalogue::loadEmbeddedManifest(), file);
        auto& star = *f.detail().starButton;
        ASSERT_EQ (f.detail().shown->xml, "acid_runner.xml");
        EXPECT_FALSE (star.getToggleState());

        star.triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return f.settings->containsKey ("fav_acid_runner.xml"); }));
        EXPECT_TRUE (star.getToggleState());
        EXPECT_FALSE (f.settings->needsToBeSaved()) << "saved at once";
        // Reads through a second settings object, because the page's own would show the value even
        // if it had never reached the file.
        EXPECT_EQ (zelvane::test::openBrowserSettings (file)->getValue ("fav_acid_runner.xml"), "1");

        star.triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! f.settings->getBoolValue ("fav_acid_runner.xml"); }));
        EXPECT_FALSE (star.getToggleState());
        // Unmarking stores 0 and keeps the key, which is why the wait above tests the value rather
        // than whether the key exists.
        EXPECT_EQ (zelvane::test::openBrowserSettings (file)->getValue ("fav_acid_runner.xml"), "0");

        star.triggerClick();
        // The third click leaves the entry marked for the reopened page at the end.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return f.settings->getBoolValue ("fav_acid_runner.xml"); }));

        // Another entry shows its own (absent) mark; back on the first, the star lights again.
        f.key (juce::KeyPress::downKey);
        EXPECT_FALSE (star.getToggleState());
        f.key (juce::KeyPress::upKey);
        EXPECT_TRUE (star.getToggleState());
    }

    // The editor reopened: a new page over a new settings object of the same file.
    BrowserFixture reopened (Catalogue::loadEmbeddedManifest(), file);
    EXPECT_TRUE (reopened.detail().starButton->getToggleState());
}

TEST (Favourites, StoringKeepsKeysThatOtherWritersSaved)
{
    const auto file = zelvane::test::freshBrowserSettingsFile();
    auto browserSettings = zelvane::test::openBrowserSettings (file);
    browserSettings->setValue ("showTooltips", true);
    browserSettings->save();

    // Another writer (the standalone frame, or the editor of another instance) saves after this
    // object read the file.
    {
        // This object reads the file with showTooltips in it and saves two more keys. From here on
        // browserSettings holds an outdated copy that lacks both.
        auto other = zelvane::test::openBrowserSettings (file);
        other->setValue ("filterState", "state-blob");
        other->setValue ("displayScale", 1.25);
        other->save();
    }

    const auto catalogue = Catalogue::loadEmbeddedManifest();
    const auto& entry = catalogue.categories.front().entries.front();
    EXPECT_FALSE (isFavourite (*browserSettings, entry));
    // Saving a settings object writes its whole set of keys, so storing the mark from the outdated
    // copy would wipe filterState and displayScale. The checks below require the flip to take in
    // the file's current contents first.
    EXPECT_TRUE (flipFavourite (*browserSettings, entry));

    const auto onDisk = zelvane::test::openBrowserSettings (file);
    EXPECT_EQ (onDisk->getValue ("fav_init_clean.xml"), "1");
    EXPECT_EQ (onDisk->getValue ("filterState"), "state-blob");
    EXPECT_EQ (onDisk->getValue ("displayScale"), "1.25");
    EXPECT_EQ (onDisk->getValue ("showTooltips"), "1");

    // A mark changed elsewhere since is flipped from the value saved there.
    {
        auto other = zelvane::test::openBrowserSettings (file);
        other->setValue ("fav_init_clean.xml", false);
        other->save();
    }
    // The file now says false while browserSettings last stored true. Flipping the value in memory
    // would give false; flipping the one on disk gives true.
    EXPECT_TRUE (flipFavourite (*browserSettings, entry));
    EXPECT_EQ (zelvane::test::openBrowserSettings (file)->getValue ("fav_init_clean.xml"), "1");
}

TEST (PreviewImages, AreFoundAboveTheWorkingDirectoryAndShownInThePanel)
{
    // The working directory belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    const auto previousDirectory = juce::File::getCurrentWorkingDirectory();
    const auto root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("preview-search");
    // Clears what an interrupted run may have left; mkfifo and symlink below fail if their names
    // already exist.
    root.deleteRecursively();
    const auto deep = root.getChildFile ("a/b/c");
    ASSERT_TRUE (deep.createDirectory());

    // A wave-like picture, wider than the preview area so it is scaled down.
    juce::Image picture (juce::Image::RGB, 600, 120, true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (0xFF1A2025u));
        g.setColour (juce::Colour (0xFFC8F500u));
        juce::Path wave;
        wave.startNewSubPath (0.0f, 60.0f);
        for (int x = 1; x < 600; ++x)
            wave.lineTo ((float) x, 60.0f + 40.0f * std::sin ((float) x * 0.05f));
        g.strokePath (wave, juce::PathStrokeType (3.0f));
    }
    const auto imageFile = root.getChildFile ("presets/previews/acid_runner_preview.png");
    ASSERT_TRUE (imageFile.getParentDirectory().createDirectory());
    {
        // The stream buffers its output and flushes it when destroyed, so the block has to end
        // before the picture is looked for.
        juce::FileOutputStream out (imageFile);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }
    root.getChildFile ("presets/previews/broken_preview.png").replaceWithText ("not an image");

    deep.setAsCurrentWorkingDirectory();
    // The search starts in root/a/b/c and climbs through b and a to root, where presets/previews
    // holds the picture.
    EXPECT_EQ (findPreviewFile ("acid_runner_preview.png"), imageFile) << "three levels up";
    EXPECT_EQ (findPreviewFile (""), juce::File());
    EXPECT_EQ (findPreviewFile ("nowhere.png"), juce::File());

    {
        // Built only after the directory change, since the first entry and its picture are already
        // in the panel once the fixture stands.
        BrowserFixture f;
        ASSERT_EQ (f.detail().shown->preview, "acid_runner_preview.png");
        // The picture is kept at its full width; fitting it to the panel is left to drawing.
        EXPECT_EQ (f.detail().previewImage.getWidth(), 600);
        zelvane::test::writeSnapshot (f.detail(), "browser-detail-with-preview");

        zelvane::presets::Entry broken { "x.xml", "broken", false, {}, {}, "broken_preview.png", true };
        f.detail().setPreset (&broken, "TEST");
        EXPECT_FALSE (f.detail().previewImage.isValid()) << "an image that does not decode shows none";

        // A named pipe (no writer) or a device where a picture should be is not waited for.
        const auto previews = root.getChildFile ("presets/previews");
        // Opening a pipe for reading normally blocks until a writer appears, and /dev/zero never
        // reaches an end. A panel that simply read either one would hang the test rather than fail
        // it.
        ASSERT_EQ (::mkfifo (previews.getChildFile ("fifo_preview.png").getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_EQ (::symlink ("/dev/zero", previews.getChildFile ("zero_preview.png").getFullPathName().toRawUTF8()), 0);
        for (const auto* preview : { "fifo_preview.png", "zero_preview.png" })
        {
            zelvane::presets::Entry special { "x.xml", "special", false, {}, {}, preview, true };
            f.detail().setPreset (&special, "TEST");
            EXPECT_FALSE (f.detail().previewImage.isValid()) << preview;
        }
    }

    // Leaves the tree before deleting it, as the current directory lies inside.
    previousDirectory.setAsCurrentWorkingDirectory();
    root.deleteRecursively();
}
