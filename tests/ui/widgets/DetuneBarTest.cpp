/*
 * Checks how one detune knob is shared between two parameters, osc2Detune in cents and
 * osc2DetuneHz in hertz, with detuneMode deciding which one it is bound to. A click on the mode
 * toggle converts the value into the other parameter, while mode changes from a loaded state,
 * automation or the knob's menu move just the binding. The rebinding is posted to the message
 * loop, so tests pump messages, mostly through settle(), before looking at the knob, and a drag in
 * progress holds it back until release. HostGestureLog tells these cases apart by the writes it
 * records.
 */
#include "ui/widgets/DetuneBar.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"

#include "support/HostGestureLog.h"
#include "support/KnobWidgetTestAccess.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeFixture.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
using zelvane::test::HostGestureLog;
using zelvane::test::pumpMessagesFor;
using zelvane::test::pumpMessagesUntil;
using zelvane::ui::widgets::DetuneBar;
using Rect = juce::Rectangle<int>;

// Not ASCII, so it has to pass through fromUTF8(); juce::String's plain char constructor expects
// ASCII.
const juce::String degree = juce::String::fromUTF8 ("\xc2\xb0");

struct DetuneBars : ::testing::Test
{
    ZelvaneAudioProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
    // The value in the parameter's own units, such as cents or hertz, rather than 0..1.
    float plain (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    void setPlain (const char* id, float value)
    {
        // Writes without a gesture around it, so a log shows it as a lone value event.
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
    }

    std::vector<juce::AudioProcessorParameter*> detuneParameters()
    {
        return { &parameter ("osc2Detune"), &parameter ("osc2DetuneHz"), &parameter ("detuneMode") };
    }

    /** A state like a saved one, with these detune values, loaded as a preset would be. */
    void loadState (int mode, float cents, float hertz)
    {
        // Starts from the processor's full state and replaces three values, so the other
        // parameters load with what they already had. Values are stored in plain units: the mode
        // as its index, the detunes in cents and hertz.
        auto state = processor.getStateXml();
        for (auto* p : state->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = p->getStringAttribute ("id");
            if (id == "detuneMode")   p->setAttribute ("value", mode);
            if (id == "osc2Detune")   p->setAttribute ("value", cents);
            if (id == "osc2DetuneHz") p->setAttribute ("value", hertz);
        }
        processor.applyStateXml (*state);
    }

    /** Waits for a posted rebinding, then gives any stray second one time to arrive. */
    void settle (DetuneBar& bar, const juce::String& expectedId)
    {
        // The extra 20 ms matter where a test counts writes: a second rebinding that also wrote
        // something would otherwise arrive after the check.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return bar.getBoundDetuneId() == expectedId; }));
        pumpMessagesFor (20);
    }
};

/** The knob-menu submenus, by title, in order. */
std::vector<juce::String> submenuTitles (zelvane::ui::widgets::KnobWidget& knob)
{
    const auto menu = zelvane::ui::widgets::KnobWidgetTestAccess::menu (knob);
    std::vector<juce::String> titles;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr)
            titles.push_back (it.getItem().text);
    return titles;
}
} // namespace

