/*
 * Draws a column of categories with their entry counts and reports clicks on them.
 * buildCategoryRows turns a catalogue into the list of rows, while rowAt and paintRow use the same
 * geometry constants, so a row is hit exactly where it is drawn. Hover and selection are row
 * indices kept in the component: mouse events change them and request a repaint, and painting
 * reads them back.
 */
#include "ui/views/Sidebar.h"

#include "ui/Palette.h"
#include "ui/TextStyle.h"
#include "ui/views/BrowserText.h"

namespace zelvane::ui::views
{
namespace
{
// Geometry in pixels, in the sidebar's own coordinates.
constexpr int rowLeft = 24;
constexpr int rowWidth = 156;
constexpr int firstRowTop = 84;
constexpr int rowHeight = 44;
constexpr int ruleY = 68;
const juce::Rectangle<int> captionArea { 24, 35, 156, 22 };
constexpr int selectionBarWidth = 4;
constexpr int labelLeft = 36;
// The longest category name ("BASS · RESONANT") needs 115 px in the label style; the count is
// right-aligned 12 px inside the row's right edge.
constexpr int labelWidth = 116;
constexpr int countLeft = 136;
constexpr int countWidth = 32;
} // namespace

std::vector<CategoryRow> buildCategoryRows (const presets::Catalogue& catalogue)
{
    std::vector<CategoryRow> rows;
    rows.reserve (catalogue.categories.size() + 1);

    auto all = catalogue.allEntries();
    // Read before the list is moved into the row, because a moved-from vector has no dependable
    // size.
    const auto total = (int) all.size();
    rows.push_back ({ "__all__", "ALL", total, std::move (all) });

    for (const auto& category : catalogue.categories)
    {
        CategoryRow row { category.id, category.name, (int) category.entries.size(), {} };

        // Iterates by reference so that the stored address is that of the catalogue's own entry; a
        // copy would leave the pointer dangling after each pass.
        for (const auto& entry : category.entries)
            row.entries.push_back (&entry);

        rows.push_back (std::move (row));
    }

    return rows;
}

int Sidebar::rowAt (int x, int y) const
{
    // The y test is needed because integer division truncates towards zero: y = 60 would give -24
    // / 44 = 0 and hit the first row. From there on, y = 127 is row 0 and y = 128 is row 1.
    if (x < rowLeft || x >= rowLeft + rowWidth || y < firstRowTop)
        return -1;

    const auto row = (y - firstRowTop) / rowHeight;
    return row < (int) rows.size() ? row : -1;
}

void Sidebar::mouseMove (const juce::MouseEvent& event)
{
    const auto row = rowAt (event.x, event.y);

    if (row != hovered)
    {
        hovered = row;
        repaint();
    }
}

void Sidebar::mouseExit (const juce::MouseEvent&)
{
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

void Sidebar::mouseDown (const juce::MouseEvent& event)
{
    const auto row = rowAt (event.x, event.y);

    if (row < 0 || row == selected)
        return;

    // The selection is updated before the callback runs, so a handler that reads it already sees
    // the new row.
    selected = row;
    repaint();

    if (onCategorySelected)
        onCategorySelected (row);
}

juce::MouseCursor Sidebar::getMouseCursor()
{
    // This override receives no event, so the position is queried from the component.
    const auto position = getMouseXYRelative();
    return rowAt (position.x, position.y) >= 0 ? juce::MouseCursor::PointingHandCursor
                                               : juce::MouseCursor::NormalCursor;
}

void Sidebar::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
    drawCaption (g, captionArea, "CATEGORY", palette::textDim);
    g.setColour (palette::line);
    g.fillRect (0, ruleY, getWidth(), 1);

    for (int row = 0; row < (int) rows.size(); ++row)
        paintRow (g, row);
}

void Sidebar::paintRow (juce::Graphics& g, int row)
{
    const auto y = firstRowTop + rowHeight * row;
    const juce::Rectangle<int> area { rowLeft, y, rowWidth, rowHeight };
    const auto isSelected = row == selected;
    auto textColour = palette::text;

    // Selection is tested before hover, so pointing at the selected row does not change its look.
    if (isSelected)
    {
        g.setColour (palette::panel);
        g.fillRect (area);
        g.setColour (palette::accentInk);
        g.fillRect (area.withWidth (selectionBarWidth));
        textColour = palette::textBright;
    }
    else if (row == hovered)
    {
        g.setColour (palette::hoverTint);
        g.fillRect (area);
        textColour = palette::textBright;
    }

    const auto& categoryRow = rows[(size_t) row];
    drawInStyle (g, categoryRow.label, { labelLeft, y, labelWidth, rowHeight }, TextStyle::label, textColour);
    drawInStyle (g, juce::String (categoryRow.count), { countLeft, y, countWidth, rowHeight }, TextStyle::value,
                 isSelected ? palette::text : palette::textDim, juce::Justification::centredRight);
}
} // namespace zelvane::ui::views
