#include "ui/views/PresetList.h"

#include "ui/Palette.h"
#include "ui/TextSetup.h"
#include "ui/TextStyle.h"
#include "ui/views/BrowserText.h"

namespace zelvane::ui::views
{
namespace
{
// Geometry in pixels, in the list's own coordinates. A row's content top is row * rowHeight;
// it is drawn firstRowY lower, less the scroll offset.
constexpr int firstRowY = 84;
constexpr int bottomMargin = 44;
constexpr int rowLeft = 24;
constexpr int rowWidth = 612;
constexpr int ruleY = 68;
constexpr int emptyMessageTop = 112;

constexpr int auditionLeft = 482;
constexpr int auditionTop = 26;     // below the row's top
constexpr int auditionWidth = 96;
constexpr int auditionHeight = 44;

const juce::Rectangle<int> searchBoxBounds { 24, 24, 508, 44 };
const juce::Rectangle<int> sortButtonBounds { 540, 24, 96, 44 };

constexpr int textLeft = 92;
constexpr int textWidth = 302;
constexpr int badgeLeft = 378;
constexpr int flagshipTextWidth = badgeLeft - 8 - textLeft;

constexpr float cornerRadius = 2.0f;
/** The search box. Escape, Up and Down are the page's (close, move the selection), so a user
    who typed a search goes on with the keys alone. Ctrl with a key other than a letter is no
    typing either (the box's own commands, copy, paste, undo and select all, are letters): it
    goes up to the page and the editor, whose display scale keys then work while a search is
    being typed. */
class SearchBox final : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    bool keyPressed (const juce::KeyPress& key) override
    {
        const auto mods = key.getModifiers();
        const auto character = key.getTextCharacter();

        if (mods.isCtrlDown() && ! mods.isAltDown() && character >= ' ' && ! juce::CharacterFunctions::isLetter (character))
            return false;

        if (! mods.isAnyModifierKeyDown()
            && (key.isKeyCode (juce::KeyPress::escapeKey) || key.isKeyCode (juce::KeyPress::upKey)
                || key.isKeyCode (juce::KeyPress::downKey)))
            return false;

        return juce::TextEditor::keyPressed (key);
    }
};
} // namespace

PresetList::PresetList()
{
    searchBox = std::make_unique<SearchBox> ("search");
    searchBox->setTitle ("Search presets");
    searchBox->setMultiLine (false);
    styleTextEditor (*searchBox, fontForStyle (TextStyle::body), palette::panel, palette::line, palette::accent,
                     palette::textBright, palette::accent.withAlpha ((juce::uint8) 0x4C));
    searchBox->setTextToShowWhenEmpty (juce::String::fromUTF8 ("search presets\xe2\x80\xa6"), palette::textDim);
    searchBox->setIndents (12, 8);
    searchBox->setJustification (juce::Justification::centredLeft);
    searchBox->onTextChange = [this]
    {
        if (onSearchChanged)
            onSearchChanged (searchBox->getText());
    };
    // The box keeps the keys it handles itself, Return among them: type a search, press Return,
    // and the selected match loads as with Return on the page.
    searchBox->onReturnKey = [this]
    {
        if (selected >= 0 && onActivate)
            onActivate (selected);
    };

    sortButton = std::make_unique<HairBorderButton> (juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z"));
    sortButton->onClick = [this]
    {
        if (onSortToggle)
            onSortToggle();
    };

    addAndMakeVisible (*searchBox);
    addAndMakeVisible (*sortButton);
}

void PresetList::resized()
{
    searchBox->setBounds (searchBoxBounds);
    sortButton->setBounds (sortButtonBounds);
}

int PresetList::rowTop (int row) const noexcept
{
    return row * rowHeight - scrollOffset + firstRowY;
}

int PresetList::visibleHeight() const noexcept
{
    return getHeight() - firstRowY - bottomMargin;
}

int PresetList::rowAt (int x, int y) const
{
    if (x < rowLeft || x >= rowLeft + rowWidth)
        return -1;

    const auto content = y - firstRowY + scrollOffset;

    if (content < 0)
        return -1;

    const auto row = content / rowHeight;
    return row < (int) items.size() ? row : -1;
}

bool PresetList::isOnAuditionButton (int row, int x, int y) const
{
    const auto top = rowTop (row) + auditionTop;
    return x >= auditionLeft && x < auditionLeft + auditionWidth && y >= top && y < top + auditionHeight;
}

void PresetList::mouseMove (const juce::MouseEvent& event)
{
    const auto row = rowAt (event.x, event.y);
    const auto audition = row >= 0 && isOnAuditionButton (row, event.x, event.y) ? row : -1;

    if (row != hovered || audition != hoveredAudition)
    {
        hovered = row;
        hoveredAudition = audition;
        repaint();
    }
}

void PresetList::mouseExit (const juce::MouseEvent&)
{
    if (hovered != -1 || hoveredAudition != -1)
    {
        hovered = -1;
        hoveredAudition = -1;
        repaint();
    }
}

void PresetList::mouseDown (const juce::MouseEvent& event)
{
    const auto row = rowAt (event.x, event.y);

    if (row < 0)
        return;

    if (isOnAuditionButton (row, event.x, event.y))
    {
        auditioning = auditioning == row ? -1 : row;
        repaint();

        if (onAudition)
            onAudition (row);

        return;
    }

    if (row == selected)
        return;

    selected = row;
    repaint();

    if (onSelect)
        onSelect (row);
}

void PresetList::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto row = rowAt (event.x, event.y);

    if (row >= 0 && ! isOnAuditionButton (row, event.x, event.y) && onActivate)
        onActivate (row);
}

