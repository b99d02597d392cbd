/*
 * Checks that text squeezed into a narrow box stays inside it and keeps the part that matters. One
 * test calls fitLine directly with boxes sized from the text's own measured width. Another gathers
 * captions from live widgets and measures them at the editor's display scales, comparing a scaled
 * font with a box scaled by the same factor. The last writes pictures of the same widgets for
 * viewing.
 */
#include "ui/TextFit.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/Palette.h"
#include "ui/TextStyle.h"
#include "ui/views/PresetNavStrip.h"
#include "ui/widgets/DriveCard.h"
#include "ui/widgets/LfoCard.h"
#include "ui/widgets/VoiceFilterPanel.h"
#include "support/BrowserFixture.h"
#include "support/Snapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using zelvane::ui::FittedLine;
using zelvane::ui::fitLine;
using zelvane::ui::fontForStyle;
using zelvane::ui::lineWidth;
using zelvane::ui::TextStyle;

const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
// The captions below hold multi-byte characters, which juce::String's plain char constructor is
// not meant for.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

constexpr float displayScales[] { 0.75f, 1.0f, 1.25f, 1.5f };

/** The width of a fitted line as the editor's scaled window draws it: the font at scale times
    its height, narrowing and tracking kept. */
float widthAtScale (const FittedLine& line, float scale)
{
    // Only the height is multiplied; withHeight() leaves the horizontal scale as fitting set it,
    // so the narrowing is measured too.
    return lineWidth (line.font.withHeight (line.font.getHeight() * scale), line.text);
}
} // namespace

