#include "support/BrowserFixture.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using zelvane::test::BrowserFixture;
using zelvane::test::pumpMessagesFor;
using zelvane::test::pumpMessagesUntil;

/** The browser page as a window of its own, driven through its peer as the window system drives
    it: presses and releases at points of the window, keys to whichever component has the focus. */
struct BrowserWindow : BrowserFixture
{
    BrowserWindow()
    {
        zelvane::test::parkSystemPointerOffTestWindows();
        view->addToDesktop (0);
        view->setVisible (true);
        view->toFront (true);
        pumpMessagesUntil ([this] { return view->isShowing() && view->hasKeyboardFocus (true); });
        pumpMessagesFor (50);

        // The mouse arrives with no button down, whatever an earlier window was left with: the
        // framework ignores a press while it believes a button is held.
        send ({}, 0);
    }

    ~BrowserWindow() { view->removeFromDesktop(); }

    /** A press and release at a point in a part's own coordinates. Each click is a second after
        the last, so none counts as a double-click. */
    void click (juce::Component& part, juce::Point<float> where)
    {
        const auto position = view->getLocalPoint (&part, where);
        clock += 1000;
        send (position, juce::ModifierKeys::leftButtonModifier);
        send (position, 0);
    }

    bool press (int keyCode) { return view->getPeer()->handleKeyPress (juce::KeyPress (keyCode)); }

    void type (const juce::String& text)
    {
        for (auto character : text)
            view->getPeer()->handleKeyPress (juce::KeyPress (character, {}, character));
    }

    juce::TextEditor& searchBox() { return *list().searchBox; }
    void clickSearchBox() { click (searchBox(), searchBox().getLocalBounds().getCentre().toFloat()); }

private:
    void send (juce::Point<float> position, int buttons)
    {
        view->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                           juce::ModifierKeys (buttons), juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, clock);
    }

    juce::int64 clock = juce::Time::currentTimeMillis();
};
} // namespace

TEST (BrowserFocus, AfterAClickOnARowAnAuditionButtonACategoryOrTheSortTheKeysWorkOnThePage)
{
    const struct
    {
        const char* what;
        bool onSidebar;
        juce::Point<float> spot;   // in the sidebar's or the list's coordinates
        int selectedAfterClick;
    } cases[] {
        { "a row", false, { 192.0f, 346.0f }, 2 },
        { "an AUDITION button", false, { 500.0f, 84.0f + 4 * 96 + 40 }, 0 },
        { "a category", true, { 60.0f, 84.0f + 2 * 44 + 20 }, 0 },   // BASS · REESE
        { "the sort button", false, { 588.0f, 46.0f }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BrowserWindow w;

        // The focus starts in the search box, as after typing a search.
        w.clickSearchBox();
        ASSERT_TRUE (w.searchBox().hasKeyboardFocus (false));

        w.click (c.onSidebar ? static_cast<juce::Component&> (*w.impl().sidebar) : w.list(), c.spot);
        ASSERT_EQ (w.list().selected, c.selectedAfterClick);
        EXPECT_TRUE (w.searchBox().isEmpty()) << "nothing was typed";

        EXPECT_TRUE (w.press (juce::KeyPress::downKey));
        ASSERT_EQ (w.list().selected, c.selectedAfterClick + 1) << "Down moves the selection";
        const auto* chosen = w.list().items[(size_t) w.list().selected];
        EXPECT_EQ (w.detail().shown, chosen);

        EXPECT_TRUE (w.press (juce::KeyPress::returnKey));
        EXPECT_EQ (w.events, (std::vector<juce::String> { "loaded " + chosen->xml, "close" })) << "Return loads";

        w.events.clear();
        EXPECT_TRUE (w.press (juce::KeyPress::escapeKey));
        EXPECT_EQ (w.events, std::vector<juce::String> { "close" }) << "Escape closes";
    }
}

TEST (BrowserFocus, FromTheSearchBoxUpAndDownMoveTheSelectionReturnLoadsAndEscapeCloses)
{
    BrowserWindow w;
    w.clickSearchBox();
    w.type ("wood");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return w.impl().searchText == "wood"; }));
    ASSERT_EQ (w.names(), (std::vector<juce::String> { "reed line", "wood grain", "wood key" }));

    // The box keeps the focus and the text; the arrows move the list's selection.
    const struct { int key; int selected; } steps[] { { juce::KeyPress::downKey, 1 }, { juce::KeyPress::downKey, 2 },
                                                      { juce::KeyPress::upKey, 1 } };

    for (const auto& step : steps)
    {
        EXPECT_TRUE (w.press (step.key));
        EXPECT_EQ (w.list().selected, step.selected);
    }

    EXPECT_EQ (w.detail().shown, w.list().items[1]);
    EXPECT_TRUE (w.searchBox().hasKeyboardFocus (false));
    EXPECT_EQ (w.searchBox().getText(), "wood");

    EXPECT_TRUE (w.press (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! w.events.empty(); }));
    EXPECT_EQ (w.events, (std::vector<juce::String> { "loaded wood_grain.xml", "close" }));

    w.events.clear();
    EXPECT_TRUE (w.press (juce::KeyPress::escapeKey));
    EXPECT_EQ (w.events, std::vector<juce::String> { "close" });
    EXPECT_EQ (w.searchBox().getText(), "wood");
}

TEST (BrowserFocus, AClickOnAMatchHandsTheKeysToThePage)
{
    BrowserWindow w;
    w.clickSearchBox();
    w.type ("reese");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return w.impl().searchText == "reese"; }));
    ASSERT_EQ (w.list().items.size(), 11u);

    // A click on a row, then Down past the visible band: the list scrolls the selection into view.
    w.click (w.list(), w.rowSpot (1));
    ASSERT_EQ (w.list().selected, 1);

    for (int step = 0; step < 8; ++step)
        w.press (juce::KeyPress::downKey);

    EXPECT_EQ (w.list().selected, 9);
    EXPECT_GT (w.list().scrollOffset, 0);
    EXPECT_GE (w.list().rowTop (9), 84);
    EXPECT_LE (w.list().rowTop (9) + 96, w.list().getHeight() - 44);
    EXPECT_EQ (w.searchBox().getText(), "reese") << "the keys went to the page, not into the box";

    EXPECT_TRUE (w.press (juce::KeyPress::returnKey));
    EXPECT_EQ (w.events, (std::vector<juce::String> { "loaded " + w.list().items[9]->xml, "close" }));
}
