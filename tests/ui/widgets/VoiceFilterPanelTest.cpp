/*
 * Tests the filter panel against a real processor: where its controls sit, what its knobs are
 * wired to and write, and how the section dims when it is switched off. Changes go in through the
 * parameters, as a host would make them, and the tests then read the panel's state, alpha values
 * or pixels. Effects that arrive through the message loop need the loop pumped before they are
 * checked. The last test destroys the panel and two cards while such messages are still waiting.
 */
#include "ui/widgets/VoiceFilterPanel.h"
#include "ui/widgets/DriveCard.h"
#include "ui/widgets/LfoCard.h"

#include "dsp/ModulationTypes.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"

#include "support/MessagePump.h"
#include "support/ParameterTreeFixture.h"
#include "support/SnapshotSheet.h"
#include "support/WiredKnobs.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
namespace dsp = zelvane::dsp;
using zelvane::ui::widgets::VoiceFilterPanel;

// GoogleTest builds a new fixture for each test, so parameter changes do not leak from one to the
// next. Panels are locals of the test bodies and therefore go before the processor they refer to.
struct FilterPanel : ::testing::Test
{
    ZelvaneAudioProcessor processor;

    // getParameter gives nullptr for an unknown ID, and it is dereferenced here, so the ID has to
    // exist in the layout.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
    // setValueNotifyingHost expects 0..1, so the plain value is converted first; 440 can be passed
    // as 440 Hz.
    void setPlain (const char* id, float value) { parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value)); }
};

