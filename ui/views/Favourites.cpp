#include "ui/views/Favourites.h"

namespace zelvane::ui::views
{
juce::String favouriteKey (const presets::Entry& entry)
{
    return "fav_" + entry.xml;
}

bool isFavourite (const juce::PropertySet& settings, const presets::Entry& entry)
{
    return settings.getBoolValue (favouriteKey (entry), false);
}

bool flipFavourite (juce::PropertiesFile& settings, const presets::Entry& entry)
{
    // Read, merge, write. A reload adds and updates the keys found in the file and keeps those
    // only held here. It is skipped while this object holds unsaved changes of its owner, which
    // a reload would overwrite; the save below then writes them together with ours.
    if (! settings.needsToBeSaved())
        settings.reload();

    const auto favourite = ! isFavourite (settings, entry);
    settings.setValue (favouriteKey (entry), favourite);
    settings.saveIfNeeded();
    return favourite;
}
} // namespace zelvane::ui::views