juce::MouseCursor PresetList::getMouseCursor()
{
    const auto position = getMouseXYRelative();
    return rowAt (position.x, position.y) >= 0 ? juce::MouseCursor::PointingHandCursor
                                               : juce::MouseCursor::NormalCursor;
}

void PresetList::paint (juce::Graphics& g)
{
    const auto h = getHeight();
    g.fillAll (palette::background);
    g.setColour (palette::line);
    g.fillRect (0, ruleY, getWidth(), 1);

    if (items.empty())
    {
        drawInStyle (g, "No presets match the search.", { 0, emptyMessageTop, getWidth(), h - emptyMessageTop },
                    TextStyle::body, palette::textDim, juce::Justification::centredTop);
        return;
    }

    // Rows are clipped to the band between the rule and the bottom margin, so a partly scrolled
    // row never covers the search box.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (0, firstRowY, getWidth(), juce::jmax (0, h - bottomMargin - firstRowY));

    for (int row = 0; row < (int) items.size(); ++row)
    {
        const auto y = rowTop (row);

        if (y + rowHeight > firstRowY && y < h - bottomMargin)
            paintRow (g, row, y);
    }
}

void PresetList::paintRow (juce::Graphics& g, int row, int y)
{
    const auto& entry = *items[(size_t) row];
    const juce::Rectangle<int> area { rowLeft, y, rowWidth, rowHeight };

    if (row == selected)
    {
        g.setColour (palette::accentTint);
        g.fillRect (area);
        g.setColour (palette::accentInk);
        g.drawRect (area, 1);
    }
    else if (row == hovered)
    {
        g.setColour (palette::hoverTint);
        g.fillRect (area);
    }

    drawInStyle (g, juce::String::formatted ("%02d", row + 1), { 40, y + 33, 44, 22 }, TextStyle::label, palette::textDim);
    drawInStyle (g, entry.displayName, { textLeft, y + 18, textWidth, 22 }, TextStyle::body,
                entry.available ? palette::textBright : palette::text);
    // A flagship's description stops short of its badge.
    drawInStyle (g, entry.description, { textLeft, y + 40, entry.flagship ? flagshipTextWidth : textWidth, 22 },
                TextStyle::small, palette::textDim);

    if (entry.flagship)
    {
        g.setColour (palette::accent);
        g.drawRoundedRectangle ((float) badgeLeft + 0.5f, (float) y + 33.5f, 87.0f, 21.0f, cornerRadius, 1.0f);
        drawInStyle (g, "FLAGSHIP", { badgeLeft, y + 33, 88, 22 }, TextStyle::label, palette::accent, juce::Justification::centred);
    }

    juce::Colour fill, outline, text;

    if (row == auditioning)
    {
        fill = palette::accent.withAlpha ((juce::uint8) 0x2E);
        outline = palette::accent;
        text = palette::accent;
    }
    else if (row == hoveredAudition)
    {
        fill = palette::surface.brighter (0.1f);
        outline = palette::accent.withAlpha ((juce::uint8) 0x66);
        text = palette::textBright;
    }
    else
    {
        fill = palette::surface;
        outline = palette::line;
        text = palette::text;
    }

    const juce::Rectangle<int> button { auditionLeft, y + auditionTop, auditionWidth, auditionHeight };
    g.setColour (fill);
    g.fillRoundedRectangle (button.toFloat(), cornerRadius);
    g.setColour (outline);
    g.drawRoundedRectangle (button.toFloat().reduced (0.5f), cornerRadius, 1.0f);
    drawInStyle (g, "AUDITION", button, TextStyle::label, text, juce::Justification::centred);
}
} // namespace zelvane::ui::views
