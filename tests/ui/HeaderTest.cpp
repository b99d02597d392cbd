/*
 * Exercises the plugin's header bar against a live processor, covering layout, label text and the
 * parameters its controls read and write. GoogleTest builds a new fixture for each TEST_F, so
 * parameters start from their defaults. Input arrives as clicks, typed text, automation from
 * another thread or a play head, and results are read from the parameters, a gesture log or the
 * components. Clicks and cross-thread changes travel through the message queue, so tests pump
 * messages before checking them. A host tempo instead needs a processed block and then
 * refreshSyncDisplay.
 */
#include "ui/Header.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/Palette.h"

#include "support/HostGestureLog.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/Snapshot.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace
{
using zelvane::test::HostGestureLog;
using zelvane::test::MouseDriver;
using zelvane::test::pumpMessagesFor;
using zelvane::test::pumpMessagesUntil;
using zelvane::ui::Header;

// Goes through fromUTF8 because juce::String's plain char constructor expects ASCII. Expected
// texts built with this sign do not match an ordinary hyphen.
const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");

/** A play head that reports a fixed tempo, or none. */
struct TempoPlayHead final : juce::AudioPlayHead
{
    // A position is returned even without a tempo, so a bpm of 0 tests a host that has a play head
    // but reports no tempo, rather than one with no position at all.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm > 0.0)
            info.setBpm (bpm);
        return info;
    }

    double bpm = 0.0;
};

/** The header at its editor size, on the real processor. */
struct HeaderFixture : ::testing::Test
{
    HeaderFixture()
    {
        header.setLookAndFeel (&lookAndFeel);
        header.setBounds (0, 0, 1284, 96);
    }

    // Runs before any member is destroyed, so the header lets go of the look and feel while both
    // exist. The play head is cleared because a test may have installed one of its own locals,
    // which is already gone by this point.
    ~HeaderFixture() override
    {
        header.setLookAndFeel (nullptr);
        processor.setPlayHead (nullptr);
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    // Takes a value in the parameter's own units and converts it to the 0 to 1 range that
    // setValueNotifyingHost expects. It opens no gesture, so it acts like host automation rather
    // than a user's edit. The id must exist, since the lookup result is dereferenced unchecked.
    void setPlain (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // Reads the value in plain units, so a choice parameter gives its index as a float.
    float plain (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    /** Runs one block so the processor publishes what its play head reports. */
    void processOneBlock()
    {
        // The audio itself is not inspected; the call matters for the tempo it makes the processor
        // read.
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // Opens the entry the way a user does, with a double-click inside the display. The returned
    // reference belongs to the open entry, so don't use it once the edit has been committed or
    // cancelled.
    juce::TextEditor& openTempoEntry()
    {
        MouseDriver (header.bpmDisplay).doubleClick ({ 40.0f, 20.0f });
        jassert (header.bpmDisplay.getEditor() != nullptr);
        return *header.bpmDisplay.getEditor();
    }

    // Declaration order matters: members are destroyed in reverse, so the header goes first, while
    // the processor it refers to and the look and feel still exist.
    ZelvaneAudioProcessor processor;
    zelvane::ui::LookAndFeel lookAndFeel;
    Header header { processor };
};
} // namespace

//==================================================================================================
TEST_F (HeaderFixture, PartsSitOnTheTwelveColumnGrid)
{
    // Columns are 96 wide with 12 between them: 12 * 96 + 11 * 12 = 1284, the full width. Column
    // n, counted from zero, starts at n * 108, so the glide chip at 648 is column 6. The preset
    // strip spans three columns, 3 * 96 + 2 * 12 = 312, and the two octave chips share one, 44 + 8
    // + 44 = 96.
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> expected {
        { &header.presetStrip,    { 108, 0, 312, 96 } },
        { &header.octaveDownChip, { 540, 22, 44, 44 } },
        { &header.octaveUpChip,   { 592, 22, 44, 44 } },
        { &header.octaveLabel,    { 540, 66, 96, 22 } },
        { &header.glideChip,      { 648, 22, 96, 44 } },
        { &header.legatoTab,      { 756, 22, 96, 44 } },
        { &header.bpmDisplay,     { 972, 22, 96, 44 } },
        { &header.gearButton,     { 1080, 22, 96, 44 } },
        { &header.masterChip,     { 1188, 22, 96, 44 } },
    };

    for (const auto& [component, bounds] : expected)
    {
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << component->getTitle();
        EXPECT_TRUE (component->isVisible());
    }

    EXPECT_EQ (header.octaveDownChip.getButtonText(), minus + "1");
    EXPECT_EQ (header.octaveDownChip.getTitle(), "Octave down");
    EXPECT_EQ (header.octaveUpChip.getTitle(), "Octave up");
    EXPECT_EQ (header.gearButton.getTooltip(), "Settings");
    EXPECT_EQ (header.legatoTab.getTooltip(), "Legato envelope retriggering");
}

TEST_F (HeaderFixture, OctaveLabelFollowsTheParameterFromAnyThread)
{
    EXPECT_EQ (header.octaveLabel.getText(), "OCT 0");

    // The parameter holds a choice index from 0 to 4 and the label shows index - 2, so index 1
    // reads as minus one and index 3 as +1. Zero carries no sign.
    const std::pair<int, juce::String> cases[] {
        { 0, "OCT " + minus + "2" }, { 1, "OCT " + minus + "1" }, { 2, "OCT 0" }, { 3, "OCT +1" }, { 4, "OCT +2" },
    };

    for (const auto& [index, text] : cases)
    {
        EXPECT_EQ (Header::octaveLabelText (index), text);

        // Automation arrives on another thread; the label catches up on the message thread.
        std::thread automation ([&, index = index] { setPlain ("octave", (float) index); });
        // Joining first means the write is complete, so the wait below covers only the label
        // catching up.
        automation.join();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return header.octaveLabel.getText() == text; })) << text;
    }
}

