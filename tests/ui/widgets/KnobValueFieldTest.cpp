// The typed-value field of every knob on the main page, measured as the window shows it: tall
// enough for its text at each display scale, inside the knob, and opening on the knob's own text.

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Editor.h"
#include "ui/Palette.h"
#include "ui/SingleCanvasView.h"
#include "ui/TextStyle.h"
#include "ui/widgets/DetuneBar.h"
#include "ui/widgets/DriveCard.h"
#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/LfoCard.h"
#include "ui/widgets/NoiseStrip.h"
#include "ui/widgets/OscCard.h"
#include "ui/widgets/SubStrip.h"
#include "ui/widgets/VoiceFilterPanel.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/SnapshotSheet.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using zelvane::ui::Editor;
using zelvane::ui::widgets::KnobWidget;

constexpr float displayScales[] { 0.75f, 1.0f, 1.25f, 1.5f };

// The framework's look draws a focused text field's outline 2 px wide, over its edge.
constexpr float focusedOutlinePx = 2.0f;

struct NamedKnob
{
    juce::String name;
    KnobWidget* knob;
};

void collectKnobs (juce::Component& root, const juce::String& panel, std::vector<NamedKnob>& into)
{
    for (auto* child : root.getChildren())
    {
        if (auto* knob = dynamic_cast<KnobWidget*> (child))
            into.push_back ({ panel + " " + knob->getLabel(), knob });
        else
            collectKnobs (*child, panel, into);
    }
}

/** Counts every parameter write the processor reports. */
struct ParameterWriteCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++writes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    int writes = 0;
};

/** The editor on the desktop and in front, so an open field takes the keyboard as it does for
    the user. */
class KnobValueField : public testing::Test
{
protected:
    KnobValueField()
    {
        zelvane::test::parkSystemPointerOffTestWindows();
        editor.addToDesktop (0);
        editor.setVisible (true);
        editor.toFront (true);
        EXPECT_TRUE (zelvane::test::pumpMessagesUntil ([this] { return editor.isShowing(); }));

        auto& canvas = dynamic_cast<zelvane::ui::views::SingleCanvasView&> (editor.getCanvas());
        const std::pair<juce::Component*, const char*> panels[] {
            { canvas.osc1Card.get(), "OSC 1" },  { canvas.osc2Card.get(), "OSC 2" },
            { canvas.detuneBar.get(), "DETUNE BAR" }, { canvas.subStrip.get(), "SUB" },
            { canvas.noiseStrip.get(), "NOISE" }, { canvas.filterPanel.get(), "FILTER" },
            { canvas.driveCard.get(), "DRIVE" },  { canvas.lfoCard.get(), "LFO" },
        };
        for (const auto& [panel, name] : panels)
            collectKnobs (*panel, name, knobs);

        envelopeRows = { { &canvas.osc1Card->getEnvelopeRow(), "osc1" },
                         { &canvas.osc2Card->getEnvelopeRow(), "osc2" },
                         { &canvas.filterPanel->getEnvelopeRow(), "filter" } };
    }

    ~KnobValueField() override { editor.removeFromDesktop(); }

    /** Scales the window's content at once, as Ctrl+= does. */
    void setScale (float scale) { editor.setDisplayScale (scale); }

    static juce::TextEditor* openField (KnobWidget& knob)
    {
        zelvane::test::MouseDriver (knob).doubleClick ({ knob.getWidth() * 0.5f, knob.getWidth() * 0.5f });
        return knob.getInlineEditor();
    }

    static void closeField (KnobWidget& knob, int key)
    {
        if (auto* field = knob.getInlineEditor())
            field->keyPressed (juce::KeyPress (key));
        ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return knob.getInlineEditor() == nullptr; }));
    }

    /** A part of the editor as the window shows it, in the window's pixels. */
    juce::Rectangle<float> areaInWindow (juce::Component& c) { return editor.getLocalArea (&c, c.getLocalBounds().toFloat()); }

    /** Rows of the window's pixels, inside the area, that hold text-coloured ink. */
    int inkRows (juce::Rectangle<float> area)
    {
        const auto pixels = area.getSmallestIntegerContainer();
        const auto image = editor.createComponentSnapshot (pixels, true, 1.0f);
        int rows = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // The field's text is near white; its background, outline, caret and selection
                // carry little blue, so even a thin stroke's edge shows as text.
                if (image.getPixelAt (x, y).getBlue() > 90)
                {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    }

    ZelvaneAudioProcessor processor;
    Editor editor { processor };
    std::vector<NamedKnob> knobs;
    std::vector<std::pair<zelvane::ui::widgets::AdsrRow*, const char*>> envelopeRows;
};

/** Digits in a text: its significant figures, give or take a leading zero. */
int digitsIn (const juce::String& text)
{
    return text.length() - text.removeCharacters ("0123456789").length();
}

