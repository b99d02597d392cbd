/*
 * Checks the preset catalogue at three levels: the manifest embedded in the program, the resource
 * lookup beneath it, and the reader fed with small hand-written manifests. The embedded manifest
 * is compared with fixed names, counts and order, so editing the presets means editing these
 * expectations too. The reader's tests feed it faulty input and compare both what it keeps and
 * what it logs. LogCapture makes the second part possible and has to be alive before the parsing
 * starts.
 */
#include "presets/Catalogue.h"

#include "BinaryData.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>

using namespace zelvane::presets;

namespace
{
/** Collects the framework logger's lines while it lives. */
class LogCapture : private juce::Logger
{
public:
    // The framework keeps one current logger, so captures must not overlap: the destructor sets
    // none rather than bringing back an earlier one. It has to clear the pointer, or later log
    // calls would reach a destroyed object.
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }

    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }
};

// The literals here spell non-ASCII characters as raw UTF-8 bytes, which have to be decoded
// explicitly because juce::String's plain char constructor is meant for ASCII.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// The text must be well-formed, since callers dereference the result straight away. Manifests that
// are not XML go through Catalogue::loadManifest instead.
std::unique_ptr<juce::XmlElement> xml (const juce::String& text)
{
    auto element = juce::parseXML (text);
    jassert (element != nullptr);
    return element;
}

/** Every entry whose lower-cased name or description holds the lower-cased, trimmed query: the
    browser's search. */
juce::StringArray search (const Catalogue& catalogue, const juce::String& query)
{
    const auto q = query.trim().toLowerCase();
    juce::StringArray found;

    // One condition covers both fields, so an entry matching in name and description is listed
    // once.
    for (const auto* entry : catalogue.allEntries())
        if (entry->displayName.toLowerCase().contains (q) || entry->description.toLowerCase().contains (q))
            found.add (entry->displayName);

    // Sorted so that the expected lists do not depend on the order of the manifest.
    found.sort (false);
    return found;
}

// Each step multiplies by 31 and adds the next character, wrapping modulo 2^32: "ab" gives 31 * 97
// + 98 = 3105, and an empty name gives 0. The cast to signed char fixes the result for bytes above
// 127, as plain char is signed on some platforms and unsigned on others.
std::uint32_t resourceHash (const char* name)
{
    std::uint32_t hash = 0;
    for (; *name != 0; ++name)
        hash = 31u * hash + (std::uint32_t) (signed char) *name;
    return hash;
}
} // namespace

