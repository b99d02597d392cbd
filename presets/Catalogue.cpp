/*
 * Turns manifest XML into a tree of categories and entries and offers it as one numbered list.
 * Control runs downwards: the bytes are parsed, the root is checked, each category gathers its
 * presets, and each preset is looked up among the embedded resources. A missing attribute is
 * logged and the item kept, so one bad entry costs no other. Pointers from allEntries lead into
 * this tree and hold only while categories is left unchanged.
 */
#include "presets/Catalogue.h"

#include "processor/OutsideXml.h"

#include "BinaryData.h"

namespace zelvane::presets
{
namespace
{
// Every flagship describes itself with this many (label, value) pairs; other entries have none.
constexpr int signaturePairCount = 6;

void logProblem (const juce::String& text)
{
    juce::Logger::writeToLog ("preset manifest: " + text);
}

juce::String quoted (const juce::String& text)
{
    return "'" + text + "'";
}

// "1", "true", "yes" and their capitalised forms, after any leading spaces.
bool readsAsTrue (const juce::String& text)
{
    // Only the first character decides, so "True" and " yes" pass while "on" does not; an empty
    // text yields the null terminator here and reads as false.
    const auto first = text.trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}
} // namespace

Catalogue Catalogue::loadEmbeddedManifest()
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("manifest_xml", size);
    return loadManifest (data, size);
}

Catalogue Catalogue::loadManifest (const char* data, int sizeInBytes)
{
    Catalogue catalogue;

    if (data == nullptr || sizeInBytes <= 0)
    {
        logProblem ("manifest_xml not embedded in BinaryData");
        return catalogue;
    }

    // The same UTF-8 check as every other outside document: damaged bytes never reach the reader.
    const auto root = parseOutsideXml (data, (std::size_t) sizeInBytes);

    if (root == nullptr)
    {
        logProblem ("failed to parse embedded manifest_xml");
        return catalogue;
    }

    catalogue.parseManifest (*root);
    return catalogue;
}

int Catalogue::totalCount() const
{
    int total = 0;

    // Counts the real entries, not displayCount, so the total equals the length of allEntries and
    // is the highest valid preset number.
    for (const auto& category : categories)
        total += (int) category.entries.size();

    return total;
}

std::vector<const Entry*> Catalogue::allEntries() const
{
    std::vector<const Entry*> entries;
    entries.reserve ((std::size_t) totalCount());

    // With categories of 2 and 3 entries, the second category's first entry lands at index 2,
    // which makes it preset number 3.
    for (const auto& category : categories)
        for (const auto& entry : category.entries)
            entries.push_back (&entry);

    return entries;
}

void Catalogue::parseManifest (const juce::XmlElement& root)
{
    // A wrong root appends nothing, so loadManifest then returns an empty catalogue.
    if (root.getTagName() != "presetManifest")
    {
        logProblem ("root element is " + quoted (root.getTagName()) + ", expected 'presetManifest'");
        return;
    }

    for (const auto* child : root.getChildWithTagNameIterator ("category"))
        categories.push_back (parseCategory (*child));
}

Category parseCategory (const juce::XmlElement& element)
{
    Category category;
    category.id = element.getStringAttribute ("id");
    category.name = element.getStringAttribute ("name");
    category.displayCount = element.getIntAttribute ("displayCount", 0);

    // A missing id or name is only logged: dropping the category would shift the number of every
    // later preset.
    if (category.id.isEmpty())
        logProblem ("category missing id");

    if (category.name.isEmpty())
        logProblem ("category " + quoted (category.id) + " missing name");

    for (const auto* child : element.getChildWithTagNameIterator ("preset"))
        category.entries.push_back (parseEntry (*child));

    return category;
}

Entry parseEntry (const juce::XmlElement& element)
{
    Entry entry;
    entry.xml = element.getStringAttribute ("xml");
    entry.displayName = element.getStringAttribute ("displayName");
    entry.flagship = element.hasAttribute ("flagship") && readsAsTrue (element.getStringAttribute ("flagship"));

    if (entry.xml.isEmpty())
        logProblem ("entry " + quoted (entry.displayName) + " missing xml attribute");

    if (entry.displayName.isEmpty())
        logProblem ("entry with xml=" + quoted (entry.xml) + " missing displayName attribute");

    if (const auto* description = element.getChildByName ("description"))
        entry.description = description->getAllSubText().trim();

    // Needs displayName to be set already, since a wrong pair count is logged under that name.
    if (const auto* signature = element.getChildByName ("signature"))
        parseSignature (*signature, entry);

    if (const auto* preview = element.getChildByName ("preview"))
        entry.preview = preview->getStringAttribute ("src");

    // An entry whose resource is absent stays in the list and keeps its number; this flag tells
    // callers that there is no sound to load.
    entry.available = entry.xml.isNotEmpty() && hasEmbeddedResource (entry.xml);

    if (! entry.available)
        logProblem ("referenced xml " + quoted (entry.xml) + " not available "
                    + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")) // em dash
                    + " entry " + quoted (entry.displayName) + " marked unavailable");

    return entry;
}

void parseSignature (const juce::XmlElement& element, Entry& entry)
{
    int count = 0;

    for (const auto* pair : element.getChildWithTagNameIterator ("pair"))
    {
        entry.signature.emplace_back (pair->getStringAttribute ("label"), pair->getStringAttribute ("value"));
        ++count;
    }

    // The count is checked after the pairs are stored: 4 pairs are logged as a problem, yet all 4
    // stay in the entry.
    if (count != 0 && count != signaturePairCount)
        logProblem (quoted (entry.displayName) + " has " + juce::String (count)
                    + " signature pairs (expected 0 or " + juce::String (signaturePairCount) + ")");
}

bool hasEmbeddedResource (const juce::String& fileName)
{
    if (fileName.isEmpty())
        return false;

    int size = 0;
    // "murk_line.xml" is looked up as "murk_line_xml"; readEmbeddedPreset makes the same
    // replacement, so both ask for the same resource.
    const auto* data = BinaryData::getNamedResource (fileName.replaceCharacter ('.', '_').toRawUTF8(), size);
    return data != nullptr && size > 0;
}
} // namespace zelvane::presets
