#include "support/BrowserFixture.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

TEST (PresetListRows, TheEmptyBandUnderAShortListIsNoRow)
{
    zelvane::test::BrowserFixture f;
    f.search ("wood");
    auto& list = f.list();
    ASSERT_EQ (list.items.size(), 3u);
    const auto lastBottom = list.rowTop (2) + 96;   // rows are drawn from y 84, 96 px each

    const struct { int x, y, row; } points[] {
        { 200, 84, 0 },
        { 200, lastBottom - 1, 2 },
        { 200, lastBottom, -1 },          // just under the last row
        { 200, lastBottom + 200, -1 },
        { 200, 83, -1 },                  // above the first row
        { 23, 100, -1 },                  // beside the rows
        { 636, 100, -1 },
    };

    for (const auto& p : points)
        EXPECT_EQ (list.rowAt (p.x, p.y), p.row) << p.x << ", " << p.y;

    // A click there keeps the selection and the detail panel.
    const auto* shown = f.detail().shown;
    ASSERT_NE (shown, nullptr);
    zelvane::test::MouseDriver (list).press ({ 200.0f, (float) lastBottom + 10.0f });
    EXPECT_EQ (list.selected, 0);
    EXPECT_EQ (f.detail().shown, shown);
    EXPECT_EQ (f.impl().shown, shown);
}