TEST (FactoryCatalogue, ReadsElevenCategoriesOfSixtyFourAvailableEntriesWithoutComplaint)
{
    LogCapture log;
    const auto catalogue = Catalogue::loadEmbeddedManifest();
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");

    // Categories are compared by position, so their order matters as well as their sizes, which
    // add up to the 64 expected below.
    const std::vector<std::pair<const char*, int>> expectedCategories {
        { "init", 4 }, { "bass-reese", 10 }, { "bass-sub", 7 }, { "bass-mid", 8 }, { "bass-motion", 7 },
        { "bass-resonant", 5 }, { "leads", 7 }, { "plucks", 5 }, { "textures", 5 }, { "percussion", 3 }, { "fx", 3 }
    };
    // Has to stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ (catalogue.categories.size(), expectedCategories.size());

    for (std::size_t i = 0; i < expectedCategories.size(); ++i)
    {
        const auto& category = catalogue.categories[i];
        EXPECT_EQ (category.id, expectedCategories[i].first);
        EXPECT_EQ ((int) category.entries.size(), expectedCategories[i].second) << category.id;
        // displayCount is read separately from the entries, and a manifest may state a number that
        // differs from them. In the embedded one the two must agree.
        EXPECT_EQ (category.displayCount, expectedCategories[i].second) << category.id;
    }

    EXPECT_EQ (catalogue.categories[1].name, utf8 ("BASS \xc2\xb7 REESE"));
    EXPECT_EQ (catalogue.totalCount(), 64);

    const auto all = catalogue.allEntries();
    ASSERT_EQ (all.size(), 64u);
    EXPECT_EQ (all.front()->displayName, "init clean");
    EXPECT_EQ (all.back()->displayName, "sonar ping");

    juce::StringArray flagships;
    for (const auto* entry : all)
    {
        // File names follow from the display name: "murk line" must come with murk_line.xml and
        // murk_line_preview.png.
        const auto stem = entry->displayName.replaceCharacter (' ', '_');
        EXPECT_TRUE (entry->available) << entry->displayName;
        EXPECT_EQ (entry->xml, stem + ".xml");
        EXPECT_EQ (entry->preview, stem + "_preview.png");
        // Equal first and last positions rule out a second separator, but also hold when there is
        // none, as both are then -1. The next check closes that gap and demands some text before
        // the separator.
        EXPECT_EQ (entry->description.indexOf (utf8 (" \xc2\xb7 ")), entry->description.lastIndexOf (utf8 (" \xc2\xb7 ")));
        EXPECT_GT (entry->description.indexOf (utf8 (" \xc2\xb7 ")), 0) << entry->displayName;
        EXPECT_EQ (entry->signature.size(), entry->flagship ? 6u : 0u) << entry->displayName;
        if (entry->flagship)
            flagships.add (entry->displayName);
    }

    // In catalogue order, not sorted, so moving a flagship preset within the manifest changes this
    // list.
    EXPECT_EQ (flagships, juce::StringArray ({ "murk line", "constant beat", "foundation sine", "concrete edge",
                                               "pulse well", "acid runner", "glass cry", "tide bed" }));

    const auto& murk = catalogue.categories[1].entries[0];
    ASSERT_EQ (murk.signature.size(), 6u);
    EXPECT_EQ (murk.signature[0].first, "DETUNE");
    EXPECT_EQ (murk.signature[0].second, utf8 ("+5\xc2\xa2"));
    EXPECT_EQ (murk.signature[5].second, "wheel top");
}

TEST (FactoryCatalogue, DescriptionsAnswerTheBrowsersSearches)
{
    const auto catalogue = Catalogue::loadEmbeddedManifest();

    // Blanks around the query and its capitals must not matter. Names such as "constant beat" do
    // not contain the word, so those entries are found through their descriptions.
    EXPECT_EQ (search (catalogue, "  REESE "),
               juce::StringArray ({ "constant beat", "diode weight", "glass reese", "hollow drift", "init reese",
                                    "iron split", "murk line", "pressure fold", "rubber void", "steady roller",
                                    "wide crawl" }));
    EXPECT_EQ (search (catalogue, "wood"), juce::StringArray ({ "reed line", "wood grain", "wood key" }));
}

TEST (EmbeddedResources, LookupAnswersByHashedNameOnly)
{
    EXPECT_EQ (resourceHash ("manifest_xml"), 0x86457E07u);
    EXPECT_EQ (resourceHash ("murk_line_xml"), 0xC6C801EAu);

    int size = -1;
    EXPECT_NE (BinaryData::getNamedResource ("murk_line_xml", size), nullptr);
    // Pins the exact byte count of the embedded preset, so any edit to that file has to be matched
    // here.
    EXPECT_EQ (size, 3002);
    EXPECT_NE (BinaryData::getNamedResource ("manifest_xml", size), nullptr);
    EXPECT_GT (size, 0);

    // The lookup wants the identifier form, murk_line_xml, so the file name with its dot is
    // unknown to it. The cast gives the list one element type, which a bare nullptr would prevent.
    for (const char* name : { "murk_line.xml", "", static_cast<const char*> (nullptr) })
    {
        // Starts from a value other than 0, so the 0 expected below has to be written by the call.
        size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ (size, 0);
    }

    // Takes the file name, the reverse of the lookup above: here the dot and extension are
    // required.
    EXPECT_TRUE (hasEmbeddedResource ("murk_line.xml"));
    EXPECT_FALSE (hasEmbeddedResource ("murk_line"));
    EXPECT_FALSE (hasEmbeddedResource (""));
}

