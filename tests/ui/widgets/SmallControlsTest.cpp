/*
 * Tests the tab button, the segmented toggle with its cells, and the choice dropdown against a
 * real parameter tree with four small parameters. Changes are followed both ways: a click or
 * selection must reach the parameter inside a host gesture, which HostGestureLog records, and a
 * parameter write must come back to the control through the message queue. That return path is
 * asynchronous, so tests pump messages before expecting the control to follow. The remaining tests
 * cover sizes worked out from the labels, painting at extreme sizes, and a sheet of pictures.
 */
#include "ui/widgets/ChoiceDropdown.h"
#include "ui/widgets/SegToggle.h"
#include "ui/widgets/TabButton.h"

#include "ui/LookAndFeel.h"
#include "ui/TextStyle.h"

#include "support/HostGestureLog.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeFixture.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
using zelvane::test::HostGestureLog;
using zelvane::test::pumpMessagesUntil;
using zelvane::ui::widgets::ChoiceDropdown;
using zelvane::ui::widgets::SegCell;
using zelvane::ui::widgets::SegToggle;
using zelvane::ui::widgets::TabButton;

// The defaults matter to the tests: filterModel starts at choice 0, phaseMode at 2 and detuneMode
// at 0. The float "level" is there to give the dropdown a parameter that has no choices.
juce::AudioProcessorValueTreeState::ParameterLayout choiceParameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "filterModel", 1 }, "filter model",
                                                         juce::StringArray { "ladder", "diode", "state", "phase" }, 0));
    l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "phaseMode", 1 }, "phase",
                                                         juce::StringArray { "free", "first", "per" }, 2));
    l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "detuneMode", 1 }, "detune mode",
                                                         juce::StringArray { "cents", "hz" }, 0));
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "level",
                                                        juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    return l;
}

struct SmallControls : ::testing::Test
{
    // Has to be declared before the two references below, which are looked up in its tree while
    // the fixture is being constructed.
    zelvane::test::ParameterTreeProcessor host { choiceParameters() };
    juce::AudioParameterChoice& model = *dynamic_cast<juce::AudioParameterChoice*> (host.apvts.getParameter ("filterModel"));
    juce::AudioParameterChoice& detune = *dynamic_cast<juce::AudioParameterChoice*> (host.apvts.getParameter ("detuneMode"));

    static juce::StringArray modelLabels() { return { "ladder", "diode", "state", "phase" }; }

    // Returns a list and not a single index, so that no lit cell and several lit cells can both be
    // told from the normal case of one.
    static std::vector<int> litCells (const SegToggle& toggle)
    {
        std::vector<int> lit;
        for (int i = 0; i < toggle.getNumCells(); ++i)
            if (toggle.getCell (i).getToggleState())
                lit.push_back (i);
        return lit;
    }
};
} // namespace

//==================================================================================================
TEST_F (SmallControls, TabButtonIsATogglingTabOfItsDefaultSize)
{
    TabButton tab ("legato");
    EXPECT_EQ (tab.getBounds(), juce::Rectangle<int> (0, 0, 96, 44));
    EXPECT_EQ (tab.getTitle(), "legato");
    EXPECT_TRUE (tab.getWantsKeyboardFocus());
    EXPECT_EQ (tab.getRadioGroupId(), 0);

    tab.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tab.getToggleState(); }));
    // The second click turns the tab off again. That works because its radio group is 0, meaning
    // none; in JUCE a lit radio button stays lit when it is clicked.
    tab.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! tab.getToggleState(); }));
}

TEST_F (SmallControls, CellIsItsLabelWidthPlus24AndNeverBelow44)
{
    using zelvane::ui::TextStyle;
    const auto narrow = "i";
    // Precondition for the minimum: only a text under 20 px gives less than 20 + 24 = 44, so that
    // the lower limit decides the width.
    ASSERT_LT (zelvane::ui::textWidthInStyle (TextStyle::section, narrow), 20);

    SegCell cell (narrow);
    EXPECT_EQ (cell.getWidth(), 44);
    EXPECT_EQ (cell.getHeight(), 44);

    // The width is measured on the upper-cased label, as it is drawn.
    const juce::String wide ("post filter");
    // Moved away from the origin first, so that the last check can show that a new label changes
    // the size and leaves the position alone.
    cell.setTopLeftPosition (7, 3);
    cell.setLabel (wide);
    EXPECT_EQ (cell.getWidth(), zelvane::ui::textWidthInStyle (TextStyle::section, "POST FILTER") + 24);
    EXPECT_GT (cell.getWidth(), 44);
    EXPECT_EQ (cell.getPosition(), juce::Point<int> (7, 3));
}

