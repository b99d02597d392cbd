#include "ui/SettingsStore.h"

#include "files/UserFileWriter.h"
#include "presets/UserPresetFiles.h"

#include <cmath>

namespace zelvane::ui
{
float snapDisplayScale (float scale) noexcept
{
    auto best = displayScales.front();
    auto bestDistance = std::abs (scale - best);

    // Only a strictly nearer entry wins, so a tie keeps the lower scale; NaN never compares less.
    for (const auto candidate : displayScales)
    {
        const auto distance = std::abs (scale - candidate);

        if (distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
        }
    }

    return best;
}

//==============================================================================
SettingsStore::SettingsStore() : SettingsStore (getDefaultFile()) {}

SettingsStore::SettingsStore (const juce::File& settingsFile)
    : juce::PropertiesFile (settingsFile, getOptions()),
      lastSynced (getAllProperties())
{
}

SettingsStore::~SettingsStore()
{
    save();

    // The framework's destructor saves whatever it still thinks pending, unmerged: after the
    // merged save above there is nothing it may write.
    setNeedsToBeSaved (false);
}

juce::File SettingsStore::getDefaultFile()
{
    const auto options = getOptions();
    return presets::getProductDataFolder().getChildFile (options.applicationName + "." + options.filenameSuffix);
}

juce::PropertiesFile::Options SettingsStore::getOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Zelvane";
    options.filenameSuffix = "settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = -1; // saves are scheduled by propertyChanged
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

void SettingsStore::propertyChanged()
{
    juce::PropertiesFile::propertyChanged();
    deferredSave.startTimer (saveDelayMs);
}

bool SettingsStore::hasLocalChanges()
{
    const auto& values = getAllProperties();

    if (values.size() != lastSynced.size())
        return true;

    const auto& keys = values.getAllKeys();

    for (int index = 0; index < keys.size(); ++index)
        if (! lastSynced.containsKey (keys[index]) || lastSynced[keys[index]] != values.getAllValues()[index])
            return true;

    return false;
}

std::optional<juce::StringPairArray> SettingsStore::readFile() const
{
    auto readOnly = getOptions();
    readOnly.doNotSave = true;
    juce::PropertiesFile reader (getFile(), readOnly);

    if (! reader.isValidFile())
        return std::nullopt;

    return reader.getAllProperties();
}

juce::StringPairArray SettingsStore::withLocalChangesOver (juce::StringPairArray fileKeys)
{
    const auto& values = getAllProperties();
    const auto& keys = values.getAllKeys();

    for (int index = 0; index < keys.size(); ++index)
    {
        const auto& key = keys[index];
        const auto& value = values.getAllValues()[index];

        if (! lastSynced.containsKey (key) || lastSynced[key] != value)
            fileKeys.set (key, value);
    }

    for (const auto& key : lastSynced.getAllKeys())
        if (! values.containsKey (key))
            fileKeys.remove (juce::StringRef (key));

    return fileKeys;
}

bool SettingsStore::save()
{
    const juce::ScopedLock scopedLock (getLock());
    deferredSave.stopTimer();

    if (! hasLocalChanges())
    {
        setNeedsToBeSaved (false);
        return true;
    }

    // What is on disk now, another process's keys included. A file that cannot be read tells
    // nothing of what others stored: what was last read stays, and the file is replaced whole.
    getAllProperties() = withLocalChangesOver (readFile().value_or (lastSynced));

    // A failed write keeps the changes pending and leaves the file as it was.
    if (! writeFile())
        return false;

    setNeedsToBeSaved (false);
    lastSynced = getAllProperties();
    return true;
}

bool SettingsStore::writeFile()
{
    const auto& target = getFile();

    if (target == juce::File() || ! target.getParentDirectory().createDirectory())
        return false;

    // The framework's own XML form of a properties file, which its reader and the standalone
    // holder take: a "VALUE" per key, its value as an attribute or, when it is XML, as a child.
    juce::XmlElement document ("PROPERTIES");
    const auto& values = getAllProperties();

    for (int index = 0; index < values.size(); ++index)
    {
        auto* entry = document.createNewChildElement ("VALUE");
        entry->setAttribute ("name", values.getAllKeys()[index]);

        if (auto element = juce::parseXML (values.getAllValues()[index]))
            entry->addChildElement (element.release());
        else
            entry->setAttribute ("val", values.getAllValues()[index]);
    }

    juce::MemoryOutputStream text;
    document.writeTo (text, {});
    return files::writeUserFile (target, text.getData(), text.getDataSize()).wasOk();
}

bool SettingsStore::reload()
{
    const juce::ScopedLock scopedLock (getLock());

    // A file that exists but cannot be read tells nothing of what others stored: keep what is here.
    auto fileKeys = readFile();

    if (! fileKeys.has_value())
        return false;

    getAllProperties() = withLocalChangesOver (*fileKeys);
    lastSynced = *fileKeys;
    setNeedsToBeSaved (hasLocalChanges());
    return true;
}

//==============================================================================
float SettingsStore::getDisplayScale() const
{
    // Text that is not a plain number (damaged by hand, or "nan") keeps the default.
    const auto text = getValue (displayScaleKey).trim();
    const auto scale = text.getDoubleValue();

    if (text.isEmpty() || ! text.containsOnly ("0123456789.+-eE") || ! std::isfinite (scale))
        return 1.0f;

    return snapDisplayScale ((float) scale);
}

void SettingsStore::setDisplayScale (float scale)
{
    setValue (displayScaleKey, (double) snapDisplayScale (scale));

    if (hasLocalChanges())
        save();
}

bool SettingsStore::getShowTooltips() const
{
    return getBoolValue (showTooltipsKey, true);
}

void SettingsStore::setShowTooltips (bool show)
{
    setValue (showTooltipsKey, show);

    if (hasLocalChanges())
        save();
}
} // namespace zelvane::ui
