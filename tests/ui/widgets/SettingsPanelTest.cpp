/*
 * Drives a SettingsPanel the way its owner does: state goes in through setDisplayScale and
 * setTooltipsShown, and clicks come back out through four callbacks that the fixture records in
 * vectors. Button::triggerClick only queues the click, so a test has to pump the message loop
 * before it looks at the records. The scale buttons merely ask, and stay as they were until the
 * owner sets a scale, while the tooltip pair switches on the click itself. Layout, titles, version
 * texts and a picture written to disk are checked on the same fixture.
 */
#include "ui/widgets/SettingsPanel.h"

#include "ui/LookAndFeel.h"

#include "support/MessagePump.h"
#include "support/Snapshot.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using zelvane::test::pumpMessagesFor;
using zelvane::test::pumpMessagesUntil;
using zelvane::ui::widgets::SettingsPanel;

/** The page at the size the editor gives it, with every report recorded. */
struct SettingsPanelFixture : ::testing::Test
{
    // The page gets a non-zero origin on purpose: the child bounds expected below are relative to
    // the page, so 888 and 132 must not show up in them.
    SettingsPanelFixture()
    {
        panel.setLookAndFeel (&lookAndFeel);
        panel.setBounds (888, 132, 420, 636);

        // The callbacks append instead of overwriting, so a click that is reported twice shows up
        // as an extra element.
        panel.onScaleChosen = [this] (float scale) { scales.push_back (scale); };
        panel.onTooltipsChosen = [this] (bool on) { tooltips.push_back (on); };
        panel.onRevealUserFolder = [this] { calls.push_back ("reveal"); };
        panel.onClose = [this] { calls.push_back ("close"); };
    }

    // A component does not own its look and feel, so the page lets go of it here. The member order
    // helps too: lookAndFeel is declared before panel and is therefore destroyed after it.
    ~SettingsPanelFixture() override { panel.setLookAndFeel (nullptr); }

    // Returns one flag per scale button in table order, so that a comparison also catches two lit
    // buttons or none.
    std::vector<bool> scaleStates() const
    {
        std::vector<bool> states;
        for (const auto& button : panel.scaleButtons)
            states.push_back (button.getToggleState());
        return states;
    }

    zelvane::ui::LookAndFeel lookAndFeel;
    SettingsPanel panel;
    std::vector<float> scales;
    std::vector<bool> tooltips;
    std::vector<juce::String> calls;
};
} // namespace

TEST_F (SettingsPanelFixture, LaysOutItsSectionsDownThePage)
{
    // Rows are 388 wide, which is 420 less a 16 px margin on both sides. Gaps between buttons are
    // 4 px: 4 * 94 + 3 * 4 = 388 for the scales and 2 * 192 + 4 = 388 for the tooltips. Downwards,
    // a 22 px heading and 8 px of space lead from 76 to 106, and a 44 px button row and 8 px more
    // lead to 158.
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> expected {
        { &panel.titleLabel,          { 16, 27, 344, 22 } },
        { &panel.closeButton,         { 360, 16, 44, 44 } },
        { &panel.displayHeading,      { 16, 76, 388, 22 } },
        { &panel.scaleButtons[0],     { 16, 106, 94, 44 } },
        { &panel.scaleButtons[1],     { 114, 106, 94, 44 } },
        { &panel.scaleButtons[2],     { 212, 106, 94, 44 } },
        { &panel.scaleButtons[3],     { 310, 106, 94, 44 } },
        { &panel.tooltipsOnButton,    { 16, 158, 192, 44 } },
        { &panel.tooltipsOffButton,   { 212, 158, 192, 44 } },
        { &panel.presetsHeading,      { 16, 218, 388, 22 } },
        { &panel.revealButton,        { 16, 248, 388, 44 } },
        { &panel.aboutHeading,        { 16, 308, 388, 22 } },
        { &panel.versionLabel,        { 16, 338, 388, 22 } },
        { &panel.frameworkLabel,      { 16, 360, 388, 22 } },
    };

    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getTitle() << " " << component->getName();

    // Squeezed, every band shrinks to what remains and nothing gets a negative size.
    for (auto [w, h] : { std::pair { 40, 40 }, std::pair { 0, 0 }, std::pair { 100, 700 } })
    {
        panel.setSize (w, h);
        for (auto* child : panel.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << w << " x " << h;
            EXPECT_GE (child->getHeight(), 0) << w << " x " << h;
            // The union with the page equals the page only if the child lies inside it, so this is
            // a containment test. A child squeezed to nothing passes wherever it is.
            EXPECT_TRUE (panel.getLocalBounds().getUnion (child->getBounds()) == panel.getLocalBounds()
                         || child->getBounds().isEmpty()) << w << " x " << h << " " << child->getTitle();
        }
    }
}