TEST_F (SmallControls, ToggleSizesFromItsCellsAndSharesTheWidthOutLeftFirst)
{
    SegToggle narrow (model, { "a", "b", "c", "d" });   // four 44-px cells
    EXPECT_EQ (narrow.getBounds(), juce::Rectangle<int> (0, 0, 176, 44));

    // Four labels 36 px wide in the section style make four 60-px cells.
    SegToggle toggle (model, { "soft", "fold", "sync", "wide" });
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ (toggle.getCell (i).getPreferredWidth(), 60) << i;
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (0, 0, 240, 44));

    // Three gaps between four cells: 240 + 3 * 4 = 252.
    toggle.setGap (4);
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (0, 0, 252, 44));
    EXPECT_EQ (toggle.getTotalWidth(), 252);

    struct Case { int width; std::vector<int> xs, widths; };
    // The gaps come off first and the cells share the rest. At 250 that leaves 250 - 12 = 238, or
    // 59 each with 2 over, so the first two cells get 60 and the last starts at 128 + 59 + 4 =
    // 191. At 5 the rest would be negative and counts as 0, while the cells still step along by
    // the 4 px gap.
    const Case cases[] {
        { 252, { 0, 64, 128, 192 }, { 60, 60, 60, 60 } },
        { 250, { 0, 64, 128, 191 }, { 60, 60, 59, 59 } },
        { 5, { 0, 4, 8, 12 }, { 0, 0, 0, 0 } },             // narrower than the gaps: no width left
    };

    for (const auto& c : cases)
    {
        toggle.setSize (c.width, 44);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (toggle.getCell (i).getX(), c.xs[(size_t) i]) << c.width << " cell " << i;
            EXPECT_EQ (toggle.getCell (i).getWidth(), c.widths[(size_t) i]) << c.width << " cell " << i;
            EXPECT_EQ (toggle.getCell (i).getHeight(), 44);
        }
    }

    // With no cells there is nothing to light and nothing to share the width among. The last two
    // calls only have to return.
    SegToggle empty (model, {});
    EXPECT_EQ (empty.getBounds(), juce::Rectangle<int> (0, 0, 0, 44));
    empty.refreshFromParameter();
    empty.setSize (100, 44);
}

TEST_F (SmallControls, ClickWritesTheChoiceInOneGestureThenReports)
{
    SegToggle toggle (model, modelLabels());
    HostGestureLog log (model);
    std::vector<int> reported;
    // The parameter is read inside the callback because the order could no longer be seen
    // afterwards: a listener that reads the parameter on a report must find the new value there.
    toggle.onChange = [&] (int index)
    {
        EXPECT_EQ (model.getIndex(), index) << "the parameter is written before the report";
        reported.push_back (index);
    };

    EXPECT_EQ (litCells (toggle), std::vector<int> { 0 });

    toggle.getCell (0).triggerClick();   // the lit cell: nothing
    // The condition never holds, so the pump runs for its whole time and an unwanted report gets
    // its chance to arrive.
    pumpMessagesUntil ([] { return false; }, 30);
    EXPECT_TRUE (log.events().empty());
    EXPECT_TRUE (reported.empty());

    toggle.getCell (2).triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! reported.empty(); }));
    EXPECT_EQ (model.getIndex(), 2);
    // One begin, one value and one end: the host sees the click as a single edit.
    EXPECT_EQ (log.kinds(), "bve");
    EXPECT_EQ (reported, std::vector<int> { 2 });
    EXPECT_EQ (litCells (toggle), std::vector<int> { 2 });
}

