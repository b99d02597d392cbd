#pragma once

#include "presets/Catalogue.h"
#include "ui/views/BrowserButtons.h"
#include "ui/views/PreviewPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zelvane::ui::views
{
/** Message thread: the preview image file of a preset, looked for as "presets/previews/<name>"
    under the working directory and up to five of its parents, then under the program module's
    file and up to seven of its parents. An empty name, or no such regular file, finds nothing. */
juce::File findPreviewFile (const juce::String& imageFileName);

/** The browser's right column: the shown preset's category, name, description, preview and
    signature, with LOAD and the favourite star. Message thread only. */
class DetailPanel : public juce::Component
{
public:
    DetailPanel();

    /** Shows an entry (null for none) under the given category name; the preview image is
        searched for on every call, and read again only when its file changed since it was
        last read (see PreviewPictures). */
    void setPreset (const presets::Entry* entry, const juce::String& category);

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onLoad;
    std::function<void()> onFavouriteToggle;
    const presets::Entry* shown = nullptr;
    juce::String categoryName;
    juce::Image previewImage;                    ///< null when none was found or it did not decode
    std::unique_ptr<AccentButton> loadButton;
    std::unique_ptr<StarButton> starButton;

private:
    PreviewPictures previewPictures;

    void paintPreviewBox (juce::Graphics& g);
    void paintSignatureGrid (juce::Graphics& g);
};
} // namespace zelvane::ui::views
