#pragma once

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/views/BrowseViewImpl.h"

#include <memory>
#include <vector>

namespace zelvane::test
{
/** A settings file of the tests' own home folder named after the running test, deleted so that
    each test starts without one. */
juce::File freshBrowserSettingsFile();

/** The settings store over a file, as the editor opens it. */
std::unique_ptr<ui::SettingsStore> openBrowserSettings (const juce::File& file);

/** The browser page at the editor's size over a catalogue, with its callbacks recorded in
    events ("loaded <file name>", "close"). Message thread. */
struct BrowserFixture
{
    explicit BrowserFixture (presets::Catalogue catalogue = presets::Catalogue::loadEmbeddedManifest(),
                             juce::File settingsFile = freshBrowserSettingsFile());
    ~BrowserFixture();

    ui::views::BrowseView::Impl& impl();
    ui::views::PresetList& list() { return *impl().list; }
    ui::views::DetailPanel& detail() { return *impl().detail; }

    /** The display names of the listed entries, in list order. */
    std::vector<juce::String> names();

    /** Types a whole search text into the box and waits until the page has taken it. */
    void search (const juce::String& text);

    /** A key straight to the page's keyPressed; returns whether it was used. */
    bool key (int keyCode);

    /** A point on a row's AUDITION button, or on the row away from it, in list coordinates. */
    juce::Point<float> auditionSpot (int row);
    juce::Point<float> rowSpot (int row);

    ZelvaneAudioProcessor processor;
    presets::Catalogue catalogue;
    juce::File settingsFile;
    std::unique_ptr<ui::SettingsStore> settings;
    ui::LookAndFeel lookAndFeel;
    std::unique_ptr<ui::views::BrowseView> view;
    std::vector<juce::String> events;
};
} // namespace zelvane::test