//==================================================================================================
TEST_F (DetuneBars, ControlsSitAtTheirFixedBounds)
{
    DetuneBar bar (processor.apvts);
    EXPECT_EQ (bar.getBounds(), Rect (0, 0, 96, 420));
    ASSERT_NE (bar.getModeToggle(), nullptr);
    EXPECT_EQ (bar.getModeToggle()->getBounds(), Rect (8, 60, 80, 28));
    EXPECT_EQ (bar.getModeToggle()->getCell (0).getButtonText(), "CT");
    EXPECT_EQ (bar.getModeToggle()->getCell (1).getButtonText(), "HZ");
    EXPECT_EQ (bar.getDetuneKnob().getBounds(), Rect (0, 108, 96, 96));
    EXPECT_EQ (bar.getPhaseKnob().getBounds(), Rect (0, 216, 96, 96));
    EXPECT_EQ (bar.getPhaseModeDropdown().getBounds(), Rect (8, 384, 80, 28));
    EXPECT_EQ (bar.getPhaseModeDropdown().getBox().getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_TRUE (bar.getDetuneKnob().isBipolar());
    EXPECT_TRUE (bar.getPhaseKnob().isBipolar());
}

TEST_F (DetuneBars, ClickOnTheModeToggleCarriesTheDetuneOverOnce)
{
    const struct Case
    {
        int fromMode;
        float cents, hertz;     // both parameters before the click
        const char* writtenId;
        // Hertz are the offset from 440: 50 ct gives 440 * (2^(50 / 1200) - 1) = 12.89. Back, 20
        // Hz gives 1200 * log2(460 / 440) = 76.96 and -20 Hz gives 1200 * log2(420 / 440) =
        // -80.54, so equal steps up and down differ in cents.
        float expected;
    } cases[] {
        { 0, 50.0f, 0.0f, "osc2DetuneHz", 12.89f },
        { 0, 100.0f, 0.0f, "osc2DetuneHz", 20.0f },    // 26.16 Hz, clamped to the range
        { 0, -100.0f, 0.0f, "osc2DetuneHz", -20.0f },
        { 1, 0.0f, 20.0f, "osc2Detune", 76.96f },
        { 1, 0.0f, -20.0f, "osc2Detune", -80.54f },
    };

    for (const auto& c : cases)
    {
        setPlain ("detuneMode", (float) c.fromMode);
        setPlain ("osc2Detune", c.cents);
        setPlain ("osc2DetuneHz", c.hertz);
        // Built after the parameters are set, so the knob starts bound to the mode under test; a
        // bar carried over from the last case would react to the set-up writes as well.
        DetuneBar bar (processor.apvts);
        const auto leftId = c.fromMode == 0 ? "osc2Detune" : "osc2DetuneHz";
        // Read back rather than taken from the table, so the exact comparison below is not upset
        // by rounding on the way through 0..1.
        const auto leftValue = plain (leftId);

        HostGestureLog log (detuneParameters());
        // Cell 0 is cents and cell 1 hertz, so 1 - fromMode is the other mode.
        bar.getModeToggle()->getCell (1 - c.fromMode).triggerClick();
        settle (bar, c.writtenId);

        const auto where = juce::String (c.cents) + " ct / " + juce::String (c.hertz) + " Hz";
        EXPECT_NEAR (plain (c.writtenId), c.expected, 0.01f) << where;
        EXPECT_EQ (plain (leftId), leftValue) << where << ": the parameter left behind keeps its value";
        EXPECT_NEAR (bar.getDetuneKnob().getValue(), c.expected, 0.01f) << where;
        // The mode and the converted value, each in one gesture; nothing more once the posted
        // rebinding has run.
        EXPECT_EQ (log.kinds(), "bvebve") << where;
        EXPECT_TRUE (log.writesAreInsideGestures()) << where;
    }
}

TEST_F (DetuneBars, LoadsAndAutomationOfTheModeOnlyRebindTheKnob)
{
    DetuneBar bar (processor.apvts);
    setPlain ("osc2Detune", 50.0f);
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2Detune");

    // A load that switches to Hz keeps the loaded Hz value and leaves the sound unedited.
    loadState (1, 30.0f, 7.5f);
    settle (bar, "osc2DetuneHz");
    // A conversion of the loaded 30 ct would have given 7.69 Hz, so 7.5 shows that the loaded
    // value was left alone.
    EXPECT_NEAR (plain ("osc2DetuneHz"), 7.5f, 1.0e-4f);
    EXPECT_NEAR (plain ("osc2Detune"), 30.0f, 1.0e-4f);
    EXPECT_FALSE (processor.isPresetDirty());
    EXPECT_NEAR (bar.getDetuneKnob().getValue(), 7.5, 1.0e-4);
    EXPECT_EQ (bar.getDetuneKnob().getValueText(), "+7.5 Hz");

    // Automation from another thread, back to cents: only the binding moves. The old binding
    // must not push the knob's value, clamped to the new range, into the parameter it leaves.
    HostGestureLog log (detuneParameters());
    std::thread automation ([this] { setPlain ("detuneMode", 0.0f); });
    automation.join();
    settle (bar, "osc2Detune");
    EXPECT_EQ (log.values().size(), 1u) << "only the automated mode itself";
    EXPECT_NEAR (plain ("osc2DetuneHz"), 7.5f, 1.0e-4f);
    // Converting 7.5 Hz back would give 29.26 ct, far enough from 30 to show up here.
    EXPECT_NEAR (plain ("osc2Detune"), 30.0f, 1.0e-4f);
    EXPECT_EQ (bar.getDetuneKnob().getValueText(), "+30 ct");

    // The knob menu's mode choice is no toggle click either: one framed write of the mode.
    log.clear();
    // Has to stay alive while modeMenu is in use, since that points into it.
    const auto menu = zelvane::ui::widgets::KnobWidgetTestAccess::menu (bar.getDetuneKnob());
    const juce::PopupMenu* modeMenu = nullptr;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text.startsWith ("Detune mode"))
            modeMenu = it.getItem().subMenu.get();
    ASSERT_NE (modeMenu, nullptr);
    for (juce::PopupMenu::MenuItemIterator it (*modeMenu); it.next();)
        if (it.getItem().text == "hz")
            it.getItem().action();
    settle (bar, "osc2DetuneHz");
    EXPECT_NEAR (plain ("osc2DetuneHz"), 7.5f, 1.0e-4f);
    // A toggle click would log "bvebve", with the converted detune written in a gesture of its
    // own.
    EXPECT_EQ (log.kinds(), "bve");
}

