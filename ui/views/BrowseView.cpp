/*
 * Runs the preset browsing page: category rows, the presets of the chosen row and a detail panel,
 * side by side. The panels report clicks and typing through callbacks set in Impl's constructor,
 * while keys arrive at BrowseView and become calls on Impl. A change of category, search text or
 * sort order rebuilds the list in refreshList, which picks the first row and ends in
 * showSelectedPreset; that leaves the entry in shown, the one the star acts on. Auditioning and
 * loading both go through applyPreset, but only loading reports to the owner and closes the page.
 */
#include "ui/views/BrowseViewImpl.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Palette.h"
#include "ui/views/FactoryPresetApply.h"
#include "ui/views/Favourites.h"

#include <algorithm>

namespace zelvane::ui::views
{
namespace
{
// Columns of the page, in pixels from its left edge; each spans the page height.
constexpr int sidebarWidth = 204;
// The columns touch, so these numbers depend on each other: the list starts where the sidebar ends
// (204), the detail panel at 204 + 660 = 864, and the page ends at 864 + 420 = 1284. A new width
// for one column means moving those to its right.
constexpr int listLeft = 204;
constexpr int listWidth = 660;
constexpr int detailLeft = 864;
constexpr int detailWidth = 420;

// The characters outside ASCII are written as UTF-8 bytes, so the source file's encoding does not
// matter. A hex escape runs on through every hex digit after it: the Z ends the last one here,
// where a letter from A to F would be swallowed.
const juce::String sortAZText = juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z");
const juce::String sortRecentText = juce::String::fromUTF8 ("SORT \xc2\xb7 RECENT");
} // namespace

//==============================================================================
BrowseView::BrowseView (ZelvaneAudioProcessor& processor, const presets::Catalogue& catalogue,
                        SettingsStore& settings)
{
    // Without this, grabKeyboardFocus in Impl::mouseDown could not give the page the focus, and
    // keyPressed would miss its keys.
    setWantsKeyboardFocus (true);
    impl = std::make_unique<Impl> (*this, processor, catalogue, settings);
    addAndMakeVisible (*impl);
}

// Defaulted here because Impl is a complete type in this file, which deleting it requires.
BrowseView::~BrowseView() = default;

void BrowseView::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
}

void BrowseView::resized()
{
    impl->setBounds (getLocalBounds());
}

// Returning false leaves a key to the parent components, so combinations with Shift, Ctrl or Alt
// pass through untouched.
bool BrowseView::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (! onClose)
            return false;

        // The handler may destroy this page, so nothing after the call touches a member.
        onClose();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::upKey))
    {
        impl->moveSelection (-1);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::downKey))
    {
        impl->moveSelection (1);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        // An empty list has -1 selected; Return is still consumed then, but loads nothing.
        if (impl->list->selected >= 0)
            impl->loadPresetAt (impl->list->selected);

        return true;
    }

    return false;
}

