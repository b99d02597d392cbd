/*
 * Tests the text field that opens on a double-clicked knob or chip: which text it starts with, how
 * that text reads back, and when Return writes to the parameter. The pure functions textForValue
 * and textForShownValue are checked on tables of edge cases, with parseTypedValue as the inverse
 * of the first. The other tests go through the whole editor: they set a parameter, open the field
 * with the mouse, press Return and pump messages until the control has no field left. The rule
 * behind them is that opening and confirming an untouched field must not alter the value, even
 * where its text is rounded.
 */
#include "ui/widgets/InlineValueEditor.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Editor.h"
#include "ui/SingleCanvasView.h"
#include "ui/widgets/LfoCard.h"
#include "ui/widgets/ValueText.h"
#include "ui/widgets/VoiceFilterPanel.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>

namespace
{
using zelvane::ui::Editor;

/** The editor on the desktop and in front, so a typed-value field takes the keyboard focus as it
    does for the user. */
class TypedValueField : public testing::Test
{
protected:
    // Focus arrives through window messages, hence the short pump before any test opens a field.
    TypedValueField()
    {
        editor.addToDesktop (0);
        editor.setVisible (true);
        editor.toFront (true);
        zelvane::test::pumpMessagesFor (50);
    }

    ~TypedValueField() override { editor.removeFromDesktop(); }

    // The cast is to a reference, so a canvas of another type throws std::bad_cast and fails the
    // test instead of giving null.
    zelvane::ui::views::SingleCanvasView& canvas() { return dynamic_cast<zelvane::ui::views::SingleCanvasView&> (editor.getCanvas()); }

    void setPlain (const char* id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Reads the tree's atomic, which holds the value in the parameter's own unit, so it compares
    // directly with what setPlain was given.
    float plain (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    // The editor refers to the processor, so this order of members matters: it is built second and
    // destroyed first.
    ZelvaneAudioProcessor processor;
    Editor editor { processor };
};

/** Opens a control's field with a double-click, as the user does. */
juce::TextEditor* openField (juce::Component& control, juce::TextEditor* (*fieldOf) (juce::Component&))
{
    // Returns null if no field opened, so callers check it first. The control owns the field, and
    // the pointer is dead once the field has closed.
    zelvane::test::MouseDriver (control).doubleClick (control.getLocalBounds().getCentre().toFloat());
    return fieldOf (control);
}

// Knob and chip each have their own getInlineEditor(); these two adapters share one signature so
// that a table row can name the one that fits its control.
juce::TextEditor* knobField (juce::Component& c) { return dynamic_cast<zelvane::ui::widgets::KnobWidget&> (c).getInlineEditor(); }
juce::TextEditor* chipField (juce::Component& c) { return dynamic_cast<zelvane::ui::widgets::ValueChip&> (c).getInlineEditor(); }

/** The index of the character at the field's left edge: 0 when the field shows its start. */
int firstVisibleCharacter (const juce::TextEditor& field)
{
    // Probes one pixel inside the left edge at mid height. A field scrolled to the end of a long
    // text would give a higher index.
    return field.getTextIndexAt (1, field.getHeight() / 2);
}

//==============================================================================
TEST_F (TypedValueField, OpensOnAShortTextThatShowsItsStartAndKeepsTheValue)
{
    auto& cutoff = *canvas().filterPanel->getCutoffKnob();
    auto& rate = *canvas().lfoCard->getRateKnob();
    auto& depth = *canvas().lfoCard->getDepthKnob();
    auto& master = editor.getHeader().masterChip;
    auto& glide = editor.getHeader().glideChip;

    struct Case
    {
        juce::Component& control;
        juce::TextEditor* (*fieldOf) (juce::Component&);
        const char* id;
        float plainValue;
        bool synced;
        const char* text;
        double readBackTolerance;   // what the text rounds away
    };

    // A knob opens on the text it shows; a chip on the value's six significant digits.
    const Case cases[] {
        { cutoff, knobField, "filterCutoff", 20000.0f,   false, "20.0 kHz", 0.0 },
        { depth,  knobField, "lfo1Depth",    0.35f,      false, "35 %",     1.0e-6 },
        { master, chipField, "outputGain",   -6.0f,      false, "-6",       0.0 },
        { rate,   knobField, "lfo1Rate",     1.0f,       true,  "1",        0.0 },   // the knob shows 1/8
        { glide,  chipField, "glideTime",    0.25f,      false, "0.25",     1.0e-6 },
        { cutoff, knobField, "filterCutoff", 1234.5677f, false, "1.2 kHz",  50.0 },
        { master, chipField, "outputGain",   0.0f,       false, "0",        0.0 },
        { cutoff, knobField, "filterCutoff", 20.0f,      false, "20 Hz",    0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.plainValue));
        // Set in every round, so the synced rate row does not affect the rows after it.
        setPlain ("lfo1Sync", c.synced ? 1.0f : 0.0f);
        setPlain (c.id, c.plainValue);
        // Read back after setting, as the conversion to 0..1 and back may change the last digits;
        // the exact comparison at the end needs the stored value.
        const auto before = plain (c.id);

        auto* field = openField (c.control, c.fieldOf);
        ASSERT_NE (field, nullptr);
        EXPECT_TRUE (field->hasKeyboardFocus (false));
        EXPECT_EQ (field->getText(), juce::String (c.text));
        EXPECT_EQ (firstVisibleCharacter (*field), 0);
        // The whole text is selected, so the first thing typed replaces it.
        EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, field->getTotalNumChars()));

