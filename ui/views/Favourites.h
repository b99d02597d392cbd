#pragma once

#include "presets/Catalogue.h"
#include "ui/SettingsStore.h"

#include <juce_data_structures/juce_data_structures.h>

namespace zelvane::ui::views
{
/** The settings key of an entry's favourite mark: "fav_" followed by its preset file name. */
juce::String favouriteKey (const presets::Entry& entry);

/** Message thread: the stored favourite mark of an entry (the framework's boolean read: the
    stored text's integer value is not zero); an absent key is not a favourite. */
bool isFavourite (const juce::PropertySet& settings, const presets::Entry& entry);

/** Message thread: flips an entry's favourite mark in the store ("1" or "0") and saves the file
    at once; returns the mark now stored. The settings file has other writers (the editor, the
    standalone frame, another copy of the program): the store reads the file again first, so the
    flip starts from the mark as last saved by anyone, and its merged save writes only what
    changed here. */
bool flipFavourite (SettingsStore& settings, const presets::Entry& entry);
} // namespace zelvane::ui::views
