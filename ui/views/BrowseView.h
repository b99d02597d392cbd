#pragma once

#include "presets/Catalogue.h"
#include "ui/SettingsStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ZelvaneAudioProcessor;

namespace zelvane::ui::views
{
/** The preset browser page: categories on the left, the searchable, sortable list in the middle,
    the shown preset's details with LOAD and the favourite star on the right. Auditioning applies
    a preset and leaves the page open; loading applies it, reports it and asks to close.
    Message thread only. */
class BrowseView : public juce::Component
{
public:
    class Impl;

    /** The processor, the catalogue and the settings store (where favourites are kept) belong to
        the owner and must outlive the page. */
    BrowseView (ZelvaneAudioProcessor& processor, const presets::Catalogue& catalogue, SettingsStore& settings);
    ~BrowseView() override;

    /** Asks the owner to close the page: after a load, and on Escape. */
    std::function<void()> onClose;

    /** Reports a loaded preset by its entry's file name, just before onClose. Called only when
        the preset was applied. */
    std::function<void (juce::String)> onPresetLoaded;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseView)
};
} // namespace zelvane::ui::views