TEST_F (SmallControls, ExtraCellSetsTheLastChoiceAndReportsItsOwnIndex)
{
    // Three cells on a parameter with two choices. Index 2 is limited to choice 1 for the write,
    // but the callback still gets 2, which lets the owner tell "extra" from "hz". The lit cell
    // follows the parameter, so it is cell 1.
    SegToggle toggle (detune, { "ct", "hz", "extra" });
    HostGestureLog log (detune);
    std::vector<int> reported;
    toggle.onChange = [&] (int index) { reported.push_back (index); };

    toggle.selectIndex (2);
    EXPECT_EQ (detune.getIndex(), 1);
    EXPECT_EQ (log.kinds(), "bve");
    EXPECT_EQ (litCells (toggle), std::vector<int> { 1 });

    // Already at the last choice: no write and no gesture, but the click is still reported.
    log.clear();
    toggle.selectIndex (2);
    EXPECT_TRUE (log.events().empty());
    EXPECT_EQ (reported, (std::vector<int> { 2, 2 }));
}

TEST_F (SmallControls, HostAutomationRelightsTheCellOnTheMessageThread)
{
    SegToggle toggle (model, modelLabels());

    // Plays the part of a host that writes from its own thread. The join makes sure the write is
    // complete before the cells are looked at; as this thread has not pumped messages yet, the old
    // cell must still be lit.
    std::thread automation ([this] { model.setValueNotifyingHost (model.convertTo0to1 (3.0f)); });
    automation.join();

    EXPECT_EQ (litCells (toggle), std::vector<int> { 0 }) << "nothing is touched off the message thread";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return litCells (toggle) == std::vector<int> { 3 }; }));

    // A value beyond the last cell lights none.
    SegToggle shortToggle (model, { "ladder", "diode" });
    // The parameter is still at 3 from the automation above, and this toggle has only cells 0 and
    // 1. No pumping is needed, as the constructor already takes the parameter's value into
    // account.
    EXPECT_TRUE (litCells (shortToggle).empty());
}

TEST_F (SmallControls, ToggleGoneBeforeItsQueuedRefreshIsSafe)
{
    auto toggle = std::make_unique<SegToggle> (model, modelLabels());
    // The order is the point: the write leaves a refresh waiting, the toggle is destroyed, and
    // only then does the loop run. A refresh that still reached the toggle would use freed memory.
    // There is no result to compare, so getting to the end is the pass.
    model.setValueNotifyingHost (model.convertTo0to1 (1.0f));
    toggle.reset();
    zelvane::test::pumpMessagesFor (30);
    SUCCEED();
}

TEST_F (SmallControls, RadioGroupsAreNewPerToggle)
{
    SegToggle first (model, modelLabels());
    SegToggle second (detune, { "ct", "hz" });

    // Only a lower bound for the first id, since toggles made earlier in the same process have
    // used up ids as well. The second is exactly one higher because it is built straight after the
    // first.
    EXPECT_GE (first.getRadioGroupId(), 1001);
    EXPECT_EQ (second.getRadioGroupId(), first.getRadioGroupId() + 1);
    EXPECT_EQ (first.getCell (3).getRadioGroupId(), first.getRadioGroupId());
    EXPECT_EQ (second.getCell (0).getRadioGroupId(), second.getRadioGroupId());

    // Within one toggle the cells are radio buttons: lighting one turns the lit one off.
    first.getCell (1).setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (litCells (first), std::vector<int> { 1 });
}

