/*
 * Checks the sub and noise strips against a parameter tree: their fixed layout, the link between
 * level knobs and parameters, and the settings reachable through the knobs' menus. The menus are
 * read and picked from as data, without being opened on screen, and a gesture log shows what the
 * host would hear. Most tests use a full processor from the fixture; one uses a tree with a single
 * parameter to show that the strips cope with missing ones.
 */
#include "ui/widgets/NoiseStrip.h"
#include "ui/widgets/SubStrip.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"

#include "support/HostGestureLog.h"
#include "support/KnobWidgetTestAccess.h"
#include "support/MessagePump.h"
#include "support/ParameterTreeFixture.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>

namespace
{
using zelvane::test::HostGestureLog;
using zelvane::ui::widgets::KnobWidget;
using zelvane::ui::widgets::KnobWidgetTestAccess;
using zelvane::ui::widgets::NoiseStrip;
using zelvane::ui::widgets::SubStrip;
using Rect = juce::Rectangle<int>;

// fromUTF8 is needed because juce::String expects plain ASCII when it is built directly from a
// char pointer.
const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");

/** The knob-menu submenus in order, as title and submenu. */
std::vector<std::pair<juce::String, const juce::PopupMenu*>> submenus (const juce::PopupMenu& menu)
{
    // The pointers in the result belong to the menu passed in, so that menu must stay alive and
    // unchanged while they are used.
    std::vector<std::pair<juce::String, const juce::PopupMenu*>> found;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr)
            found.emplace_back (it.getItem().text, it.getItem().subMenu.get());
    return found;
}

std::vector<juce::String> titles (const juce::PopupMenu& menu)
{
    std::vector<juce::String> result;
    for (const auto& [title, submenu] : submenus (menu))
        result.push_back (title);
    return result;
}

// Runs the item's action directly, as a pick would. An unknown text does nothing here, so a
// misspelt one shows up in the expectations that follow the call.
void choose (const juce::PopupMenu& submenu, const juce::String& itemText)
{
    for (juce::PopupMenu::MenuItemIterator it (submenu); it.next();)
        if (it.getItem().text == itemText && it.getItem().action)
            it.getItem().action();
}

struct Strips : ::testing::Test
{
    ZelvaneAudioProcessor processor;
    // The lookup result is dereferenced unchecked, so the ID must exist in the processor's tree.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
    // Turns the host's 0 to 1 value back into the parameter's own unit, such as decibels for a
    // level.
    float plain (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }
};
} // namespace

//==================================================================================================
TEST_F (Strips, ControlsSitAtTheirFixedBoundsAndBindTheLevels)
{
    SubStrip sub (processor.apvts);
    NoiseStrip noise (processor.apvts);

    EXPECT_EQ (sub.getBounds(), Rect (0, 0, 96, 420));
    EXPECT_EQ (sub.getLevelKnob().getBounds(), Rect (0, 324, 96, 96));
    EXPECT_EQ (noise.getBounds(), Rect (0, 0, 204, 420));
    // The knob is centred in the strip: 76 + 52 / 2 = 102, half of 204.
    EXPECT_EQ (noise.getLevelKnob().getBounds(), Rect (76, 270, 52, 96));

    auto* colours = noise.getColourToggle();
    ASSERT_NE (colours, nullptr);
    EXPECT_EQ (colours->getBounds(), Rect (8, 116, 188, 80));
    EXPECT_EQ (colours->getGap(), 4);
    EXPECT_EQ (colours->getCell (2).getButtonText(), "BROWN");
    // Three cells of 60 and two gaps of 4 fill the toggle's 188 pixels, so the second cell starts
    // at 60 + 4 = 64.
    EXPECT_EQ (colours->getCell (1).getBounds(), Rect (64, 0, 60, 80));

    // One level is driven from the parameter and the other from the knob, which covers both
    // directions of the link. No messages are pumped in between, so each side has to follow at
    // once.
    parameter ("subLevel").setValueNotifyingHost (parameter ("subLevel").convertTo0to1 (-12.0f));
    EXPECT_NEAR (sub.getLevelKnob().getValue(), -12.0, 1.0e-4);
    noise.getLevelKnob().setValue (-30.0, juce::sendNotificationSync);
    EXPECT_NEAR (plain ("noiseLevel"), -30.0f, 1.0e-4f);

    // Neither level knob is a matrix destination on the canvas.
    EXPECT_FALSE (sub.getLevelKnob().isModulatable());
    EXPECT_FALSE (noise.getLevelKnob().isModulatable());
}

