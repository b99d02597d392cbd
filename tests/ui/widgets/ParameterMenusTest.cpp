/*
 * Checks the menu builders and the value dialog that give access to parameters without a visible
 * control. Tests append a submenu to a PopupMenu, read its items and call their actions directly,
 * so no menu is ever shown. A value typed into the dialog takes a longer path: the dialog opens
 * modally, ends through a result code, a key press or the loss of its control, and its callback
 * then runs from the message queue. The gesture log is created after a test's own setup writes, so
 * it holds just what the action or dialog wrote, which must be one full gesture or nothing.
 */
#include "ui/widgets/ParameterMenus.h"

#include "support/HostGestureLog.h"
#include "support/MessagePump.h"
#include "support/ParameterTreeFixture.h"
#include <gtest/gtest.h>

using namespace zelvane::ui;
using zelvane::test::HostGestureLog;
using zelvane::test::ParameterTreeProcessor;

namespace
{
// The escaped bytes go through fromUTF8 because a juce::String made from a plain char pointer
// expects ASCII.
const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");
const juce::String typeValue = juce::String::fromUTF8 ("Type value\xe2\x80\xa6");
const std::string oneGesture = "bve"; // begin, value, end

// Collects one level of the menu and does not descend into submenus. The pointers refer to items
// owned by the menu, so the menu must stay alive and unchanged while they are used.
std::vector<const juce::PopupMenu::Item*> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<const juce::PopupMenu::Item*> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (&it.getItem());
    return items;
}

// Needs an exact text match and returns the first one, or nullptr if there is none.
const juce::PopupMenu::Item* itemNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    for (auto* item : itemsOf (menu))
        if (item->text == text)
            return item;
    return nullptr;
}

class ParameterMenus : public testing::Test
{
protected:
    // The id must exist in the processor's tree, since the lookup result is dereferenced directly.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    // Takes the value in the parameter's own unit and normalises it for the host. For the three
    // noise colours, index 1 becomes 0.5.
    void setPlain (const char* id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    // The inverse of setPlain: getValue returns the normalised value, which is mapped back to the
    // parameter's unit.
    float plainValue (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    /** The one submenu that a submenu function appended. */
    const juce::PopupMenu& onlySubmenu (const juce::PopupMenu& menu, juce::String* title = nullptr)
    {
        // For menus that received exactly one submenu. The checks are EXPECT because gtest's
        // ASSERT macros need a function returning void. The returned reference belongs to the
        // passed menu and lives only as long as it does.
        const auto items = itemsOf (menu);
        EXPECT_EQ (items.size(), 1u);
        EXPECT_NE (items.front()->subMenu, nullptr);
        if (title != nullptr)
            *title = items.front()->text;
        return *items.front()->subMenu;
    }

    ParameterTreeProcessor processor;
    // Turns 0.35 into "35%", as shown in submenu titles and in the dialog's prefilled text.
    widgets::ValueFormatter percent = [] (double v) { return widgets::formatPercent (v); };
};
} // namespace

TEST_F (ParameterMenus, FloatSubmenuShowsTheValueAndTwoActions)
{
    setPlain ("noiseRouting", 0.35f);

    juce::PopupMenu menu;
    hidden::addFloatSubmenu (menu, processor.apvts, "noiseRouting", "Noise routing", percent);

    juce::String title;
    const auto& submenu = onlySubmenu (menu, &title);
    // The title carries the value at the time the submenu is built, so the parameter has to be set
    // before that.
    EXPECT_EQ (title, "Noise routing" + separator + "35%");

    const auto items = itemsOf (submenu);
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0]->text, typeValue);
    EXPECT_EQ (items[1]->text, "Reset to default");
    // Only checks that both items hold a callable action. What the actions do is covered by later
    // tests.
    EXPECT_TRUE (items[0]->action && items[1]->action);
}