TEST_F (HeaderFixture, OctaveChipsStepOneChoiceInOneGestureAndStopAtTheEnds)
{
    auto& octave = parameter ("octave");
    HostGestureLog log (octave);

    // Each expected log is either one begin, one value and one end, in that order, or nothing.
    // From index 2, up gives 3 and down gives 1.
    const struct { int start; bool up; int expected; const char* events; } cases[] {
        { 2, true, 3, "bve" },
        { 2, false, 1, "bve" },
        { 0, false, 0, "" },    // at the bottom: no gesture, no write
        { 4, true, 4, "" },     // at the top
    };

    for (const auto& c : cases)
    {
        setPlain ("octave", (float) c.start);
        // Drops the value change that setPlain has just caused, leaving only what the click does.
        log.clear();

        (c.up ? header.octaveUpChip : header.octaveDownChip).triggerClick();
        // Waits a fixed time rather than for a condition, because the cases at the ends expect
        // nothing to happen and so offer nothing to wait for.
        pumpMessagesFor (40);

        EXPECT_EQ ((int) plain ("octave"), c.expected) << c.start << (c.up ? " up" : " down");
        EXPECT_EQ (log.kinds(), c.events) << c.start << (c.up ? " up" : " down");
    }
}

TEST_F (HeaderFixture, CallbacksForwardTheStripAndGearAndAreSkippedWhenEmpty)
{
    // Without targets nothing happens.
    header.presetStrip.prevButton.triggerClick();
    header.gearButton.triggerClick();
    pumpMessagesFor (40);

    std::vector<juce::String> calls;
    header.onPrevious = [&] { calls.push_back ("previous"); };
    header.onNext = [&] { calls.push_back ("next"); };
    header.onBrowse = [&] { calls.push_back ("browse"); };
    header.onSettings = [&] { calls.push_back ("settings"); };

    header.presetStrip.prevButton.triggerClick();
    header.presetStrip.nextButton.triggerClick();
    header.presetStrip.browseButton.triggerClick();
    header.gearButton.triggerClick();
    // triggerClick only posts the click, so the callbacks run while messages are pumped. The order
    // check below also shows that each button reaches its own callback.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return calls.size() == 4; }));
    EXPECT_EQ (calls, (std::vector<juce::String> { "previous", "next", "browse", "settings" }));

    header.setPresetNumber (7, 64);
    header.setPresetName ("Deep Bass");
    EXPECT_EQ (header.presetStrip.presetNumber, 7);
    EXPECT_EQ (header.presetStrip.presetTotal, 64);
    EXPECT_EQ (header.presetStrip.presetName, "Deep Bass");
}