/** Pixels that differ between two pictures of the same size. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

// The controls that fade with the section. The enable chip is left out because it keeps full
// alpha. The toggle and knob getters can return nullptr when a parameter is missing, so use this
// only for a panel built on the full layout.
std::vector<juce::Component*> dimmableControls (const VoiceFilterPanel& panel)
{
    return { panel.getModelToggle(), panel.getCutoffKnob(), panel.getResonanceKnob(),
             &panel.getResponseStrip(), &panel.getEnvelopeRow(), panel.getEnvAmountKnob() };
}
} // namespace

//==================================================================================================
TEST_F (FilterPanel, PlacesItsControlsAndWiresTheThreeKnobs)
{
    VoiceFilterPanel panel (processor.apvts, processor);
    // No setSize call comes first: the panel has to take its size in its constructor.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 636, 204));

    // Bounds are x, y, width and height within the panel, so moving a control there means changing
    // its row here.
    const struct { juce::Component* child; juce::Rectangle<int> bounds; } expected[] {
        { &panel.getEnableChip(),     { 332, 26, 80, 44 } },
        { panel.getModelToggle(),     { 116, 8, 188, 80 } },
        { panel.getCutoffKnob(),      { 454, 0, 52, 96 } },
        { panel.getResonanceKnob(),   { 562, 0, 52, 96 } },
        { &panel.getResponseStrip(),  { 8, 116, 188, 80 } },
        { &panel.getEnvelopeRow(),    { 224, 116, 296, 80 } },
        { panel.getEnvAmountKnob(),   { 554, 108, 68, 96 } },
    };
    for (const auto& e : expected)
    {
        // A control whose parameter is missing is nullptr; stop before its bounds are read.
        ASSERT_NE (e.child, nullptr);
        EXPECT_EQ (e.child->getBounds(), e.bounds);
        EXPECT_TRUE (e.child->isVisible());
    }

    EXPECT_EQ (zelvane::test::wiredDestinationOf (panel.getCutoffKnob()), dsp::destCutoff);
    EXPECT_EQ (zelvane::test::wiredDestinationOf (panel.getResonanceKnob()), dsp::destResonance);
    EXPECT_EQ (zelvane::test::wiredDestinationOf (panel.getEnvAmountKnob()), dsp::destFilterEnv);
    EXPECT_TRUE (panel.getEnvAmountKnob()->isBipolar());
    EXPECT_FALSE (panel.getCutoffKnob()->isBipolar());
    EXPECT_EQ (panel.getEnvelopeRow().getKnob (0).getLabel(), "A");
    EXPECT_EQ (panel.getModelToggle()->getNumCells(), 4);
    EXPECT_EQ (panel.getModelToggle()->getGap(), 4);
}

// The formatters are called through plain function pointers, without a panel. They follow other
// rules than formatParameterValue: 1000 is "1.0 kHz" here and "1.00 kHz" there, and a resonance of
// 0.5 is "50 %" instead of "0.50". The unit is again chosen before rounding, so 999.6 stays in Hz.
TEST (FilterPanelTexts, FollowTheirRules)
{
    const struct { juce::String (*format) (double); double value; const char* text; } cases[] {
        { VoiceFilterPanel::cutoffText, 440.0, "440 Hz" },
        { VoiceFilterPanel::cutoffText, 999.6, "1000 Hz" },
        { VoiceFilterPanel::cutoffText, 1000.0, "1.0 kHz" },
        { VoiceFilterPanel::cutoffText, 2500.0, "2.5 kHz" },
        { VoiceFilterPanel::cutoffText, 20000.0, "20.0 kHz" },
        { VoiceFilterPanel::resonanceText, 0.5, "50 %" },
        { VoiceFilterPanel::resonanceText, 0.0, "0 %" },
        { VoiceFilterPanel::envAmountText, 12.0, "+12.0 st" },
        { VoiceFilterPanel::envAmountText, 0.01, "+0.0 st" },
        { VoiceFilterPanel::envAmountText, -6.0, "-6.0 st" },  // the framework's hyphen-minus
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), juce::String (c.text)) << c.value;
}

TEST_F (FilterPanel, KnobsShowTheirTextsAndEnvAmountItsMarkAtZero)
{
    VoiceFilterPanel panel (processor.apvts, processor);
    // The values are set after the panel is built and read back without pumping messages, so the
    // knobs must follow a change made on this thread at once.
    setPlain ("filterCutoff", 440.0f);
    setPlain ("filterReso", 0.5f);
    setPlain ("filterEnvAmount", 0.0f);

    EXPECT_EQ (panel.getCutoffKnob()->getValueText(), "440 Hz");
    EXPECT_EQ (panel.getResonanceKnob()->getValueText(), "50 %");
    EXPECT_TRUE (panel.getEnvAmountKnob()->isAtReference());

    setPlain ("filterEnvAmount", 12.0f);
    EXPECT_EQ (panel.getEnvAmountKnob()->getValueText(), "+12.0 st");
}

TEST_F (FilterPanel, SwitchedOffSectionDimsAllButTheChipWithinAPoll)
{
    VoiceFilterPanel panel (processor.apvts, processor);
    const juce::Rectangle<int> bypassedLine { 8, 58, 80, 14 };   // under the title
    // Draws only the strip below the title, at scale 1, so a picture is 80 by 14 pixels and two of
    // them can be compared directly.
    const auto lineOf = [&] { return panel.createComponentSnapshot (bypassedLine, false, 1.0f); };
    const auto lineWhileOn = lineOf();

    // Switched off the way a host or a preset does it: no call into the panel.
    parameter ("filterEnabled").setValueNotifyingHost (0.0f);
    // The panel learns of the switch only while messages run, so pump until it reacts, for at most
    // 1000 ms; the checks below mean nothing before that.
    ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return ! panel.isSectionEnabled(); }, 1000));

    for (auto* control : dimmableControls (panel))
        EXPECT_FLOAT_EQ (control->getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ (panel.getEnableChip().getAlpha(), 1.0f);

    // Compares pixels because the word is painted, not held by a child component; more than 40 of
    // the 1120 must change.
    EXPECT_GT (differingPixels (lineOf(), lineWhileOn), 40) << "BYPASSED is written";

    parameter ("filterEnabled").setValueNotifyingHost (1.0f);
    ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return panel.isSectionEnabled(); }, 1000));
    for (auto* control : dimmableControls (panel))
        EXPECT_FLOAT_EQ (control->getAlpha(), 1.0f);
    // Switching on again has to restore the strip exactly, with no trace of the word.
    EXPECT_EQ (differingPixels (lineOf(), lineWhileOn), 0);
}

TEST_F (FilterPanel, BuiltWhileOffIsDimmedFromTheStart)
{
    // Switched off before the panel exists, and no messages are pumped afterwards, so the
    // constructor itself has to read the state and dim the controls.
    parameter ("filterEnabled").setValueNotifyingHost (0.0f);
    VoiceFilterPanel panel (processor.apvts, processor);

    EXPECT_FALSE (panel.isSectionEnabled());
    for (auto* control : dimmableControls (panel))
        EXPECT_FLOAT_EQ (control->getAlpha(), 0.4f);
}

TEST (FilterPanelParameters, MissingOrPlainParametersLeaveTheirControlsOut)
{
    // "filterModel" as a float, no knob parameters, no switch: a panel without toggle and knobs
    // that counts as switched on.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "filterModel", 1 }, "model",
                                                             juce::NormalisableRange<float> (0.0f, 3.0f), 0.0f));
    // Declared before the panel so that it outlives it: the panel reads its parameters from this
    // tree, while the second argument is still a complete processor.
    zelvane::test::ParameterTreeProcessor odd (std::move (layout));
    ZelvaneAudioProcessor processor;

    VoiceFilterPanel panel (odd.apvts, processor);
    EXPECT_EQ (panel.getModelToggle(), nullptr);
    EXPECT_EQ (panel.getCutoffKnob(), nullptr);
    EXPECT_EQ (panel.getEnvAmountKnob(), nullptr);
    EXPECT_TRUE (panel.isSectionEnabled());
    // Painting must cope with the absent toggle and knobs.
    EXPECT_TRUE (zelvane::test::paintsAtSize (panel, 636, 204));
}

TEST_F (FilterPanel, Snapshots)
{
    zelvane::ui::LookAndFeel lookAndFeel;
    zelvane::test::SnapshotSheet sheet (2.0f);

    VoiceFilterPanel panel (processor.apvts, processor);
    // The panel does not own the look-and-feel, so that object is declared first and detached
    // again at the end.
    panel.setLookAndFeel (&lookAndFeel);
    setPlain ("filterCutoff", 2500.0f);
    setPlain ("filterReso", 0.35f);
    setPlain ("filterEnvAmount", 12.0f);
    zelvane::test::pumpMessagesFor (100);
    sheet.add (panel);                                           // on

    parameter ("filterEnabled").setValueNotifyingHost (0.0f);
    // Called directly, so the second picture need not wait for a poll.
    panel.refreshEnabledState();
    sheet.add (panel);                                           // bypassed

    EXPECT_TRUE (sheet.write ("filter-panel").existsAsFile());
    panel.setLookAndFeel (nullptr);
}

TEST_F (FilterPanel, LowerRowGoneWithChangesAndPollsStillQueuedIsSafe)
{
    // Held by pointer so that they can be destroyed in the middle of the test, ahead of the
    // message loop.
    auto filter = std::make_unique<VoiceFilterPanel> (processor.apvts, processor);
    auto drive = std::make_unique<zelvane::ui::widgets::DriveCard> (processor.apvts, processor);
    auto lfo = std::make_unique<zelvane::ui::widgets::LfoCard> (processor.apvts, processor);

    // Automation from another thread posts refreshes to the toggles, chips and displays.
    std::thread host ([this]
    {
        // Each parameter moves to the mirror of its current normalised value, so a switch at 0
        // goes to 1 and the other way round.
        for (const char* id : { "filterModel", "filterEnabled", "filterCutoff", "driveMode", "driveEnabled",
                                "lfo1Shape", "lfo1Sync", "lfo1Rate" })
            parameter (id).setValueNotifyingHost (1.0f - parameter (id).getValue());
    });
    // Joining first means that everything has been posted, while nothing posted to this thread has
    // been delivered yet.
    host.join();

    filter.reset();
    drive.reset();
    lfo.reset();
    // Delivers what is still queued for the destroyed components. A callback that reached one of
    // them would show up as a crash, so there is no value to check.
    zelvane::test::pumpMessagesFor (150);
    SUCCEED();
}