TEST_F (SmallControls, DropdownListsTheChoicesUpperCasedAndFollowsTheParameter)
{
    ChoiceDropdown dropdown (host.apvts, "phaseMode", "Phase mode");
    auto& box = dropdown.getBox();

    // Item ids are the choice index plus 1, because a JUCE ComboBox keeps id 0 for "nothing
    // selected". The default choice 2 therefore shows as selected id 3.
    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemText (0), "FREE");
    EXPECT_EQ (box.getItemId (2), 3);
    EXPECT_EQ (box.getHelpText(), "Choose phase mode.");
    EXPECT_EQ (box.getTitle(), "Phase mode");
    EXPECT_EQ (box.getTooltip(), "Phase mode");
    EXPECT_EQ (box.getSelectedId(), 3);

    // The wheel passes over the box without changing the choice.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -1.0f;
    box.mouseWheelMove (zelvane::test::MouseDriver (box).event ({ 10.0f, 10.0f }, {}), wheel);
    EXPECT_EQ (box.getSelectedId(), 3);

    auto& phase = *host.apvts.getParameter ("phaseMode");
    HostGestureLog log (phase);
    // Id 2 is choice 1. The synchronous notification makes the box tell its listeners before the
    // call returns, so the parameter can be read on the next line without pumping.
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (phase).getIndex(), 1);
    EXPECT_TRUE (log.writesAreInsideGestures());

    // The other direction: 0.0 is choice 0 and so id 1, and it reaches the box only once messages
    // are pumped.
    phase.setValueNotifyingHost (0.0f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return box.getSelectedId() == 1; }));

    dropdown.setSize (140, 44);
    EXPECT_EQ (box.getBounds(), dropdown.getLocalBounds());

    // A parameter of another type and an identifier that is not in the tree both have to give an
    // empty list, not a failed cast or a null access.
    ChoiceDropdown notAChoice (host.apvts, "level", "Level");
    EXPECT_EQ (notAChoice.getBox().getNumItems(), 0);
    ChoiceDropdown missing (host.apvts, "nothing", "Nothing");
    EXPECT_EQ (missing.getBox().getNumItems(), 0);
}

TEST_F (SmallControls, EveryControlPaintsAtItsSizeAndAtNoSize)
{
    zelvane::ui::LookAndFeel lookAndFeel;
    TabButton tab ("legato");
    SegCell cell ("hz");
    SegToggle toggle (model, modelLabels());
    ChoiceDropdown dropdown (host.apvts, "phaseMode", "Phase mode");
    dropdown.setSize (140, 44);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &tab, &cell, &toggle, &dropdown })
    {
        c->setLookAndFeel (&lookAndFeel);
        // The normal size is read once, before the paint checks start. The 0 x 0 and 1 x 1 cases
        // are there for insets and margins larger than the control itself.
        const auto size = c->getBounds();
        for (auto [w, h] : { std::pair { size.getWidth(), size.getHeight() }, std::pair { 0, 0 }, std::pair { 1, 1 } })
            EXPECT_TRUE (zelvane::test::paintsAtSize (*c, w, h)) << w << " x " << h;
        c->setLookAndFeel (nullptr);
    }
}

TEST_F (SmallControls, SnapshotsOfTheMainStates)
{
    // Declared before the controls so that it outlives them; the two controls that use it let go
    // of it at the end.
    zelvane::ui::LookAndFeel lookAndFeel;
    zelvane::test::SnapshotSheet sheet;

    TabButton tab ("legato");
    tab.setLookAndFeel (&lookAndFeel);
    // The tab goes in once per state, so the order of adds and changes decides what the sheet
    // shows: normal, hovered, switched on, and switched on but disabled.
    sheet.add (tab);
    tab.setState (juce::Button::buttonOver);
    sheet.add (tab);
    tab.setToggleState (true, juce::dontSendNotification);
    tab.setState (juce::Button::buttonNormal);
    sheet.add (tab);
    tab.setEnabled (false);
    sheet.add (tab);
    TabButton longTab ("a very long tab caption");
    sheet.add (longTab);

    SegToggle toggle (model, modelLabels());
    toggle.setGap (4);
    sheet.add (toggle);
    toggle.getCell (1).setState (juce::Button::buttonOver);
    sheet.add (toggle);
    toggle.getCell (1).setState (juce::Button::buttonNormal);

    SegToggle narrow (detune, { "ct", "hz" });
    sheet.add (narrow);

    SegCell wrapped ("post filter");
    // Overrides the width that the cell took from its label, to show two words in a narrow cell.
    wrapped.setSize (60, 44);
    sheet.add (wrapped);

    ChoiceDropdown dropdown (host.apvts, "phaseMode", "Phase mode");
    dropdown.setLookAndFeel (&lookAndFeel);
    dropdown.setSize (140, 44);
    sheet.add (dropdown);

    EXPECT_TRUE (sheet.write ("small-controls").existsAsFile());

    tab.setLookAndFeel (nullptr);
    dropdown.setLookAndFeel (nullptr);
}
