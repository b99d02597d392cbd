#pragma once

#include "presets/Catalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace zelvane::ui::views
{
/** One row of the browser's category column. */
struct CategoryRow
{
    juce::String id;                              ///< "__all__" for the row of every entry, else the category id
    juce::String label;                           ///< shown name
    int count = 0;                                ///< number of entries
    std::vector<const presets::Entry*> entries;   ///< in list order
};

/** "ALL" (every entry, catalogue order) followed by one row per category in manifest order.
    The rows point into the catalogue, which must outlive them. */
std::vector<CategoryRow> buildCategoryRows (const presets::Catalogue& catalogue);

/** The browser's category column. Message thread only. */
class Sidebar : public juce::Component
{
public:
    /** The row under a point in the sidebar's coordinates, or -1. */
    int rowAt (int x, int y) const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;

    std::function<void (int)> onCategorySelected;   ///< a row other than the selected one was clicked
    std::vector<CategoryRow> rows;
    int selected = 0;
    int hovered = -1;

private:
    void paintRow (juce::Graphics& g, int row);
};
} // namespace zelvane::ui::views