TEST (TextFit, NarrowsThenShortensAndKeepsTheEndItIsGiven)
{
    const auto font = fontForStyle (TextStyle::section);
    const juce::String name ("resonant scream");
    // Boxes are given as fractions of this measured width, so the cases hold whatever the font's
    // real metrics are.
    const auto natural = lineWidth (font, name);

    const struct
    {
        const char* what;
        juce::String text;
        float width;
        const char* keptEnd;
        // Empty where the cut point depends on the font; the test then checks only that the text
        // ends in the ellipsis and the kept end.
        juce::String expected;
        bool narrowed;
    } cases[] {
        { "fits", name, natural + 1.0f, "", name, false },
        { "a little too wide", name, natural * 0.95f, "", name, true },
        { "far too wide", name, natural * 0.6f, "", {}, true },
        { "far too wide, mark kept", name + " *", natural * 0.6f, " *", {}, true },
        { "mark fits", name + " *", natural * 2.0f, " *", name + " *", false },
        { "not even the mark fits", name + " *", 4.0f, " *", ellipsis + " *", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // 0.9 is the narrowest the font may get. A box of 0.95 of the natural width is met by
        // narrowing alone and keeps the whole name; one of 0.6 is out of reach, so the text is
        // shortened as well.
        const auto line = fitLine (c.text, font, c.width, 0.9f, c.keptEnd);

        if (c.expected.isNotEmpty())
            EXPECT_EQ (line.text, c.expected);
        else
            EXPECT_TRUE (line.text.endsWith (ellipsis + c.keptEnd)) << line.text;

        EXPECT_EQ (line.font.getHorizontalScale() < 1.0f, c.narrowed);
        EXPECT_GE (line.font.getHorizontalScale(), 0.9f);

        // Leaves out the 4 px box, where the ellipsis and mark are kept although they do not fit.
        if (c.width > 10.0f)
        {
            EXPECT_LE (lineWidth (line.font, line.text), c.width) << line.text;
        }
    }
}

TEST (TextFit, EveryCaptionFitsItsBoxAtEveryDisplayScale)
{
    ZelvaneAudioProcessor processor;
    zelvane::ui::LookAndFeel lookAndFeel;

    zelvane::ui::widgets::PresetNavStrip strip;
    strip.setBounds (0, 0, 312, 96);   // as the header places it

    zelvane::test::BrowserFixture browser;
    auto& sortButton = *browser.list().sortButton;

    zelvane::ui::widgets::VoiceFilterPanel filter (processor.apvts, processor);
    zelvane::ui::widgets::DriveCard drive (processor.apvts, processor);
    zelvane::ui::widgets::LfoCard lfo (processor.apvts, processor);

    struct Caption
    {
        juce::String what;
        // Run only when the caption is checked. Several captions share the strip or the sort
        // button, so those calls set their own text first and then read the result. The widgets
        // are held by reference and must outlive the list.
        std::function<FittedLine()> shown;
        float box;             // the width the text may take, in logical pixels
        juce::String whole;    // shown in full: the whole text, or for an edited name the mark at its end
    };
    std::vector<Caption> captions;

    // Names ending in " *" may be shortened and are checked for the mark only; "Deep Bass" must
    // appear whole.
    for (const auto* name : { "resonant scream *", "Deep Bass", "Deep Bass *", "an extremely long preset name *" })
        captions.push_back ({ name, [&strip, name] { strip.setPresetName (name); return strip.shownName(); }, 112.0f, // the name area
                              juce::String (name).endsWith (" *") ? " *" : name });

    for (const auto* text : { "SORT \xc2\xb7 A\xe2\x86\x92Z", "SORT \xc2\xb7 RECENT" })
        captions.push_back ({ utf8 (text), [&sortButton, text] { sortButton.setText (utf8 (text)); return sortButton.fittedText(); },
                              (float) sortButton.textWidth(), utf8 (text) });

    for (auto* toggle : { filter.getModelToggle(), drive.getModeToggle(), lfo.getShapeToggle(), lfo.getSyncToggle() })
    {
        ASSERT_NE (toggle, nullptr);

        for (int i = 0; i < toggle->getNumCells(); ++i)
        {
            // Refers to the cell inside the toggle, so the lambda's capture stays valid after this
            // turn of the loop.
            const auto& cell = toggle->getCell (i);
            // Measured in the style's letter case, since a change of case changes the width.
            const auto label = zelvane::ui::applyStyleCase (cell.getButtonText(), TextStyle::section);
            // The label goes in whole with the cell's fitted font, so for cells it is the width
            // check that decides.
            captions.push_back ({ label + " in a " + juce::String (cell.getWidth()) + " px cell",
                                  [&cell, label] { return FittedLine { label, cell.getFittedLabelFont() }; },
                                  cell.getLabelWidth(), label });
        }
    }

    // Text and box grow together: the 112 px name area allows 140 px at scale 1.25, plus the
    // rounding margin.
    for (const auto& caption : captions)
    {
        SCOPED_TRACE (caption.what);
        const auto line = caption.shown();

        if (caption.whole == " *")
            EXPECT_TRUE (line.text.endsWith (" *")) << "the edited mark is never cut: " << line.text;
        else
            EXPECT_EQ (line.text, caption.whole);

        // A text narrowed to its box exactly may measure a rounding error wider at another scale.
        for (const auto scale : displayScales)
            EXPECT_LE (widthAtScale (line, scale), caption.box * scale + 0.01f) << line.text << " at " << scale;
    }
}

TEST (TextFit, Snapshots)
{
    ZelvaneAudioProcessor processor;
    zelvane::ui::LookAndFeel lookAndFeel;

    zelvane::ui::widgets::PresetNavStrip strip;
    strip.setLookAndFeel (&lookAndFeel);
    strip.setBounds (0, 0, 312, 96);
    strip.setPresetNumber (7, 64);
    strip.setPresetName ("resonant scream *");

    zelvane::test::BrowserFixture browser;
    // Switches the list to the RECENT caption; the assertion below makes sure the pictures show
    // that one.
    browser.list().onSortToggle();
    auto& sortButton = *browser.list().sortButton;
    ASSERT_EQ (sortButton.getButtonText(), utf8 ("SORT \xc2\xb7 RECENT"));

    zelvane::ui::widgets::VoiceFilterPanel filter (processor.apvts, processor);
    filter.setLookAndFeel (&lookAndFeel);

    for (const auto scale : displayScales)
    {
        // Gives each scale its own files: 0.75 becomes "75", 1.25 becomes "125".
        const auto suffix = juce::String (juce::roundToInt (scale * 100.0f));
        zelvane::test::writeSnapshotAtScale (strip, "text-fit-strip-" + suffix, scale, zelvane::ui::palette::background);
        zelvane::test::writeSnapshotAtScale (sortButton, "text-fit-sort-" + suffix, scale, zelvane::ui::palette::background);
        zelvane::test::writeSnapshotAtScale (filter, "text-fit-filter-" + suffix, scale);
    }

    strip.setLookAndFeel (nullptr);
    filter.setLookAndFeel (nullptr);
}