TEST_F (Strips, LevelKnobMenusEditTheSettingsThatHaveNoControl)
{
    SubStrip sub (processor.apvts);
    NoiseStrip noise (processor.apvts);

    const auto subMenu = KnobWidgetTestAccess::menu (sub.getLevelKnob());
    EXPECT_EQ (titles (subMenu), (std::vector<juce::String> { "Sub mode" + dot + "sine", "Sub wave" + dot + "saw",
                                                              "Sub DCW" + dot + "0%", "Sub routing" + dot + "pre drive" }));
    const auto noiseMenu = KnobWidgetTestAccess::menu (noise.getLevelKnob());
    EXPECT_EQ (titles (noiseMenu), std::vector<juce::String> { "Noise routing" + dot + "0%" });

    // Each pick is one host gesture.
    HostGestureLog log ({ &parameter ("subMode"), &parameter ("subRouting") });
    // The indices follow the title order asserted above: 0 is the mode and 3 the routing. The log
    // spells each pick as begin, value, end, so two picks read "bvebve".
    choose (*submenus (subMenu)[0].second, "pd");
    choose (*submenus (subMenu)[3].second, "post filter");
    EXPECT_EQ (plain ("subMode"), 1.0f);
    EXPECT_EQ (plain ("subRouting"), 1.0f);
    EXPECT_EQ (log.kinds(), "bvebve");

    // The ticked choice again: nothing reaches the host, the sound stays unedited.
    processor.setPresetInfo ("Init", {});
    // Without this the six events of the earlier picks would still be in the log and hide whether
    // the repeated pick sent anything.
    log.clear();
    // Building the menu and picking from it stay in one statement, because a menu returned by
    // value lives just until the statement ends and the submenu pointer dies with it.
    choose (*submenus (KnobWidgetTestAccess::menu (sub.getLevelKnob()))[0].second, "pd");
    EXPECT_TRUE (log.events().empty());
    EXPECT_FALSE (processor.isPresetDirty());

    // The menu shows the values as they are when it opens.
    parameter ("noiseRouting").setValueNotifyingHost (0.25f);
    // A second menu has to be built, since the titles of the first already hold the text "0%".
    EXPECT_EQ (titles (KnobWidgetTestAccess::menu (noise.getLevelKnob())),
               std::vector<juce::String> { "Noise routing" + dot + "25%" });
}

TEST (NoiseStrip, WithoutAChoiceColourHasNoToggle)
{
    // The colour is a float here instead of a choice, so there are no named options to make cells
    // from. No sub parameter exists at all, which leaves the sub knob's menu without submenus.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "noiseColour", 1 }, "noise colour",
                                                             juce::NormalisableRange<float> (0.0f, 2.0f), 0.0f));
    zelvane::test::ParameterTreeProcessor host (std::move (layout));

    NoiseStrip noise (host.apvts);
    SubStrip sub (host.apvts);
    EXPECT_EQ (noise.getColourToggle(), nullptr);
    EXPECT_TRUE (submenus (KnobWidgetTestAccess::menu (sub.getLevelKnob())).empty());
    EXPECT_TRUE (zelvane::test::paintsAtSize (noise, 204, 420));
    EXPECT_TRUE (zelvane::test::paintsAtSize (sub, 96, 420));
}

TEST_F (Strips, Snapshots)
{
    // Declared before the strips that point to it, so it is destroyed after them.
    zelvane::ui::LookAndFeel lookAndFeel;
    SubStrip sub (processor.apvts);
    NoiseStrip noise (processor.apvts);
    sub.setLookAndFeel (&lookAndFeel);
    noise.setLookAndFeel (&lookAndFeel);

    parameter ("noiseColour").setValueNotifyingHost (0.5f);
    // With three choices the middle one sits at 0.5 of the range, which is cell 1. The wait makes
    // sure the toggle has caught up before it is drawn.
    ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return noise.getColourToggle()->getCell (1).getToggleState(); }));

    {
        zelvane::test::SnapshotSheet sheet (2.0f);
        sheet.add (sub);
        EXPECT_TRUE (sheet.write ("sub-strip-default").existsAsFile());
    }
    {
        zelvane::test::SnapshotSheet sheet (2.0f);
        sheet.add (noise);
        EXPECT_TRUE (sheet.write ("noise-strip-pink").existsAsFile());
    }

    sub.setLookAndFeel (nullptr);
    noise.setLookAndFeel (nullptr);
}