TEST_F (DetuneBars, ModeAutomatedDuringADetuneDragMovesTheKnobWhenTheDragEnds)
{
    DetuneBar bar (processor.apvts);
    bar.setSize (96, 420);
    // The mode is left out of this log, so its automated write does not count among the detune
    // events.
    HostGestureLog log ({ &parameter ("osc2Detune"), &parameter ("osc2DetuneHz") });
    zelvane::test::MouseDriver mouse (bar.getDetuneKnob());
    const juce::Point<float> centre { 48.0f, 26.0f };

    mouse.press (centre);
    mouse.drag (centre.translated (0.0f, -20.0f));
    setPlain ("detuneMode", 1.0f);
    // Long enough for a posted rebinding to be delivered, had the open gesture not held it back.
    pumpMessagesFor (30);
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2Detune") << "not while the gesture is open";

    mouse.drag (centre.translated (0.0f, -40.0f));
    mouse.release (centre.translated (0.0f, -40.0f));
    // No pumping here: the binding has already moved when the release returns.
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2DetuneHz");

    EXPECT_GT (plain ("osc2Detune"), 0.0f);
    // Neither the rest of the drag nor a conversion has reached the hertz parameter.
    EXPECT_EQ (plain ("osc2DetuneHz"), 0.0f);
    EXPECT_EQ (log.count ('b'), 1);
    EXPECT_TRUE (log.writesAreInsideGestures());
}

TEST_F (DetuneBars, BarGoneBeforeItsQueuedRebindingIsSafe)
{
    auto bar = std::make_unique<DetuneBar> (processor.apvts);
    setPlain ("osc2Detune", 40.0f);
    HostGestureLog log (detuneParameters());

    setPlain ("detuneMode", 1.0f);
    // Destroyed before the message loop gets to run, so the rebinding is still queued and comes up
    // for delivery below with no bar to act on.
    bar.reset();
    pumpMessagesFor (30);

    EXPECT_EQ (log.values().size(), 1u);
    EXPECT_NEAR (plain ("osc2Detune"), 40.0f, 1.0e-4f);
}

TEST_F (DetuneBars, KnobMenusOfferTheModes)
{
    DetuneBar bar (processor.apvts);
    const auto dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
    // Each title carries the current choice after the dot, here the defaults.
    EXPECT_EQ (submenuTitles (bar.getDetuneKnob()), std::vector<juce::String> { "Detune mode" + dot + "cents" });
    EXPECT_EQ (submenuTitles (bar.getPhaseKnob()), std::vector<juce::String> { "Phase mode" + dot + "per" });
}

TEST (DetuneBar, TextsRoundFirstAndSignWhatTheyShow)
{
    const struct Case
    {
        // Rounding comes before the sign is chosen: 0.4 ct becomes 0 and gets no plus, 0.6 becomes
        // 1 and does. Hertz do the same at one decimal, so -0.04 shows as 0.0 without a minus.
        juce::String (*format) (double);
        double value;
        juce::String text;
    } cases[] {
        { DetuneBar::formatDetuneCents, 12.4, "+12 ct" },
        { DetuneBar::formatDetuneCents, 0.4, "0 ct" },
        { DetuneBar::formatDetuneCents, 0.6, "+1 ct" },
        { DetuneBar::formatDetuneCents, 0.5, "0 ct" },      // halves to even
        { DetuneBar::formatDetuneCents, 1.5, "+2 ct" },
        { DetuneBar::formatDetuneCents, -0.4, "0 ct" },
        { DetuneBar::formatDetuneCents, -7.0, "-7 ct" },    // ASCII hyphen-minus
        { DetuneBar::formatDetuneHz, 2.5, "+2.5 Hz" },
        { DetuneBar::formatDetuneHz, 0.0, "0.0 Hz" },
        { DetuneBar::formatDetuneHz, 0.04, "0.0 Hz" },
        { DetuneBar::formatDetuneHz, -0.04, "0.0 Hz" },
        { DetuneBar::formatDetuneHz, -1.26, "-1.3 Hz" },
        { DetuneBar::formatDetuneHz, 20.0, "+20.0 Hz" },
        { DetuneBar::formatPhaseOffset, 90.0, "+90" + degree },
        { DetuneBar::formatPhaseOffset, 0.0, "0" + degree },
        { DetuneBar::formatPhaseOffset, -45.0, "-45" + degree },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), c.text) << c.value;
}