TEST_F (HeaderFixture, GlideMasterAndLegatoShowAndWriteTheirParameters)
{
    // Times are in seconds: 0.0004 is 0.4 ms and rounds to "0 ms", 0.25 becomes "250 ms", and 1.0
    // is already shown in seconds with two decimals.
    const std::pair<float, const char*> glides[] {
        { 0.0f, "0 ms" }, { 0.0004f, "0 ms" }, { 0.25f, "250 ms" }, { 1.0f, "1.00 s" }, { 2.0f, "2.00 s" },
    };

    for (const auto& [seconds, text] : glides)
    {
        // No messages are pumped before the check, so the chip's text must be up to date as soon
        // as a write on this thread returns.
        setPlain ("glideTime", seconds);
        EXPECT_EQ (header.glideChip.getValueText(), text) << seconds;
    }

    // The master level keeps the framework's hyphen-minus; only silence uses the real minus.
    const std::pair<double, juce::String> levels[] {
        { -60.0, minus + juce::String::fromUTF8 ("\xe2\x88\x9e dB") },
        { -59.5, minus + juce::String::fromUTF8 ("\xe2\x88\x9e dB") },
        { -59.4, "-59.4 dB" }, { -6.0, "-6.0 dB" }, { 0.0, "0.0 dB" }, { 6.0, "6.0 dB" },
    };

    // Silence begins above the bottom of the range: -59.5 already gets the silence text, while
    // -59.4 still prints as a number.
    for (const auto& [decibels, text] : levels)
        EXPECT_EQ (Header::masterLevelText (decibels), text) << decibels;

    setPlain ("outputGain", -6.0f);
    EXPECT_EQ (header.masterChip.getValueText(), "-6.0 dB");

    // LEGATO is bound both ways.
    header.legatoTab.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.isLegatoEnabled(); }));
    setPlain ("legato", 0.0f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! header.legatoTab.getToggleState(); }));
}

//==================================================================================================
TEST (HeaderTempoText, StreamFormFromOneHundredAndOneDecimalBelow)
{
    // From 100 up, the text has up to six significant digits and no trailing zeros, so 133.33333
    // becomes "133.333" and 120 stays "120". Below 100 there is one fixed decimal, so 40 becomes
    // "40.0".
    const std::pair<double, const char*> cases[] {
        { 120.0, "120" }, { 128.5, "128.5" }, { 133.33333, "133.333" }, { 240.0, "240" },
        { 100.0, "100" }, { 99.5, "99.5" }, { 95.5, "95.5" }, { 40.0, "40.0" },
    };

    for (const auto& [bpm, text] : cases)
        EXPECT_EQ (Header::TransportBpmDisplay::formatBpm (bpm), text) << bpm;
}

TEST_F (HeaderFixture, TempoShowsTheHostTempoClampedElseTheSyncParameter)
{
    TempoPlayHead head;
    processor.setPlayHead (&head);
    // Set to 90, a value no host case uses, so the fallback can be told apart from a host tempo.
    setPlain ("lfoSyncBpm", 90.0f);

    // Pairs of host tempo and displayed tempo. The display is held to 40 to 240, so 300 shows as
    // 240 and 20 as 40.
    const std::pair<double, double> cases[] {
        { 0.0, 90.0 },       // no host tempo: the sync parameter
        { 174.0, 174.0 },
        { 300.0, 240.0 },
        { 20.0, 40.0 },
    };

    for (const auto& [hostBpm, shown] : cases)
    {
        head.bpm = hostBpm;
        processOneBlock();
        header.refreshSyncDisplay();
        EXPECT_DOUBLE_EQ (header.bpmDisplay.getBpm(), shown) << hostBpm;
    }

    // The header shows what the audio thread published, never asking the play head itself.
    head.bpm = 174.0;
    processOneBlock();
    // Changed without processing another block, so the published tempo is still 174 when the
    // display refreshes.
    head.bpm = 100.0;
    header.refreshSyncDisplay();
    EXPECT_DOUBLE_EQ (header.bpmDisplay.getBpm(), 174.0);

    // The sync switch turns the display bright, through the parameter's change alone.
    EXPECT_FALSE (header.bpmDisplay.isSyncActive());
    setPlain ("lfo1Sync", 1.0f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return header.bpmDisplay.isSyncActive(); }));

    // Bad values never reach the display.
    header.bpmDisplay.setBpm (std::numeric_limits<double>::quiet_NaN());
    // NaN leaves the previous 174 in place, whereas the finite but huge value below is clamped to
    // 240.
    EXPECT_DOUBLE_EQ (header.bpmDisplay.getBpm(), 174.0);
    header.bpmDisplay.setBpm (1.0e9);
    EXPECT_DOUBLE_EQ (header.bpmDisplay.getBpm(), 240.0);
}

