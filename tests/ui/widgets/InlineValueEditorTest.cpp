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
    TypedValueField()
    {
        editor.addToDesktop (0);
        editor.setVisible (true);
        editor.toFront (true);
        zelvane::test::pumpMessagesFor (50);
    }

    ~TypedValueField() override { editor.removeFromDesktop(); }

    zelvane::ui::views::SingleCanvasView& canvas() { return dynamic_cast<zelvane::ui::views::SingleCanvasView&> (editor.getCanvas()); }

    void setPlain (const char* id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    float plain (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    ZelvaneAudioProcessor processor;
    Editor editor { processor };
};

/** Opens a control's field with a double-click, as the user does. */
juce::TextEditor* openField (juce::Component& control, juce::TextEditor* (*fieldOf) (juce::Component&))
{
    zelvane::test::MouseDriver (control).doubleClick (control.getLocalBounds().getCentre().toFloat());
    return fieldOf (control);
}

juce::TextEditor* knobField (juce::Component& c) { return dynamic_cast<zelvane::ui::widgets::KnobWidget&> (c).getInlineEditor(); }
juce::TextEditor* chipField (juce::Component& c) { return dynamic_cast<zelvane::ui::widgets::ValueChip&> (c).getInlineEditor(); }

/** The index of the character at the field's left edge: 0 when the field shows its start. */
int firstVisibleCharacter (const juce::TextEditor& field)
{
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
    };

    const Case cases[] {
        { cutoff, knobField, "filterCutoff", 20000.0f,   false, "20000" },
        { depth,  knobField, "lfo1Depth",    0.35f,      false, "0.35" },
        { master, chipField, "outputGain",   -6.0f,      false, "-6" },
        { rate,   knobField, "lfo1Rate",     1.0f,       true,  "1" },      // the knob shows 1/8
        { glide,  chipField, "glideTime",    0.25f,      false, "0.25" },
        { cutoff, knobField, "filterCutoff", 1234.5677f, false, "1234.57" },   // six digits at most
        { master, chipField, "outputGain",   0.0f,       false, "0" },
        { cutoff, knobField, "filterCutoff", 20.0f,      false, "20" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.plainValue));
        setPlain ("lfo1Sync", c.synced ? 1.0f : 0.0f);
        setPlain (c.id, c.plainValue);
        const auto before = plain (c.id);

        auto* field = openField (c.control, c.fieldOf);
        ASSERT_NE (field, nullptr);
        EXPECT_TRUE (field->hasKeyboardFocus (false));
        EXPECT_EQ (field->getText(), juce::String (c.text));
        EXPECT_EQ (firstVisibleCharacter (*field), 0);
        EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, field->getTotalNumChars()));

        // What the field shows reads back within the range, and Return on it changes nothing.
        const auto& range = processor.apvts.getParameter (c.id)->getNormalisableRange();
        const auto typed = zelvane::ui::widgets::parseTypedValue (field->getText(), range.start, range.end);
        ASSERT_TRUE (typed.has_value());
        EXPECT_NEAR (*typed, before, std::abs (before) * 1.0e-5);

        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return c.fieldOf (c.control) == nullptr; }));
        EXPECT_EQ (plain (c.id), before);
    }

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
            EXPECT_NEAR (*read, c.value, std::abs (c.value) * 5.0e-6) << c.text;
        }
    }
}

TEST_F (TypedValueField, ATypedValueStillWrites)
{
    auto& master = editor.getHeader().masterChip;
    auto& cutoff = *canvas().filterPanel->getCutoffKnob();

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
        field->insertTextAtCaret (juce::CharPointer_UTF8 (c.typed));
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return c.fieldOf (c.control) == nullptr; }));
        EXPECT_NEAR (plain (c.id), c.plainValue, std::abs (c.plainValue) * 1.0e-6);
    }
}

TEST_F (TypedValueField, SnapshotOfCutoffOpenAtTwentyKilohertz)
{
    auto& cutoff = *canvas().filterPanel->getCutoffKnob();
    setPlain ("filterCutoff", 20000.0f);

    zelvane::test::SnapshotSheet sheet (4.0f);
    sheet.add (cutoff);
    ASSERT_NE (openField (cutoff, knobField), nullptr);
    sheet.add (cutoff);
    EXPECT_TRUE (sheet.write ("typed-value-cutoff-20k").existsAsFile());
}
} // namespace