//==============================================================================
BrowseView::Impl::Impl (BrowseView& ownerView, ZelvaneAudioProcessor& audioProcessor,
                        const presets::Catalogue& factoryCatalogue, SettingsStore& settingsStore)
    : owner (ownerView),
      processor (audioProcessor),
      catalogue (factoryCatalogue),
      sidebar (std::make_unique<Sidebar>()),
      list (std::make_unique<PresetList>()),
      detail (std::make_unique<DetailPanel>()),
      settings (settingsStore)
{
    addAndMakeVisible (*sidebar);
    addAndMakeVisible (*list);
    addAndMakeVisible (*detail);

    // A press anywhere on the page but the search box hands the keys to the page (mouseDown).
    // Left to the framework, a press on a column would put the focus into the first control
    // that takes it, the search box, and a press on a button into that button: either would
    // then keep Up, Down, Return and Escape from the page.
    const std::initializer_list<juce::Component*> columns { sidebar.get(), list.get(), detail.get() };
    const std::initializer_list<juce::Component*> buttons { list->sortButton.get(), detail->loadButton.get(),
                                                            detail->starButton.get() };
    setMouseClickGrabsKeyboardFocus (false);

    for (auto* column : columns)
    {
        column->setMouseClickGrabsKeyboardFocus (false);
        // The true asks for presses on nested children too, so mouseDown also hears those on the
        // buttons and the search box.
        column->addMouseListener (this, true);
    }

    for (auto* button : buttons)
        button->setMouseClickGrabsKeyboardFocus (false);

    sidebar->rows = buildCategoryRows (catalogue);
    sidebar->selected = 0;
    list->sortButton->setText (sortAZText);

    sidebar->onCategorySelected = [this] (int row)
    {
        sidebar->selected = row;
        refreshList();
    };

    list->onSelect = [this] (int row)
    {
        list->selected = row;
        showSelectedPreset();
    };

    list->onActivate = [this] (int row) { loadPresetAt (row); };
    list->onAudition = [this] (int row) { auditionAt (row); };

    list->onSearchChanged = [this] (juce::String text)
    {
        searchText = text;
        refreshList();
    };

    list->onSortToggle = [this]
    {
        sortAZ = ! sortAZ;
        // The label names the order now in force, not the one the next click would bring.
        list->sortButton->setText (sortAZ ? sortAZText : sortRecentText);
        refreshList();
    };

    detail->onLoad = [this]
    {
        if (list->selected >= 0)
            loadPresetAt (list->selected);
    };

    detail->onFavouriteToggle = [this] { toggleFavourite(); };

    // Comes last because it reads the sidebar's rows and selection, which must be set by now.
    refreshList();
}

void BrowseView::Impl::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
}

void BrowseView::Impl::resized()
{
    const auto h = getHeight();
    sidebar->setBounds (0, 0, sidebarWidth, h);
    list->setBounds (listLeft, 0, listWidth, h);
    detail->setBounds (detailLeft, 0, detailWidth, h);
}

void BrowseView::Impl::mouseDown (const juce::MouseEvent& event)
{
    const auto* search = list->searchBox.get();
    const auto* pressed = event.originalComponent;

    // The press can land on a component nested inside the search box, so comparing with the box
    // alone would take the focus away from typing.
    if (pressed == search || search->isParentOf (pressed))
        return;

    // A press may have loaded a preset and closed the page already.
    if (owner.isShowing())
        owner.grabKeyboardFocus();
}

// Keeps the entries whose name or description contains the trimmed query, ignoring case; an empty
// query keeps them all. The sort compares numbers by value, so "Pad 2" comes before "Pad 10", and
// equal names stay in catalogue order.
void BrowseView::Impl::refreshList()
{
    std::vector<const presets::Entry*> kept;
    const auto query = searchText.trim().toLowerCase();

    if (juce::isPositiveAndBelow (sidebar->selected, (int) sidebar->rows.size()))
    {
        for (const auto* entry : sidebar->rows[(size_t) sidebar->selected].entries)
            if (query.isEmpty()
                || entry->displayName.toLowerCase().contains (query)
                || entry->description.toLowerCase().contains (query))
                kept.push_back (entry);
    }

    // Otherwise catalogue order, which the sort button calls "RECENT".
    if (sortAZ)
        std::stable_sort (kept.begin(), kept.end(), [] (const presets::Entry* a, const presets::Entry* b)
                          { return a->displayName.compareNatural (b->displayName, false) < 0; });

    list->items = std::move (kept);
    // Rows of the old list mean nothing in the new one, so the selection, audition mark and scroll
    // position start afresh.
    list->selected = list->items.empty() ? -1 : 0;
    list->auditioning = -1;
    list->scrollOffset = 0;
    list->repaint();
    showSelectedPreset();
}

