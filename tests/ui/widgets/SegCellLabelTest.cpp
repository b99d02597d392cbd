#include "ui/widgets/SegToggle.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
using zelvane::ui::widgets::SegCell;

/** First and last columns holding label ink (bright pixels), or an empty range. */
juce::Range<int> inkColumns (SegCell& cell)
{
    const auto image = cell.createComponentSnapshot (cell.getLocalBounds(), true, 1.0f);
    int first = image.getWidth(), last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.55f)
            {
                first = juce::jmin (first, x);
                last = juce::jmax (last, x);
            }
    return last < first ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

/** Runs of inked columns, left to right: roughly one per letter. */
int inkRuns (SegCell& cell)
{
    const auto image = cell.createComponentSnapshot (cell.getLocalBounds(), true, 4.0f);
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        bool inked = false;
        for (int y = 0; y < image.getHeight() && ! inked; ++y)
            inked = image.getPixelAt (x, y).getBrightness() > 0.55f;
        runs += (inked && ! inRun) ? 1 : 0;
        inRun = inked;
    }
    return runs;
}
} // namespace

TEST (SegCellLabel, OneWordWiderThanTheCellIsNarrowedIntoItNotCut)
{
    const struct { const char* label; int width; } cases[] {
        { "LADDER", 44 },   // wider than the cell: narrowed
        { "DIODE", 40 },
        { "SIN", 44 },      // fits as it is
    };
    for (const auto& c : cases)
    {
        SegCell cell (c.label);
        cell.setSize (c.width, 80);

        const auto ink = inkColumns (cell);
        ASSERT_FALSE (ink.isEmpty()) << c.label;
        EXPECT_GE (ink.getStart(), 2) << c.label;
        EXPECT_LE (ink.getEnd(), c.width - 2) << c.label;
        // Every letter is drawn: a cut label would lose its last ones.
        EXPECT_EQ (inkRuns (cell), (int) std::strlen (c.label)) << c.label;
    }
}
