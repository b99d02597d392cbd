/*
 * Carries out saving, loading, renaming and stepping of presets between the processor, the
 * catalogue and the user's files. Loads and saves follow one order: do the work that can fail,
 * then record name and source in the processor, then call presetChanged. The source string, a
 * prefix followed by a path or resource name, ties the current sound to its origin and is compared
 * or taken apart later. Only the factory number is kept here, so stepping goes on from it even
 * after a user preset was loaded.
 */
#include "presets/PresetActions.h"

#include "processor/OutsideXml.h"
#include "processor/ZelvaneAudioProcessor.h"

#include <BinaryData.h>

namespace zelvane::presets
{
namespace
{
const char* const untitledName = "untitled";

std::unique_ptr<juce::XmlElement> readEmbeddedPreset (const juce::String& xmlFileName)
{
    int size = 0;
    const auto resourceName = xmlFileName.replaceCharacter ('.', '_');
    // A missing resource and one that does not parse both end as null, which loadFactoryPresetAt
    // turns into one failure message.
    const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);

    if (data == nullptr || size <= 0)
        return {};

    return parseOutsideXml (data, (std::size_t) size);
}
} // namespace

PresetActions::PresetActions (ZelvaneAudioProcessor& processorToUse, const Catalogue& catalogueToUse,
                              const UserPresetFiles& filesToUse, FactoryPresetReader factoryReader)
    : processor (processorToUse),
      catalogue (catalogueToUse),
      files (filesToUse),
      readFactoryPreset (factoryReader ? std::move (factoryReader) : FactoryPresetReader (readEmbeddedPreset))
{
}

//==============================================================================
juce::Result PresetActions::saveCurrentPreset()
{
    return writeUserPreset (proposedSaveName());
}

juce::String PresetActions::proposedSaveName() const
{
    const auto name = processor.getPresetName();
    return name.isEmpty() ? juce::String (untitledName) : name;
}

bool PresetActions::saveWouldReplaceAnotherPreset (const juce::String& name) const
{
    const auto target = files.fileForPreset (name.trim());
    // The comparison is by file, not by name: "a/b" and "a_b" both lead to "a_b.xml". Saving again
    // to the file the sound came from needs no question, while a factory source never equals a
    // user one.
    return target.exists() && processor.getPresetSource() != userSourcePrefix + target.getFullPathName();
}

juce::Result PresetActions::saveCurrentPresetAs (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return juce::Result::ok();

    return writeUserPreset (trimmed);
}

juce::Result PresetActions::writeUserPreset (const juce::String& name)
{
    // Nothing in the processor changes until the file is written, so each early return leaves the
    // current preset as it was.
    if (auto created = files.createFolder(); created.failed())
        return created;

    const auto state = processor.getStateXml();

    if (state == nullptr)
        return juce::Result::fail ("The sound could not be read from the instrument.");

    const auto target = files.fileForPreset (name);

    if (auto written = UserPresetFiles::writePresetFile (target, *state, name); written.failed())
        return written;

    // The name is recorded as typed while the source holds the path of the sanitised file name, so
    // the two may differ.
    processor.setPresetInfo (name, userSourcePrefix + target.getFullPathName());
    presetChanged();
    return juce::Result::ok();
}

juce::Result PresetActions::loadPresetFile (const juce::File& file)
{
    // The filter lets the reader refuse a file that names no parameter this processor has.
    auto content = UserPresetFiles::readPresetFile (file, [this] (const juce::String& parameterId)
                                                    { return processor.indexOfParameter (parameterId) >= 0; });

    // Must come before the state is used: a refused file carries a null state.
    if (content.result.failed())
        return content.result;

    if (! processor.applyStateXml (*content.state))
        return juce::Result::fail ("\"" + nameForMessage (file.getFileName()) + "\" was not loaded: it is not a preset.");

    processor.setPresetInfo (content.name, userSourcePrefix + file.getFullPathName());
    presetChanged();
    return juce::Result::ok();
}