TEST (ManifestReader, DamagedManifestsLogTheirProblemAndKeepWhatTheyCan)
{
    const juce::String dash = utf8 ("\xe2\x80\x94");

    // The expected lines must match the log completely and in order, so one extra message fails a
    // case just as a missing one does. The check then looks at what was kept.
    struct Case
    {
        const char* name;
        juce::String manifest;
        juce::StringArray expectedLines;
        std::function<void (const Catalogue&)> check;
    };

    const std::vector<Case> cases {
        { "root tag with a letter added", "<presetManifests><category id='a' name='A'/></presetManifests>",
          { "preset manifest: root element is 'presetManifests', expected 'presetManifest'" },
          [] (const Catalogue& c) { EXPECT_TRUE (c.categories.empty()); EXPECT_EQ (c.totalCount(), 0); } },
        { "root tag in another case", "<PresetManifest/>",
          { "preset manifest: root element is 'PresetManifest', expected 'presetManifest'" },
          [] (const Catalogue& c) { EXPECT_TRUE (c.categories.empty()); } },
        { "category without id and name",
          "<presetManifest><category displayCount='3'><preset xml='murk_line.xml' displayName='murk line'/></category></presetManifest>",
          { "preset manifest: category missing id", "preset manifest: category '' missing name" },
          [] (const Catalogue& c)
          {
              // A category lacking both id and name is still kept with its entry. The count of 3
              // comes from the attribute, although there is one entry.
              ASSERT_EQ (c.categories.size(), 1u);
              EXPECT_EQ (c.categories[0].displayCount, 3);
              ASSERT_EQ (c.categories[0].entries.size(), 1u);
              EXPECT_TRUE (c.categories[0].entries[0].available);
          } },
        { "preset file not embedded",
          "<presetManifest><category id='a' name='A'><preset xml='gone.xml' displayName='gone'/></category></presetManifest>",
          { "preset manifest: referenced xml 'gone.xml' not available " + dash + " entry 'gone' marked unavailable" },
          [] (const Catalogue& c) { EXPECT_FALSE (c.categories[0].entries.at (0).available); } },
        { "preset without xml and one without name",
          "<presetManifest><category id='a' name='A'><preset displayName='lost'/><preset xml='murk_line.xml'/></category></presetManifest>",
          { "preset manifest: entry 'lost' missing xml attribute",
            "preset manifest: referenced xml '' not available " + dash + " entry 'lost' marked unavailable",
            "preset manifest: entry with xml='murk_line.xml' missing displayName attribute" },
          [] (const Catalogue& c)
          {
              // Without an xml attribute the entry is reported twice, first for the attribute and
              // then for the empty name that is not available. Lacking only a display name does
              // not make an entry unavailable.
              ASSERT_EQ (c.totalCount(), 2);
              EXPECT_FALSE (c.categories[0].entries[0].available);
              EXPECT_TRUE (c.categories[0].entries[1].available);
          } },
        { "signature of five pairs",
          "<presetManifest><category id='a' name='A'><preset xml='murk_line.xml' displayName='murk line'><signature>"
          "<pair label='A' value='1'/><pair label='B' value='2'/><pair label='C' value='3'/><pair label='D' value='4'/>"
          "<pair label='E'/></signature></preset></category></presetManifest>",
          { "preset manifest: 'murk line' has 5 signature pairs (expected 0 or 6)" },
          [] (const Catalogue& c)
          {
              // A wrong number of pairs is reported but all five stay, and the pair without a
              // value gets an empty one.
              const auto& pairs = c.categories[0].entries.at (0).signature;
              ASSERT_EQ (pairs.size(), 5u);
              EXPECT_EQ (pairs[3].second, "4");
              EXPECT_EQ (pairs[4].first, "E");
              EXPECT_EQ (pairs[4].second, "");
          } },
        { "other elements and second descriptions ignored",
          "<presetManifest><note/><category id='a' name='A'><other/><preset xml='murk_line.xml' displayName='m'>"
          "<description>  dark <b>slow</b> line  </description><description>second</description>"
          "<preview src='one.png'/><preview src='two.png'/></preset></category></presetManifest>",
          {},
          [] (const Catalogue& c)
          {
              // Unknown elements are passed over without a log line. Text inside nested tags joins
              // the description, outer blanks are trimmed, and the first description and preview
              // win.
              ASSERT_EQ (c.totalCount(), 1);
              EXPECT_EQ (c.categories[0].entries[0].description, "dark slow line");
              EXPECT_EQ (c.categories[0].entries[0].preview, "one.png");
          } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        LogCapture log;
        Catalogue catalogue;
        catalogue.parseManifest (*xml (testCase.manifest));
        EXPECT_EQ (log.lines, testCase.expectedLines) << log.lines.joinIntoString ("\n");
        testCase.check (catalogue);
    }
}

TEST (ManifestReader, FlagshipReadsTrueOnlyFromOneTOrY)
{
    // Leading blanks and capitals are accepted. The last case has no flagship attribute at all,
    // which must read as false.
    const std::vector<std::pair<juce::String, bool>> cases {
        { "flagship='   yes'", true }, { "flagship='True'", true }, { "flagship='1'", true }, { "flagship='Y'", true },
        { "flagship='false'", false }, { "flagship='no'", false }, { "flagship='0'", false },
        { "flagship=''", false }, { "", false },
    };

    for (const auto& [attribute, expected] : cases)
    {
        const auto entry = parseEntry (*xml ("<preset xml='murk_line.xml' displayName='m' " + attribute + "/>"));
        EXPECT_EQ (entry.flagship, expected) << attribute;
    }
}

TEST (ManifestReader, BytesThatAreNotCleanXmlGiveAnEmptyCatalogue)
{
    const std::string valid = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><presetManifest><category id='a' name='A'/></presetManifest>";
    std::string badUtf8 = valid;
    // The offset of 2 lands on the closing quote of 'A', so the two bytes end up inside the
    // attribute value. The markup stays well formed and only the encoding is broken.
    badUtf8.insert (badUtf8.find ("'A'") + 2, "\xc3\x28"); // a lead byte followed by no continuation

    // The table holds raw pointers into valid and badUtf8, so both strings must outlive it and
    // stay unchanged from here on. "empty" pairs a good pointer with size 0, which must count as
    // missing too.
    const std::vector<std::tuple<const char*, const char*, int, const char*>> cases {
        { "missing", nullptr, 0, "preset manifest: manifest_xml not embedded in BinaryData" },
        { "empty", valid.data(), 0, "preset manifest: manifest_xml not embedded in BinaryData" },
        { "not xml", "just words", 10, "preset manifest: failed to parse embedded manifest_xml" },
        { "damaged utf-8", badUtf8.data(), (int) badUtf8.size(), "preset manifest: failed to parse embedded manifest_xml" },
    };

    for (const auto& [name, data, size, line] : cases)
    {
        LogCapture log;
        const auto catalogue = Catalogue::loadManifest (data, size);
        EXPECT_EQ (catalogue.totalCount(), 0) << name;
        EXPECT_TRUE (catalogue.categories.empty()) << name;
        EXPECT_EQ (log.lines, juce::StringArray (juce::String (line))) << name;
    }

    // The undamaged text shows that the failures above come from the damage. Its category has no
    // presets, so the number of categories, not totalCount, tells it from an empty catalogue.
    LogCapture log;
    EXPECT_EQ (Catalogue::loadManifest (valid.data(), (int) valid.size()).categories.size(), 1u);
    EXPECT_TRUE (log.lines.isEmpty());
}