void BrowseView::Impl::moveSelection (int delta)
{
    const auto count = (int) list->items.size();

    if (count == 0)
        return;

    // Stops at the ends instead of wrapping: with 5 rows and row 4 selected, a delta of 1 gives 4
    // again and the method returns below.
    const auto row = juce::jlimit (0, count - 1, list->selected + delta);

    if (row == list->selected)
        return;

    list->selected = row;

    // Scrolls only as far as needed to show the whole row. If rows were 40 high and 100 pixels
    // visible, row 3 would span 120 to 160, and an offset of 0 would become 160 - 100 = 60.
    const auto top = row * PresetList::rowHeight;
    const auto visible = list->visibleHeight();

    if (top < list->scrollOffset)
        list->scrollOffset = top;
    else if (top + PresetList::rowHeight > list->scrollOffset + visible)
        list->scrollOffset = top + PresetList::rowHeight - visible;

    list->scrollOffset = juce::jmax (0, list->scrollOffset);
    list->repaint();
    showSelectedPreset();
}

// Entries are matched by address, so presets of the same name in two categories stay apart. The
// entry must be the catalogue's own object: a copy would give an empty name.
juce::String BrowseView::Impl::categoryNameOf (const presets::Entry& entry) const
{
    for (const auto& category : catalogue.categories)
        for (const auto& candidate : category.entries)
            if (&candidate == &entry)
                return category.name;

    return {};
}

void BrowseView::Impl::showSelectedPreset()
{
    // Cleared first, so that with no valid row toggleFavourite finds null and stores nothing.
    shown = nullptr;

    if (juce::isPositiveAndBelow (list->selected, (int) list->items.size()))
    {
        shown = list->items[(size_t) list->selected];
        detail->setPreset (shown, categoryNameOf (*shown));
        // Set without notification, since this only reflects the stored mark and is not a click.
        detail->starButton->setToggleState (isFavourite (settings, *shown), juce::dontSendNotification);
    }
    else
    {
        detail->setPreset (nullptr, {});
    }
}

bool BrowseView::Impl::applyPreset (const presets::Entry& entry)
{
    return applyFactoryPreset (processor, entry);
}

// Gives null for a row out of range as well as for an unavailable entry, so auditionAt and
// loadPresetAt can pass on any row unchecked.
const presets::Entry* BrowseView::Impl::availableEntryAt (int row) const
{
    if (! juce::isPositiveAndBelow (row, (int) list->items.size()))
        return nullptr;

    const auto* entry = list->items[(size_t) row];
    return entry->available ? entry : nullptr;
}

void BrowseView::Impl::auditionAt (int row)
{
    // An audition replaces the sound but not the preset it is named after: the sound counts as
    // edited until a preset is loaded, so the header and a later save tell the truth.
    if (const auto* entry = availableEntryAt (row))
        if (applyPreset (*entry))
            processor.markPresetEdited();
}

void BrowseView::Impl::loadPresetAt (int row)
{
    const auto* entry = availableEntryAt (row);

    if (entry == nullptr || ! applyPreset (*entry))
        return;

    // Reached only once the preset has been applied; a failure leaves the page open and the
    // audition mark as it was. The list is updated before the callbacks because it may be gone
    // after them.
    list->auditioning = -1;
    list->repaint();

    // The owner may close or even rebuild the page from these calls.
    const auto xml = entry->xml;
    // Becomes null if the page is deleted during onPresetLoaded. From that call on, only this
    // pointer may be used to reach the page, not owner or a member.
    juce::Component::SafePointer<BrowseView> safeOwner (&owner);

    if (owner.onPresetLoaded)
        owner.onPresetLoaded (xml);

    if (safeOwner != nullptr && safeOwner->onClose)
        safeOwner->onClose();
}

void BrowseView::Impl::toggleFavourite()
{
    auto& star = *detail->starButton;

    if (shown == nullptr)
    {
        // Nothing to mark: the star's own toggle on the click is undone and nothing is stored.
        star.setToggleState (! star.getToggleState(), juce::dontSendNotification);
        return;
    }

    // The click has already toggled the star, so its state is overwritten with flipFavourite's
    // result rather than toggled again.
    star.setToggleState (flipFavourite (settings, *shown), juce::dontSendNotification);
}
} // namespace zelvane::ui::views