void PresetActions::renamePreset (const juce::String& name)
{
    // The source still names the old file. After "a" is renamed to "b", a save writes "b.xml",
    // leaves "a.xml" in place, and counts as replacing another preset if "b.xml" exists.
    processor.setPresetName (name);
    presetChanged();
}

//==============================================================================
juce::Result PresetActions::loadFactoryPresetAt (int number)
{
    const auto total = totalCount();

    // Returns before the clamp, whose range from 1 to 0 would be invalid for an empty catalogue.
    if (total == 0)
        return juce::Result::ok();

    // With 40 presets, 0 becomes 1 and 41 becomes 40, so stepping past either end loads the end
    // preset again.
    const auto clamped = juce::jlimit (1, total, number);
    const auto* entry = entryAt (clamped);
    jassert (entry != nullptr);

    if (! entry->available)
    {
        // Nothing to apply: the entry becomes the current number with no preset of its own.
        factoryIndex = clamped;
        // With the name empty, getDisplayName falls back to this entry's name; the sound itself
        // stays as it was.
        processor.setPresetInfo ({}, {});
        presetChanged();
        return juce::Result::ok();
    }

    const auto preset = readFactoryPreset (entry->xml);

    // The null test comes first so that the document is applied only when there is one; on failure
    // the factory number stays too.
    if (preset == nullptr || ! processor.applyStateXml (*preset))
        return juce::Result::fail ("The factory preset \"" + nameForMessage (entry->displayName) + "\" could not be loaded.");

    factoryIndex = clamped;
    processor.setPresetInfo (entry->displayName, factorySourcePrefix + entry->xml);
    presetChanged();
    return juce::Result::ok();
}

void PresetActions::browserLoadedPreset (const juce::String& xmlFileName)
{
    selectFactoryIndexByXml (xmlFileName);

    juce::String name;

    // Takes the first match, as selectFactoryIndexByXml does, so number and name agree even if a
    // file name occurs twice. An unknown file name leaves the number alone and records an empty
    // name.
    for (const auto* entry : catalogue.allEntries())
    {
        if (entry->xml == xmlFileName)
        {
            name = entry->displayName;
            break;
        }
    }

    processor.setPresetInfo (name, factorySourcePrefix + xmlFileName);
    presetChanged();
}

void PresetActions::selectFactoryIndexByXml (const juce::String& xmlFileName)
{
    const auto entries = catalogue.allEntries();

    for (size_t index = 0; index < entries.size(); ++index)
    {
        if (entries[index]->xml == xmlFileName)
        {
            factoryIndex = (int) index + 1;
            return;
        }
    }
}

void PresetActions::selectFactoryIndexFromSource()
{
    const auto source = processor.getPresetSource();

    // "factory:murk_line.xml" loses its 8-character prefix and is searched as "murk_line.xml"; a
    // user source leaves the number unchanged.
    if (source.startsWith (factorySourcePrefix))
        selectFactoryIndexByXml (source.substring ((int) juce::String (factorySourcePrefix).length()));
}

//==============================================================================
int PresetActions::getDisplayTotal() const
{
    return juce::jmax (1, totalCount());
}

juce::String PresetActions::getDisplayName() const
{
    auto name = processor.getPresetName();

    if (name.isEmpty())
        if (const auto* entry = entryAt (factoryIndex))
            name = entry->displayName;

    // The mark is added after the fallback, so an edited unnamed sound shows the factory entry's
    // name with " *"; with no name at all no lone star appears.
    if (processor.isPresetDirty() && name.isNotEmpty())
        name << " *";

    return name;
}

const Entry* PresetActions::entryAt (int number) const
{
    const auto entries = catalogue.allEntries();
    // The vector is a local copy of pointers, but the entry it names belongs to the catalogue and
    // outlives this call.
    return number >= 1 && number <= (int) entries.size() ? entries[(size_t) number - 1] : nullptr;
}

int PresetActions::totalCount() const
{
    return catalogue.totalCount();
}

void PresetActions::presetChanged()
{
    if (onPresetChanged)
        onPresetChanged();
}
} // namespace zelvane::presets