        // What the field shows reads back within the range, and Return on it changes nothing.
        const auto& range = processor.apvts.getParameter (c.id)->getNormalisableRange();
        const auto typed = zelvane::ui::widgets::parseTypedValue (field->getText(), range.start, range.end);
        ASSERT_TRUE (typed.has_value());
        // The cutoff of 1234.5677 opens as "1.2 kHz" and reads back as 1200, about 35 off and
        // within that row's 50. The relative term covers the rounding to six digits.
        EXPECT_NEAR (*typed, before, std::abs (before) * 1.0e-5 + c.readBackTolerance);

        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // Closing may need a message to be delivered. Later rows open the same controls again, so
        // the old field has to be gone first.
        ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return c.fieldOf (c.control) == nullptr; }));
        // Compared exactly: writing the parsed text back would turn 1234.5677 into 1200 here.
        EXPECT_EQ (plain (c.id), before);
    }

    // The last row left the sync off, so it is switched on again to show that the knob's face
    // still reads 1/8 where its field opened on 1.
    setPlain ("lfo1Sync", 1.0f);
    setPlain ("lfo1Rate", 1.0f);
    EXPECT_EQ (dynamic_cast<zelvane::ui::widgets::KnobWidget&> (rate).getValueText(), "1/8");
}

TEST (InlineValueEditor, TextForValuesAtTheEdges)
{
    using zelvane::ui::widgets::InlineValueEditor;

    const struct { double value; const char* text; } cases[] {
        { -0.0,       "0" },        // no sign on zero
        { 0.001,      "0.001" },    // the shortest envelope time
        { 19999.9999, "20000" },    // rounded, not cut
        { -0.5,       "-0.5" },
        { 1.0e-7,     "1e-07" },    // far below any control's step: the exponent still reads back
        { std::numeric_limits<double>::quiet_NaN(), "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (InlineValueEditor::textForValue (c.value), juce::String (c.text)) << c.value;

        // Six significant digits: read back within half a unit of the sixth.
        if (const auto read = zelvane::ui::widgets::parseTypedValue (juce::String (c.text), -1.0e6, 1.0e6))
        {
            // The relative error is largest for a leading digit of 1: in 1.00000 half a unit of
            // the sixth digit is 0.000005, which is this factor.
            EXPECT_NEAR (*read, c.value, std::abs (c.value) * 5.0e-6) << c.text;
        }
    }
}

TEST (InlineValueEditor, TextForAShownValueIsTheShownTextWhereItReadsBack)
{
    using zelvane::ui::widgets::InlineValueEditor;
    const auto minus = juce::String::fromUTF8 ("\xe2\x88\x92");

    // Only the plus is added by hand, as the number's own conversion already writes a minus.
    const auto cents = [] (double v) { const auto n = juce::roundToInt (v); return (n > 0 ? "+" : "") + juce::String (n) + " ct"; };
    const auto dashAtZero = [] (double v) { return std::abs (v) < 1.0e-6 ? juce::String::fromUTF8 ("\xe2\x80\x94") : juce::String (v, 1); };
    const auto decibels = [minus] (double v) { return v <= -90.0 ? minus + juce::String::fromUTF8 ("\xe2\x88\x9e dB") : juce::String (v, 1) + " dB"; };
    const auto division = [] (double v) { return juce::String (v < 1.5 ? "1/8" : "1/4"); };
    const auto kilohertz = [] (double v) { return juce::String (v / 1000.0, 1) + " kHz"; };
    const auto nothing = [] (double) { return juce::String(); };

    // A shown text is kept if it parses; otherwise a plain number takes its place. For the
    // division row that number is 1, which lies below 1.5 like 1.37 and so still stands for 1/8.
    const struct { double value, minimum, maximum; std::function<juce::String (double)> shown; const char* text; } cases[] {
        { 8.0000095, -100.0, 100.0, cents,      "+8 ct" },     // float noise stays out
        { -23.6,     -100.0, 100.0, cents,      "-24 ct" },
        { 12345.6,   20.0, 20000.0, kilohertz,  "12.3 kHz" },
        { 0.0,       -1.0, 1.0,     dashAtZero, "0" },         // a dash: the number it stands for
        { -90.0,     -90.0, 6.0,    decibels,   "-90" },       // minus infinity as the floor
        { 1.37,      0.01, 20.0,    division,   "1" },         // a division name reads as no value
        { 1.37,      0.01, 20.0,    nothing,    "1.37" },      // nothing shown: the short number
    };

    for (const auto& c : cases)
        EXPECT_EQ (InlineValueEditor::textForShownValue (c.value, c.minimum, c.maximum, c.shown),
                   juce::String (c.text)) << c.value;
}

TEST_F (TypedValueField, ATypedValueStillWrites)
{
    auto& master = editor.getHeader().masterChip;
    auto& cutoff = *canvas().filterPanel->getCutoffKnob();

    // The literal with the U+2212 sign is split because a hex escape takes in every hex digit that
    // follows: joined up, the 3 would become part of \x92.
    const struct { juce::Component& control; juce::TextEditor* (*fieldOf) (juce::Component&); const char* id; const char* typed; float plainValue; } cases[] {
        { master, chipField, "outputGain",   "-12",                  -12.0f },
        { master, chipField, "outputGain",   "\xe2\x88\x92" "3 dB",   -3.0f },   // U+2212 as the sign
        { cutoff, knobField, "filterCutoff", "1234.57",              1234.57f },
        { cutoff, knobField, "filterCutoff", "2.5k",                 2500.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto* field = openField (c.control, c.fieldOf);
        ASSERT_NE (field, nullptr);
        // Replaces the selected opening text. The explicit UTF-8 pointer is needed because
        // juce::String expects plain ASCII in a bare char pointer, and one row holds a multi-byte
        // sign.
        field->insertTextAtCaret (juce::CharPointer_UTF8 (c.typed));
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return c.fieldOf (c.control) == nullptr; }));
        // The value passes through a normalised float and back, so a relative error of one
        // millionth is allowed: about 0.0012 at 1234.57.
        EXPECT_NEAR (plain (c.id), c.plainValue, std::abs (c.plainValue) * 1.0e-6);
    }
}

TEST_F (TypedValueField, SnapshotOfCutoffOpenAtTwentyKilohertz)
{
    auto& cutoff = *canvas().filterPanel->getCutoffKnob();
    setPlain ("filterCutoff", 20000.0f);

    zelvane::test::SnapshotSheet sheet (4.0f);
    // The same knob is added twice, closed and then with its field open, so the sheet shows the
    // two states together.
    sheet.add (cutoff);
    ASSERT_NE (openField (cutoff, knobField), nullptr);
    sheet.add (cutoff);
    EXPECT_TRUE (sheet.write ("typed-value-cutoff-20k").existsAsFile());
}
} // namespace