//==================================================================================================
TEST_F (KnobValueField, EveryKnobsFieldHoldsItsTextInsideTheKnobAtEveryScale)
{
    ASSERT_GE (knobs.size(), 28u);
    const auto textHeight = zelvane::ui::fontForStyle (zelvane::ui::TextStyle::value).getHeight();

    for (const auto scale : displayScales)
    {
        setScale (scale);

        for (const auto& [name, knob] : knobs)
        {
            SCOPED_TRACE (name + " at " + juce::String (juce::roundToInt (scale * 100.0f)) + " %");
            auto* field = openField (*knob);
            ASSERT_NE (field, nullptr);

            const auto shown = areaInWindow (*field);
            EXPECT_GE (shown.getHeight(), (textHeight + 2.0f * focusedOutlinePx) * scale - 0.01f)
                << "field " << shown.getHeight() << " px for text of " << textHeight * scale << " px";
            EXPECT_TRUE (areaInWindow (*knob).contains (shown));

            // The typed digits can be seen: ink of the text colour over most of the font's height.
            EXPECT_GE ((float) inkRows (shown), 0.55f * textHeight * scale) << field->getText();

            closeField (*knob, juce::KeyPress::escapeKey);
        }
    }
}

TEST_F (KnobValueField, EveryFieldOpensOnTheKnobsShortTextAndAnUntouchedReturnWritesNothing)
{
    ParameterWriteCounter counter;
    processor.addListener (&counter);
    auto& lfoRate = *dynamic_cast<zelvane::ui::views::SingleCanvasView&> (editor.getCanvas()).lfoCard->getRateKnob();
    auto* lfoSync = processor.apvts.getParameter ("lfo1Sync");

    // Ends, a few odd places where the float parameter's value has noise in its last digits,
    // and the default; the rate knob once more with the LFO synced, where it names a division.
    const double proportions[] { 0.0, 0.0123, 0.377, 0.5, 0.54, 0.618, 0.9, 1.0, -1.0 };
    int cases = 0, differentFromShown = 0, noisy = 0;

    for (const auto synced : { false, true })
    {
        lfoSync->setValueNotifyingHost (synced ? 1.0f : 0.0f);

        for (const auto& [name, knob] : knobs)
        {
            if (synced && knob != &lfoRate)
                continue;

            for (const auto proportion : proportions)
            {
                // Through the slider: the attachment writes the parameter and hands its float
                // value straight back, as the program holds it. -1 stands for the default.
                knob->setValue (proportion < 0.0 ? knob->getDoubleClickReturnValue()
                                                 : knob->proportionOfLengthToValue (proportion),
                                juce::sendNotificationSync);

                const auto value = knob->getValue();
                const auto shown = knob->getValueText();
                SCOPED_TRACE (name + (synced ? " synced" : "") + " at " + juce::String (value, 9) + " showing " + shown);
                ++cases;

                auto* field = openField (*knob);
                ASSERT_NE (field, nullptr);
                const auto opening = field->getText();

                // A text the typed-value reader reads whole is opened as shown; the others (a
                // dash, minus infinity, a division name) as a short number.
                const auto readable = shown.containsAnyOf ("0123456789") && ! shown.containsChar ('/');
                if (readable)
                {
                    EXPECT_EQ (opening, shown);
                    differentFromShown += opening != shown ? 1 : 0;
                }

                EXPECT_LE (digitsIn (opening), juce::jmax (3, digitsIn (shown))) << opening;
                noisy += digitsIn (opening) > juce::jmax (3, digitsIn (shown)) ? 1 : 0;

                // Return on the field as it opened writes nothing at all.
                counter.writes = 0;
                closeField (*knob, juce::KeyPress::returnKey);
                EXPECT_EQ (counter.writes, 0);
                EXPECT_EQ (knob->getValue(), value);

                // Typed anew, the opening text gives back the shown text: the value moves by no
                // more than the display rounds away.
                field = openField (*knob);
                ASSERT_NE (field, nullptr);
                field->setText (opening + " ");
                closeField (*knob, juce::KeyPress::returnKey);
                EXPECT_EQ (knob->getValueText(), shown) << "typed " << opening;
            }
        }
    }

    processor.removeListener (&counter);
    std::cout << "[ knob fields ] " << cases << " cases, " << differentFromShown
              << " readable shown texts not opened as shown, " << noisy << " with float noise" << std::endl;
}

TEST_F (KnobValueField, SnapshotsOfEveryEnvelopeKnobsOpenFieldAtThreeQuartersAndFullScale)
{
    const auto textHeight = zelvane::ui::fontForStyle (zelvane::ui::TextStyle::value).getHeight();

    for (const auto scale : { 0.75f, 1.0f })
    {
        setScale (scale);

        for (const auto& [row, rowName] : envelopeRows)
        {
            zelvane::test::SnapshotSheet sheet (2.0f);
            const auto rowArea = areaInWindow (*row).getSmallestIntegerContainer();

            for (int i = 0; i < 4; ++i)
            {
                auto& knob = row->getKnob (i);
                SCOPED_TRACE (juce::String (rowName) + " " + knob.getLabel() + " at " + juce::String (scale));
                auto* field = openField (knob);
                ASSERT_NE (field, nullptr);

                EXPECT_GE ((float) inkRows (areaInWindow (*field)), 0.55f * textHeight * scale) << field->getText();
                sheet.addArea (editor, rowArea);
                closeField (knob, juce::KeyPress::escapeKey);
            }

            const auto file = sheet.write ("knob-field-" + juce::String (rowName) + "-envelope-"
                                           + juce::String (juce::roundToInt (scale * 100.0f)));
            EXPECT_TRUE (file.existsAsFile());
        }
    }
}
} // namespace
