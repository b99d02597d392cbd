#pragma once

#include "ui/views/BrowseView.h"
#include "ui/views/DetailPanel.h"
#include "ui/views/PresetList.h"
#include "ui/views/Sidebar.h"

namespace zelvane::ui::views
{
/** The body of the browser page: holds the three columns and the browsing state, and does the
    work behind their callbacks. Message thread only. */
class BrowseView::Impl : public juce::Component
{
public:
    Impl (BrowseView& owner, ZelvaneAudioProcessor& processor, const presets::Catalogue& catalogue,
          SettingsStore& settings);

    /** Refills the list from the selected category, the search text and the sort order; selects
        the first row, clears the audition mark and scrolls to the top. */
    void refreshList();

    /** Moves the selection by delta rows (clamped to the list) and scrolls it into view. */
    void moveSelection (int delta);

    /** Shows the list's selected entry in the detail panel, with its category and favourite mark. */
    void showSelectedPreset();

    /** Applies an entry's preset to the processor; returns whether it was applied. */
    bool applyPreset (const presets::Entry& entry);

    /** Applies the preset of an available row, then reports it and asks to close. A preset that
        is not applied reports nothing and the page stays. */
    void loadPresetAt (int row);

    /** Applies the preset of an available row and marks the sound as edited. */
    void auditionAt (int row);

    /** Flips the shown entry's favourite mark in the settings store. */
    void toggleFavourite();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Also hears every press on the three columns and their buttons: any press but one in the
        search box gives the keyboard focus to the page, so its keys work after a mouse choice. */
    void mouseDown (const juce::MouseEvent& event) override;

    BrowseView& owner;
    ZelvaneAudioProcessor& processor;
    const presets::Catalogue& catalogue;
    std::unique_ptr<Sidebar> sidebar;
    std::unique_ptr<PresetList> list;
    std::unique_ptr<DetailPanel> detail;
    juce::String searchText;
    bool sortAZ = true;
    const presets::Entry* shown = nullptr;
    SettingsStore& settings;

private:
    juce::String categoryNameOf (const presets::Entry& entry) const;
    const presets::Entry* availableEntryAt (int row) const;
};
} // namespace zelvane::ui::views
