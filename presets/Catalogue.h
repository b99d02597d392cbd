#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace zelvane::presets
{
/** One factory preset as the manifest describes it. */
struct Entry
{
    juce::String xml;                                          ///< file name of the preset resource, e.g. "murk_line.xml"
    juce::String displayName;                                  ///< e.g. "murk line"
    bool flagship = false;
    juce::String description;                                  ///< one line, two phrases joined by " · "
    std::vector<std::pair<juce::String, juce::String>> signature; ///< (label, value) pairs in manifest order
    juce::String preview;                                      ///< preview image file name (not embedded)
    bool available = false;                                    ///< the preset resource is embedded and not empty
};

/** One manifest category with its entries in manifest order. */
struct Category
{
    juce::String id;                                           ///< e.g. "bass-reese"
    juce::String name;                                         ///< shown name, e.g. "BASS · REESE"
    int displayCount = 0;                                      ///< as written in the manifest; shown counts are real counts
    std::vector<Entry> entries;
};

/** The factory sound set read from the embedded manifest. Built once on the message thread and
    never changed afterwards: other code keeps pointers to its entries. */
class Catalogue
{
public:
    /** Message thread: a new catalogue read from the embedded "manifest_xml". Never fails;
        problems are written to the framework logger, one line each, and the catalogue keeps
        whatever could be read (possibly nothing). */
    static Catalogue loadEmbeddedManifest();

    /** Message thread: a new catalogue read from manifest bytes (UTF-8 XML text of sizeInBytes
        bytes), logging as loadEmbeddedManifest does. Null data or a size of 0 or less reads as a
        missing manifest. */
    static Catalogue loadManifest (const char* data, int sizeInBytes);

    /** The number of entries of all categories. */
    int totalCount() const;

    /** Every entry, category by category, each in manifest order; its 1-based position is the
        factory preset number. */
    std::vector<const Entry*> allEntries() const;

    /** Reads a manifest root element into this (empty) catalogue. */
    void parseManifest (const juce::XmlElement& root);

    std::vector<Category> categories;
};

/** One "category" element. */
Category parseCategory (const juce::XmlElement& element);

/** One "preset" element. */
Entry parseEntry (const juce::XmlElement& element);

/** The "pair" children of one "signature" element, into the entry. */
void parseSignature (const juce::XmlElement& element, Entry& entry);

/** True when the preset file's resource (dots replaced by "_") is embedded with a size above 0. */
bool hasEmbeddedResource (const juce::String& fileName);
} // namespace zelvane::presets