TEST_F (SettingsPanelFixture, ScaleButtonsShowTheOwnersScaleAndOnlyReportClicks)
{
    // The 1.0 row has to stay last: the click further down expects "100%" to be the lit button
    // when it starts.
    const std::pair<float, std::vector<bool>> cases[] {
        { 1.25f, { false, false, true, false } },
        { 0.75f, { true, false, false, false } },
        { 1.1f,  { false, false, false, false } },   // off the table: none
        { 1.0f,  { false, true, false, false } },
    };

    for (const auto& [scale, states] : cases)
    {
        panel.setDisplayScale (scale);
        EXPECT_EQ (scaleStates(), states) << scale;
    }
    // Setting the scale from outside must not be reported back, or an owner that answers reports
    // by calling the setter would be called again for its own change.
    EXPECT_TRUE (scales.empty());

    // "150" at scale 1: reported once, and "100" stays selected until the owner says otherwise.
    panel.scaleButtons[3].triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! scales.empty(); }));
    // The wait above ends at the first report. Pumping on gives a second one time to arrive, so
    // that the exact comparison below can catch it.
    pumpMessagesFor (30);
    EXPECT_EQ (scales, std::vector<float> { 1.5f });
    EXPECT_EQ (scaleStates(), (std::vector<bool> { false, true, false, false }));

    const char* titles[] { "75% editor scale", "100% editor scale", "125% editor scale", "150% editor scale" };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (panel.scaleButtons[i].getTitle(), titles[i]);
        EXPECT_EQ (panel.scaleButtons[i].getTooltip(), titles[i]);
        EXPECT_EQ (panel.scaleButtons[i].getRadioGroupId(), 7331);
    }
}

TEST_F (SettingsPanelFixture, TooltipButtonsReportEveryClickAndStayExclusive)
{
    // As with the scale, the owner's setter changes the buttons without a report.
    panel.setTooltipsShown (true);
    EXPECT_TRUE (tooltips.empty());

    // ON while on: reported again, stays on.
    panel.tooltipsOnButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tooltips.size() == 1; }));
    EXPECT_TRUE (panel.tooltipsOnButton.getToggleState());
    EXPECT_FALSE (panel.tooltipsOffButton.getToggleState());

    // OFF: one report, not one for ON going off as well.
    panel.tooltipsOffButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tooltips.size() >= 2; }));
    // Extra time for a third report, which would come if the ON button's change of state were
    // reported too.
    pumpMessagesFor (30);
    EXPECT_EQ (tooltips, (std::vector<bool> { true, false }));
    EXPECT_FALSE (panel.tooltipsOnButton.getToggleState());
    EXPECT_TRUE (panel.tooltipsOffButton.getToggleState());

    // The setter also works against the last click: OFF was chosen by hand, and the owner can
    // still put ON back.
    panel.setTooltipsShown (true);
    EXPECT_TRUE (panel.tooltipsOnButton.getToggleState());
    EXPECT_FALSE (panel.tooltipsOffButton.getToggleState());
    EXPECT_EQ (panel.tooltipsOnButton.getTitle(), "Show tooltips");
    EXPECT_EQ (panel.tooltipsOffButton.getTitle(), "Hide tooltips");
}

TEST_F (SettingsPanelFixture, RevealAndCloseCallTheirCallbacksAndAreSkippedWhenEmpty)
{
    // Both clicks are queued before the loop runs, so the recorded order also shows that they are
    // handled in the order they were made.
    panel.revealButton.triggerClick();
    panel.closeButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return calls.size() == 2; }));
    EXPECT_EQ (calls, (std::vector<juce::String> { "reveal", "close" }));
    EXPECT_EQ (panel.revealButton.getTitle(), "Reveal user preset folder");
    EXPECT_EQ (panel.closeButton.getTitle(), "Close settings");

    // None of the callbacks is set on this panel. There is no value to compare: the test passes if
    // the four clicks are handled without a crash or an exception.
    SettingsPanel bare;
    for (auto* button : std::initializer_list<juce::Button*> { &bare.revealButton, &bare.closeButton, &bare.scaleButtons[0],
                                                               &bare.tooltipsOnButton })
        button->triggerClick();
    pumpMessagesFor (40);
}

TEST_F (SettingsPanelFixture, AboutShowsTheProgramAndFrameworkVersions)
{
    // The program version is spelled out here, so this test has to be edited along with the
    // version number. The framework text below is built from JUCE's own macros and follows an
    // upgrade by itself.
    EXPECT_EQ (SettingsPanel::versionText(), "Zelvane 0.2.34");
    EXPECT_EQ (panel.versionLabel.getText(), "Zelvane 0.2.34");

    const auto framework = juce::String ("JUCE v") + juce::String (JUCE_MAJOR_VERSION) + "."
                           + juce::String (JUCE_MINOR_VERSION) + "." + juce::String (JUCE_BUILDNUMBER);
    EXPECT_EQ (panel.frameworkLabel.getText(), framework);
    EXPECT_TRUE (panel.isOpaque());
}

TEST_F (SettingsPanelFixture, Snapshot)
{
    panel.setDisplayScale (1.25f);
    panel.setTooltipsShown (true);
    zelvane::test::writeSnapshot (panel, "settings-panel");

    zelvane::test::SnapshotSheet sheet (2.0f);
    sheet.add (panel);
    // Only the existence of the file is checked, not its pixels; how the page looks has to be
    // judged by eye.
    EXPECT_TRUE (sheet.write ("settings-panel-enlarged").existsAsFile());
}
