/*
 * Sets up a browser page for one test and gives the test ways to drive and inspect it. The
 * constructor opens the settings store, builds the view over it and routes the view's callbacks
 * into events, in the order they fire. The helpers then reach through the view to its inner page
 * and list.
 */
#include "support/BrowserFixture.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace zelvane::test
{
juce::File freshBrowserSettingsFile()
{
    // GoogleTest returns null here outside a running test, so this must be called from within one.
    // A test Browser.Opens gets the file Browser_Opens.settings.
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                    .getChildFile ("browser-settings")
                    .getChildFile (juce::String (info->test_suite_name()) + "_" + info->name() + ".settings");
    file.deleteFile();
    return file;
}

std::unique_ptr<ui::SettingsStore> openBrowserSettings (const juce::File& file)
{
    return std::make_unique<ui::SettingsStore> (file);
}

BrowserFixture::BrowserFixture (presets::Catalogue cat, juce::File file)
    : catalogue (std::move (cat)), settingsFile (file), settings (openBrowserSettings (file))
{
    view = std::make_unique<ui::views::BrowseView> (processor, catalogue, *settings);
    view->setLookAndFeel (&lookAndFeel);
    view->setBounds (0, 0, 1284, 900);
    // The callbacks capture this, so they write to this very fixture and must not be called once
    // it is gone.
    view->onPresetLoaded = [this] (juce::String xml) { events.push_back ("loaded " + xml); };
    view->onClose = [this] { events.push_back ("close"); };
}

BrowserFixture::~BrowserFixture()
{
    // The look-and-feel belongs to the fixture, so the view lets go of it before the members are
    // destroyed.
    view->setLookAndFeel (nullptr);
}

ui::views::BrowseView::Impl& BrowserFixture::impl()
{
    // Relies on the inner page being the view's first child; the cast result is dereferenced
    // without a check.
    return *dynamic_cast<ui::views::BrowseView::Impl*> (view->getChildComponent (0));
}

std::vector<juce::String> BrowserFixture::names()
{
    std::vector<juce::String> result;
    for (const auto* entry : list().items)
        result.push_back (entry->displayName);
    return result;
}

void BrowserFixture::search (const juce::String& text)
{
    list().searchBox->setText (text, true);
    // Pumps messages until the page's own searchText matches, so that a test does not read the
    // list before the new text has arrived.
    pumpMessagesUntil ([&] { return impl().searchText == text; });
}

bool BrowserFixture::key (int keyCode)
{
    return view->keyPressed (juce::KeyPress (keyCode));
}

juce::Point<float> BrowserFixture::auditionSpot (int row)
{
    return { 500.0f, (float) list().rowTop (row) + 40.0f };
}

juce::Point<float> BrowserFixture::rowSpot (int row)
{
    // Same height as auditionSpot, 40 below the row's top, but at x 200 instead of 500: a row
    // starting at 100 gives (200, 140).
    return { 200.0f, (float) list().rowTop (row) + 40.0f };
}
} // namespace zelvane::test
