#pragma once

#include "presets/Catalogue.h"
#include "ui/views/BrowserButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace zelvane::ui::views
{
/** The browser's middle column: the search box, the sort button and the rows of the current
    category, each with an AUDITION button. Rows are 96 px tall, scrolled only by the keyboard
    selection (no scroll bar, no wheel). Message thread only. */
class PresetList : public juce::Component
{
public:
    /** Height of one row in pixels; row i's content top is i * rowHeight. */
    static constexpr int rowHeight = 96;

    PresetList();

    /** The row under a point in the list's coordinates, or -1. */
    int rowAt (int x, int y) const;

    /** True when the point lies on that row's AUDITION button. */
    bool isOnAuditionButton (int row, int x, int y) const;

    /** Top of a row as drawn, in pixels, after scrolling. */
    int rowTop (int row) const noexcept;

    /** Height of the band in which rows are shown, in pixels (the list height less 128). */
    int visibleHeight() const noexcept;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void (int)> onSelect;     ///< a row other than the selected one was clicked
    std::function<void (int)> onActivate;   ///< a row was double-clicked away from its AUDITION button
    std::function<void (int)> onAudition;   ///< a row's AUDITION button was clicked (marking or unmarking)
    std::vector<const presets::Entry*> items;
    int selected = -1;
    int auditioning = -1;        ///< the row whose AUDITION button is marked
    int hoveredAudition = -1;
    int hovered = -1;
    int scrollOffset = 0;        ///< pixels scrolled down, never below 0
    std::function<void (juce::String)> onSearchChanged;   ///< the search box's whole text, on every edit
    std::function<void()> onSortToggle;
    std::unique_ptr<juce::TextEditor> searchBox;
    std::unique_ptr<HairBorderButton> sortButton;

private:
    void paintRow (juce::Graphics& g, int row, int y);
};
} // namespace zelvane::ui::views