TEST_F (HeaderFixture, TypedTempoIsClampedAndWrittenInOneGesture)
{
    auto& syncBpm = parameter ("lfoSyncBpm");
    HostGestureLog log (syncBpm);

    // Out-of-range entries are clamped and surrounding spaces ignored. A lone "." is not treated
    // as blank: it counts as a number below the range and ends up at 40.
    const std::pair<const char*, float> cases[] {
        { "300", 240.0f }, { "12", 40.0f }, { "128.5", 128.5f }, { " 95 ", 95.0f }, { ".", 40.0f },
    };

    for (const auto& [typed, expected] : cases)
    {
        setPlain ("lfoSyncBpm", 120.0f);
        // The entry opens with the displayed tempo, so the display must be back at 120 first.
        // Starting from 120 also makes each case a real change, as committing an unchanged tempo
        // would log nothing.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return juce::exactlyEqual (header.bpmDisplay.getBpm(), 120.0); }));
        log.clear();

        auto& entry = openTempoEntry();
        // The entry shows one decimal even at 120, where formatBpm would give "120".
        EXPECT_EQ (entry.getText(), "120.0");
        entry.setText (typed, false);
        entry.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! header.bpmDisplay.isEditing(); })) << typed;

        // A tolerance is used because the value passes through the 0 to 1 range and back, which
        // can cost a little float precision.
        EXPECT_NEAR (plain ("lfoSyncBpm"), expected, 1.0e-3f) << typed;
        EXPECT_EQ (log.kinds(), "bve") << typed;
        EXPECT_DOUBLE_EQ (header.bpmDisplay.getBpm(), (double) expected) << typed;
    }
}

TEST_F (HeaderFixture, TempoEntryTakesDigitsOnlyAndEscapeOrEmptyTextWriteNothing)
{
    auto& syncBpm = parameter ("lfoSyncBpm");
    HostGestureLog log (syncBpm);

    // Letters are refused as they are typed.
    auto& entry = openTempoEntry();
    entry.setText ({}, false);
    // insertTextAtCaret passes through the editor's input filter, which setText bypasses. The
    // comma is dropped along with the letters.
    entry.insertTextAtCaret ("1a3b5,x");
    EXPECT_EQ (entry.getText(), "135");

    // A second double-click keeps the open entry.
    MouseDriver (header.bpmDisplay).doubleClick ({ 40.0f, 20.0f });
    // The pointer must be the same: a replacement editor would lose the typed text and leave the
    // reference above dangling.
    EXPECT_EQ (header.bpmDisplay.getEditor(), &entry);

    entry.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! header.bpmDisplay.isEditing(); }));
    EXPECT_EQ (log.kinds(), "");
    EXPECT_FLOAT_EQ (plain ("lfoSyncBpm"), 120.0f);

    for (const char* blank : { "", "   " })
    {
        auto& emptied = openTempoEntry();
        emptied.setText (blank, false);
        emptied.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! header.bpmDisplay.isEditing(); }));
        // The log is never cleared in this test, so each empty result also covers the steps before
        // it.
        EXPECT_EQ (log.kinds(), "") << "'" << blank << "'";
    }

    // Committing the tempo the parameter already holds sends nothing either.
    auto& same = openTempoEntry();
    same.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! header.bpmDisplay.isEditing(); }));
    EXPECT_EQ (log.kinds(), "");

    // Not editable: a double-click opens nothing.
    header.bpmDisplay.setEditable (false);
    MouseDriver (header.bpmDisplay).doubleClick ({ 40.0f, 20.0f });
    EXPECT_FALSE (header.bpmDisplay.isEditing());
}