TEST_F (ParameterMenus, FloatSubmenuWithoutFormatterShowsTwoDecimals)
{
    setPlain ("osc1Level", -12.5f);
    juce::PopupMenu menu;
    hidden::addFloatSubmenu (menu, processor.apvts, "osc1Level", "Level", {});

    juce::String title;
    onlySubmenu (menu, &title);
    // An empty formatter falls back to two decimals with no unit, so -12.5 becomes "-12.50".
    EXPECT_EQ (title, "Level" + separator + "-12.50");
    // With no parameter there is no value to format, so the text is empty even though a formatter
    // is given.
    EXPECT_EQ (hidden::currentValueText (nullptr, percent), "");
}

TEST_F (ParameterMenus, ResetIsOneGesture)
{
    setPlain ("osc1Level", -30.0f);
    juce::PopupMenu menu;
    hidden::addFloatSubmenu (menu, processor.apvts, "osc1Level", "Level", {});

    HostGestureLog recorder (parameter ("osc1Level"));
    // The level starts at -30, away from its default of 0, so a reset that wrote nothing would be
    // noticed.
    itemNamed (onlySubmenu (menu), "Reset to default")->action();

    EXPECT_EQ (recorder.kinds(), oneGesture);
    EXPECT_FLOAT_EQ (plainValue ("osc1Level"), 0.0f);
}

TEST_F (ParameterMenus, ChoiceSubmenuTicksTheCurrentChoiceAndPicksInOneGesture)
{
    setPlain ("noiseColour", 1.0f);

    juce::PopupMenu menu;
    hidden::addChoiceSubmenu (menu, processor.apvts, "noiseColour", "Colour");

    juce::String title;
    const auto& submenu = onlySubmenu (menu, &title);
    EXPECT_EQ (title, "Colour" + separator + "pink");

    const auto items = itemsOf (submenu);
    ASSERT_EQ (items.size(), 3u);
    const char* names[] { "white", "pink", "brown" };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (items[i]->text, names[i]);
        EXPECT_TRUE (items[i]->isEnabled);
        // Index 1 was set above, so "pink" alone may carry the tick.
        EXPECT_EQ (items[i]->isTicked, i == 1);
    }

    HostGestureLog recorder (parameter ("noiseColour"));
    items[2]->action();
    EXPECT_EQ (recorder.kinds(), oneGesture);
    // The log keeps normalised values: the last of three choices is index 2 of 0 to 2, which gives
    // 1.0.
    EXPECT_FLOAT_EQ (recorder.values().front(), 1.0f);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (parameter ("noiseColour")).getIndex(), 2);

    // Actions of an already built menu can be used again, and each picks its own choice whatever
    // the parameter holds by then. The log now contains both picks, so only the index is checked.
    items[0]->action();
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (parameter ("noiseColour")).getIndex(), 0);
}

TEST_F (ParameterMenus, ChoiceSubmenuNeedsAChoiceParameter)
{
    juce::PopupMenu menu;
    hidden::addChoiceSubmenu (menu, processor.apvts, "driveEnabled", "Drive");
    // This id exists but belongs to a float parameter, while the next two calls use an id that
    // does not exist. In both situations the menu must stay untouched, without an empty submenu
    // left behind.
    hidden::addChoiceSubmenu (menu, processor.apvts, "noiseRouting", "Routing");
    hidden::addChoiceSubmenu (menu, processor.apvts, "noSuchParameter", "Nothing");
    hidden::addFloatSubmenu (menu, processor.apvts, "noSuchParameter", "Nothing", percent);
    EXPECT_EQ (menu.getNumItems(), 0);
}

TEST_F (ParameterMenus, ASingleChoiceCannotBePicked)
{
    juce::PopupMenu menu;
    hidden::addChoiceSubmenu (menu, processor.apvts, "lonelyChoice", "Lonely");

    HostGestureLog recorder (parameter ("lonelyChoice"));
    // The submenu is still built and its action can still be called, but with nothing else to
    // choose it must not even open a gesture.
    itemsOf (onlySubmenu (menu)).front()->action();
    EXPECT_TRUE (recorder.events().empty());
}

