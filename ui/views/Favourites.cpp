/*
 * Stores favourite marks under the preset's file name, so entries naming the same file share one
 * mark.
 */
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

bool flipFavourite (SettingsStore& settings, const presets::Entry& entry)
{
    settings.reload();
    // An absent mark reads as false, so the first flip stores true.
    const auto favourite = ! isFavourite (settings, entry);
    settings.setValue (favouriteKey (entry), favourite);
    settings.save();
    return favourite;
}
} // namespace zelvane::ui::views