TEST_F (HeaderFixture, ClickingElsewhereCommitsTheTypedTempo)
{
    // Keyboard focus needs a component that is showing in a real window, so the header goes on the
    // desktop for this test.
    header.addToDesktop (0);
    header.setVisible (true);
    pumpMessagesFor (50);

    auto& entry = openTempoEntry();
    entry.setText ("90", false);
    // Moving the focus to another control is what commits the entry; no return key is sent.
    header.gearButton.grabKeyboardFocus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! header.bpmDisplay.isEditing(); }));
    EXPECT_FLOAT_EQ (plain ("lfoSyncBpm"), 90.0f);

    header.removeFromDesktop();
}

TEST_F (HeaderFixture, TheHeaderCanGoWhileChangesAndAnEntryArePending)
{
    // A second header on the same processor, held by pointer so it can be destroyed halfway
    // through the test.
    auto doomed = std::make_unique<Header> (processor);
    doomed->setBounds (0, 0, 1284, 96);
    MouseDriver (doomed->bpmDisplay).doubleClick ({ 40.0f, 20.0f });
    ASSERT_TRUE (doomed->bpmDisplay.isEditing());

    std::thread automation ([this]
    {
        setPlain ("octave", 3.0f);
        setPlain ("lfo1Sync", 1.0f);
        setPlain ("lfoSyncBpm", 150.0f);
    });
    automation.join();

    // No messages are pumped between the writes and this reset, so updates may still be queued for
    // the destroyed header. The pump that follows delivers them, and they must not touch it.
    doomed.reset();
    pumpMessagesFor (60);
    EXPECT_FLOAT_EQ (plain ("lfoSyncBpm"), 150.0f);   // the open entry went without writing
}

//==================================================================================================
TEST_F (HeaderFixture, ColumnEightIsLeftEmpty)
{
    // The CPU load is the footer's; nothing of the header sits between LEGATO and the tempo.
    const juce::Rectangle<int> columnEight { 864, 0, 96, 96 };

    // Hidden children may overlap the column; only visible ones count. Counted from zero, column 8
    // starts at 8 * 108 = 864, between LEGATO's right edge at 852 and the tempo at 972.
    for (auto* child : header.getChildren())
        EXPECT_FALSE (child->isVisible() && child->getBounds().intersects (columnEight))
            << child->getTitle() << " at " << child->getBounds().toString();
}

//==================================================================================================
TEST_F (HeaderFixture, Snapshots)
{
    zelvane::test::SnapshotSheet sheet (1.5f);

    header.setPresetNumber (7, 64);
    header.setPresetName ("Deep Bass");
    setPlain ("octave", 1.0f);
    setPlain ("glideTime", 0.25f);
    pumpMessagesFor (40);
    header.refreshSyncDisplay();
    sheet.add (header);                                  // sync off: tempo dimmed

    setPlain ("lfo1Sync", 1.0f);
    setPlain ("lfoSyncBpm", 133.33333f);
    setPlain ("legato", 1.0f);
    setPlain ("octave", 4.0f);
    setPlain ("outputGain", -60.0f);
    // Lets the label and the sync state catch up with the writes above before the second picture
    // is taken.
    pumpMessagesFor (40);
    sheet.add (header);                                  // synced, legato on, silent master

    openTempoEntry().setText ("128.5", false);
    sheet.add (header);                                  // typing a tempo

    EXPECT_TRUE (sheet.write ("header").existsAsFile());

    // The entry from the last sheet picture is still open, so it is ended before the header is
    // drawn on its own.
    header.bpmDisplay.commitEdit (false);
    zelvane::test::writeSnapshot (header, "header", zelvane::ui::palette::background);
    // Empty and one-pixel sizes leave the layout no room, so painting has to cope with degenerate
    // bounds.
    for (auto [w, h] : { std::pair { 0, 0 }, std::pair { 1, 1 } })
        EXPECT_TRUE (zelvane::test::paintsAtSize (header, w, h)) << w << " x " << h;
}