TEST (DetuneBar, ConversionsAreRelativeTo440Hz)
{
    EXPECT_NEAR (DetuneBar::centsToHz (50.0f), 12.89f, 0.01f);
    // An octave up from 440 Hz is another 440 Hz. That is far beyond the parameter's 20 Hz limit,
    // so the clamping seen after a click is not part of the conversion.
    EXPECT_NEAR (DetuneBar::centsToHz (1200.0f), 440.0f, 1.0e-3f);
    EXPECT_EQ (DetuneBar::centsToHz (0.0f), 0.0f);
    EXPECT_NEAR (DetuneBar::hzToCents (20.0f), 76.96f, 0.01f);
    EXPECT_NEAR (DetuneBar::hzToCents (-20.0f), -80.54f, 0.01f);
    EXPECT_NEAR (DetuneBar::hzToCents (DetuneBar::centsToHz (-37.0f)), -37.0f, 1.0e-3f);
}

TEST_F (DetuneBars, KnobsShowTheReferenceMarkAtZero)
{
    DetuneBar bar (processor.apvts);
    const auto mark = juce::String::fromUTF8 ("\xe2\x80\x94");
    // At exactly 0 a dedicated mark replaces the formatter's text.
    EXPECT_EQ (bar.getDetuneKnob().getValueText(), mark);
    EXPECT_EQ (bar.getPhaseKnob().getValueText(), mark);

    setPlain ("osc2PhaseOffset", -45.0f);
    EXPECT_EQ (bar.getPhaseKnob().getValueText(), "-45" + degree);
}

TEST (DetuneBar, WithoutAChoiceModeStaysOnCentsWithNoToggle)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "osc2Detune", 1 }, "detune",
                                                             juce::NormalisableRange<float> (-100.0f, 100.0f), 0.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "osc2DetuneHz", 1 }, "detune hz",
                                                             juce::NormalisableRange<float> (-20.0f, 20.0f), 0.0f));
    // A switch that is on, where a choice index of 1 would mean hertz; the bar still stays on
    // cents because this is no choice parameter.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "detuneMode", 1 }, "detune mode", true));
    zelvane::test::ParameterTreeProcessor host (std::move (layout));

    DetuneBar bar (host.apvts);
    EXPECT_EQ (bar.getModeToggle(), nullptr);
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2Detune");
    bar.rebindDetuneKnob (true);
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2Detune");
    // This tree has no phase mode parameter to fill the dropdown from.
    EXPECT_EQ (bar.getPhaseModeDropdown().getBox().getNumItems(), 0);
    EXPECT_TRUE (zelvane::test::paintsAtSize (bar, 96, 420));
}

TEST_F (DetuneBars, Snapshot)
{
    // A component refers to its look-and-feel without owning it, so this one is declared first to
    // outlive the bar, and it is detached at the end.
    zelvane::ui::LookAndFeel lookAndFeel;
    DetuneBar bar (processor.apvts);
    bar.setLookAndFeel (&lookAndFeel);
    {
        zelvane::test::SnapshotSheet sheet (2.0f);
        sheet.add (bar);
        EXPECT_TRUE (sheet.write ("detune-bar-default").existsAsFile());
    }

    setPlain ("detuneMode", 1.0f);
    setPlain ("osc2DetuneHz", -3.4f);
    setPlain ("osc2PhaseOffset", 90.0f);
    // Without the wait the picture could still show the cents binding.
    settle (bar, "osc2DetuneHz");
    {
        zelvane::test::SnapshotSheet sheet (2.0f);
        sheet.add (bar);
        EXPECT_TRUE (sheet.write ("detune-bar-hz").existsAsFile());
    }
    bar.setLookAndFeel (nullptr);
}
