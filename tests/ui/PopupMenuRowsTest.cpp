#include "ui/Editor.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/SingleCanvasView.h"
#include "ui/widgets/LfoCard.h"
#include "ui/widgets/RoutingRow.h"
#include "ui/widgets/VoiceFilterPanel.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/Snapshot.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using zelvane::ui::Editor;

/** The popup menu windows open on the desktop (the framework names each "menu"). */
std::vector<juce::Component*> openMenuWindows()
{
    std::vector<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            windows.push_back (c);

    return windows;
}

void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    zelvane::test::pumpMessagesUntil ([] { return openMenuWindows().empty(); });
}

/** An open menu as the user sees it, in screen pixels. */
struct MeasuredMenu
{
    int windowHeight = 0;
    int listHeight = 0;  // all its items, from the first to the last, scrolled into view or not
    int rowHeight = 0;   // the height most of its items have (headers and separators differ)
    juce::Component* window = nullptr;
};

MeasuredMenu measureOpenMenu()
{
    const auto windows = openMenuWindows();
    if (windows.size() != 1)
        return {};

    MeasuredMenu measured;
    measured.window = windows.front();
    measured.windowHeight = measured.window->getScreenBounds().getHeight();

    std::map<int, int> heights;
    juce::Rectangle<int> list;
    for (auto* item : measured.window->getChildren())
    {
        ++heights[item->getScreenBounds().getHeight()];
        list = list.isEmpty() ? item->getScreenBounds() : list.getUnion (item->getScreenBounds());
    }
    measured.listHeight = list.getHeight();

    int mostItems = 0;
    for (const auto& [height, count] : heights)
        if (count > mostItems)
        {
            mostItems = count;
            measured.rowHeight = height;
        }

    return measured;
}

juce::KeyPress returnKey() { return juce::KeyPress (juce::KeyPress::returnKey); }

/** The editor on the desktop, as a host shows it. */
class PopupMenuRows : public testing::Test
{
protected:
    PopupMenuRows()
    {
        editor.addToDesktop (0);
        editor.setVisible (true);
    }

    ~PopupMenuRows() override
    {
        closeMenus();
        editor.setDisplayScale (1.0f);   // the settings file keeps what the next editor opens at
        editor.removeFromDesktop();
    }

    zelvane::ui::views::SingleCanvasView& canvas() { return dynamic_cast<zelvane::ui::views::SingleCanvasView&> (editor.getCanvas()); }
    juce::ComboBox& destinationBox() { return editor.getMatrixPage().getRow (0).getDestinationBox(); }

    ZelvaneAudioProcessor processor;
    Editor editor { processor };
};

//==============================================================================
// Each popup is opened the way the user opens it: the matrix page's destination box (64 px high,
// the longest list), the CUTOFF knob's right-click menu and the LFO source chip's assign menu.
TEST_F (PopupMenuRows, EveryPopupHasTheLooksRowHeightScaledWithTheDisplay)
{
    const auto rowHeight = zelvane::ui::LookAndFeel::popupMenuRowHeight;
    auto& cutoff = *canvas().filterPanel->getCutoffKnob();
    auto& chip = canvas().lfoCard->getSourceChip();

    const std::pair<const char*, std::function<void()>> popups[] {
        { "destination box", [&] { destinationBox().showPopup(); } },
        { "knob menu",       [&] { zelvane::test::MouseDriver (cutoff).press ({ 20.0f, 20.0f }, zelvane::test::MouseDriver::right()); } },
        { "chip menu",       [&] { chip.keyPressed (returnKey()); } },
    };

    editor.showPage (Editor::matrixPage);

    for (const auto scale : zelvane::ui::displayScales)
    {
        editor.setDisplayScale (scale);

        for (const auto& [name, open] : popups)
        {
            SCOPED_TRACE (juce::String (name) + " at " + juce::String (scale));
            open();
            const auto menu = measureOpenMenu();
            ASSERT_NE (menu.window, nullptr);
            EXPECT_NEAR (menu.rowHeight, rowHeight * scale, 1.0);
            std::cout << "[ rows     ] " << name << " at " << scale << ": " << menu.rowHeight << " px rows, list "
                      << menu.listHeight << " px, window " << menu.windowHeight << " px" << std::endl;
            closeMenus();
        }
    }
}

TEST_F (PopupMenuRows, TheDestinationListFitsAFullHdScreenAtFullSize)
{
    editor.showPage (Editor::matrixPage);
    destinationBox().showPopup();

    const auto menu = measureOpenMenu();
    ASSERT_NE (menu.window, nullptr);
    EXPECT_EQ (menu.window->getChildren().size(), destinationBox().getNumItems());
    // The whole list in view, no scrolling: a list taller than the screen would be cut to the
    // screen by the framework and scroll.
    EXPECT_LE (menu.listHeight, 1000);
    EXPECT_LE (menu.listHeight, menu.windowHeight);
    std::cout << "[ height   ] destination list at 100 %: list " << menu.listHeight << " px, window "
              << menu.windowHeight << " px" << std::endl;

    zelvane::test::writeSnapshot (*menu.window, "popup_matrix_destinations");
}
} // namespace