TEST_F (ParameterMenus, ActionsDoNothingOnceTheirControlIsGone)
{
    setPlain ("osc1Level", -30.0f);
    auto control = std::make_unique<juce::Component>();

    juce::PopupMenu menu;
    hidden::addFloatSubmenu (menu, processor.apvts, "osc1Level", "Level", {}, control.get());
    hidden::addChoiceSubmenu (menu, processor.apvts, "noiseColour", "Colour", control.get());
    // The menu outlives the control here, as it can when an editor closes while its menu is open.
    // The actions therefore have to check for the control when they run, not when they are built.
    control.reset();

    HostGestureLog levelRecorder (parameter ("osc1Level"));
    HostGestureLog colourRecorder (parameter ("noiseColour"));

    const auto menus = itemsOf (menu);
    ASSERT_EQ (menus.size(), 2u);
    // Runs both the typed value and the reset action. The first would open a dialog, which the
    // modal count at the end rules out.
    for (auto* item : itemsOf (*menus[0]->subMenu))
        item->action();
    for (auto* item : itemsOf (*menus[1]->subMenu))
        item->action();

    EXPECT_TRUE (levelRecorder.events().empty());
    EXPECT_TRUE (colourRecorder.events().empty());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0) << "no dialog opened";
}

//==============================================================================
namespace
{
juce::AlertWindow* openDialog()
{
    // Gives nullptr both when nothing is modal and when the modal component is not an alert
    // window.
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** Ends the dialog through one of its own paths and waits for its callback to delete it. */
void finish (juce::AlertWindow* dialog, const std::function<void (juce::AlertWindow&)>& end)
{
    // A failed ASSERT leaves only this helper, not the calling test, so callers check the dialog
    // themselves before using it.
    ASSERT_NE (dialog, nullptr);
    // SafePointer turns null when the component is deleted. Ending the modal state only schedules
    // the callback, so messages must be pumped until the deletion has happened.
    juce::Component::SafePointer<juce::AlertWindow> watch (dialog);
    end (*dialog);
    EXPECT_TRUE (zelvane::test::pumpMessagesUntil ([&watch] { return watch == nullptr; })) << "dialog deletes itself";
}

// Result codes stand in for the buttons: 1 is accepted as OK and 0 as cancel.
void pressOk (juce::AlertWindow& dialog)     { dialog.exitModalState (1); }
void pressCancel (juce::AlertWindow& dialog) { dialog.exitModalState (0); }
void pressKey (juce::AlertWindow& dialog, int keyCode)
{
    // The call goes through the Component base, where keyPressed is public, and virtual dispatch
    // still reaches the alert window's own handling of Return and Escape.
    static_cast<juce::Component&> (dialog).keyPressed (juce::KeyPress (keyCode));
}
} // namespace

TEST_F (ParameterMenus, TypeValueOpensAPrefilledDialogThatReadsBackItsOwnText)
{
    setPlain ("noiseRouting", 0.35f);
    juce::PopupMenu menu;
    hidden::addFloatSubmenu (menu, processor.apvts, "noiseRouting", "Noise routing", percent);
    itemNamed (onlySubmenu (menu), typeValue)->action();

    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Noise routing");
    // The editor starts with the formatted text rather than the raw number, so the parser must be
    // able to read the formatter's output.
    EXPECT_EQ (dialog->getTextEditorContents ("value"), "35%");

    parameter ("noiseRouting").setValueNotifyingHost (0.9f);  // the dialog writes what it shows
    HostGestureLog recorder (parameter ("noiseRouting"));
    finish (dialog, pressOk);

    EXPECT_EQ (recorder.kinds(), oneGesture);
    // The parameter was moved to 0.9 while the dialog was open, so ending at 0.35 proves that
    // "35%" was parsed and written back.
    EXPECT_NEAR (plainValue ("noiseRouting"), 0.35f, 1e-6f);
}

TEST_F (ParameterMenus, DialogWritesParsedAndClampedValues)
{
    struct Case { const char* id; const char* typed; float result; };
    // "200%" reads as 2.0 and is limited to 1.0, a plain "0.25" is taken as it is, the unit in
    // "-12 dB" is ignored, and 12 is limited to the level's maximum of 6.
    for (auto c : { Case { "noiseRouting", "200%", 1.0f }, Case { "noiseRouting", "0.25", 0.25f },
                    Case { "osc1Level", "-12 dB", -12.0f }, Case { "osc1Level", "12", 6.0f } })
    {
        hidden::promptForFloatValue (&parameter (c.id), "Value", {});
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        dialog->getTextEditor ("value")->setText (c.typed);

        HostGestureLog recorder (parameter (c.id));
        // Return has to accept the dialog just as the OK button does.
        finish (dialog, [] (auto& d) { pressKey (d, juce::KeyPress::returnKey); });

        EXPECT_EQ (recorder.kinds(), oneGesture) << c.typed;
        EXPECT_NEAR (plainValue (c.id), c.result, 1e-4f) << c.typed;
    }
}

TEST_F (ParameterMenus, CancelEscapeAndUnreadableTextLeaveTheParameter)
{
    setPlain ("noiseRouting", 0.35f);

    struct Case { const char* typed; std::function<void (juce::AlertWindow&)> end; };
    // The first two cases type a valid number, so only the way of closing can prevent the write.
    // The others press OK, so the text itself must be refused, including "nan" and "inf", which
    // common number parsers accept.
    const Case cases[] {
        { "0.8", pressCancel },
        { "0.8", [] (auto& d) { pressKey (d, juce::KeyPress::escapeKey); } },
        { "abc", pressOk },
        { "", pressOk },
        { "%", pressOk },
        { "nan", pressOk },
        { "inf", pressOk },
    };

    for (const auto& c : cases)
    {
        hidden::promptForFloatValue (&parameter ("noiseRouting"), "Routing", percent);
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        dialog->getTextEditor ("value")->setText (c.typed);

        // A new log for each case keeps events of one case from hiding in the next.
        HostGestureLog recorder (parameter ("noiseRouting"));
        finish (dialog, c.end);

        EXPECT_TRUE (recorder.events().empty()) << c.typed;
        EXPECT_NEAR (plainValue ("noiseRouting"), 0.35f, 1e-6f) << c.typed;
    }
}

TEST_F (ParameterMenus, DialogClosesUnchangedWhenItsControlGoes)
{
    setPlain ("noiseRouting", 0.35f);
    auto control = std::make_unique<juce::Component>();

    hidden::promptForFloatValue (&parameter ("noiseRouting"), "Routing", percent, control.get());
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("value")->setText ("0.9");

    HostGestureLog recorder (parameter ("noiseRouting"));
    // Nothing is done to the dialog itself: destroying the control has to be enough to close and
    // delete it. The typed 0.9 would show up if this counted as OK.
    finish (dialog, [&control] (auto&) { control.reset(); });

    EXPECT_TRUE (recorder.events().empty());
    EXPECT_NEAR (plainValue ("noiseRouting"), 0.35f, 1e-6f);
}

TEST_F (ParameterMenus, DialogIgnoresOkOnceItsControlIsGone)
{
    // The control goes and OK arrives before the dialog's own cancel is processed.
    setPlain ("noiseRouting", 0.35f);
    auto control = std::make_unique<juce::Component>();

    hidden::promptForFloatValue (&parameter ("noiseRouting"), "Routing", percent, control.get());
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("value")->setText ("0.9");

    HostGestureLog recorder (parameter ("noiseRouting"));
    // OK is given first, but its callback waits in the message queue. The control is gone by the
    // time the callback runs, so it must check the control again and drop the typed value.
    finish (dialog, [&control] (auto& d) { d.exitModalState (1); control.reset(); });

    EXPECT_TRUE (recorder.events().empty());
}

TEST_F (ParameterMenus, NullParameterOpensNothing)
{
    // A null parameter must return before any window is created, since an open modal dialog would
    // also disturb the tests that follow.
    hidden::promptForFloatValue (nullptr, "Nothing", percent);
    EXPECT_EQ (openDialog(), nullptr);
}
