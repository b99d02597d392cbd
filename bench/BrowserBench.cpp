// Message-thread cost of the preset browser: refilling the list on one edit of the search text
// (substring tests over the catalogue, then the sort) and painting the whole page once.

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/views/BrowseViewImpl.h"

#include <benchmark/benchmark.h>

namespace
{
using zelvane::ui::views::BrowseView;

/** A browser page over the factory catalogue, with a settings file of its own. */
struct BrowserPage
{
    BrowserPage()
    {
        settings = std::make_unique<zelvane::ui::SettingsStore> (
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zelvane-bench.settings"));
        view = std::make_unique<BrowseView> (processor, catalogue, *settings);
        view->setBounds (0, 0, 1284, 900);
    }

    BrowseView::Impl& impl() { return *dynamic_cast<BrowseView::Impl*> (view->getChildComponent (0)); }

    juce::ScopedJuceInitialiser_GUI framework;
    ZelvaneAudioProcessor processor;
    zelvane::presets::Catalogue catalogue = zelvane::presets::Catalogue::loadEmbeddedManifest();
    std::unique_ptr<zelvane::ui::SettingsStore> settings;
    std::unique_ptr<BrowseView> view;
};

void browserSearchEdit (benchmark::State& state)
{
    BrowserPage page;
    auto& list = *page.impl().list;
    const juce::String queries[] { "r", "re", "ree", "rees", "reese", "" };
    std::size_t next = 0;

    for (auto _ : state)
    {
        list.onSearchChanged (queries[next]);
        next = (next + 1) % std::size (queries);
        benchmark::DoNotOptimize (list.items.data());
    }
}
BENCHMARK (browserSearchEdit)->Iterations (600);   // fixed, so instruction counts repeat

void browserPaintPage (benchmark::State& state)
{
    BrowserPage page;
    juce::Image image (juce::Image::ARGB, 1284, 900, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        page.view->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (600, 120));
    }
}
BENCHMARK (browserPaintPage)->Unit (benchmark::kMicrosecond)->Iterations (60);
} // namespace
