/*
 * Runs a table of screen areas, saved scales and saved positions through fitWindowToScreen and
 * compares the returned scale and window rectangle with literal values. The rows cover both sides
 * of each limit: a window that just fits, one that is a pixel too tall, and a screen too small
 * even for the lowest scale. The calls share no state, so rows can be added in any order.
 */
#include "ui/standalone/WindowFit.h"

#include <gtest/gtest.h>

namespace
{
using zelvane::ui::fitWindowToScreen;

// The standalone frame around the editor: a 26-px title bar over a 4-px border.
const juce::BorderSize<int> frame { 30, 4, 4, 4 };

TEST (WindowFit, OpensAtTheLargestScaleUpToTheSavedOneWhollyOnTheScreen)
{
    struct Case
    {
        const char* what;
        // Need not start at 0, 0: a second screen has its own origin, and the expected bounds use
        // the same coordinates.
        juce::Rectangle<int> area;
        float savedScale;
        // Without a value the window is centred, by half the area less half the window, each half
        // rounded down: 1673 / 2 - 1340 / 2 = 836 - 670 = 166. A saved point is moved only as far
        // as needed: x 3000 becomes 1920 + 1366 - 1007 = 2279.
        std::optional<juce::Point<int>> savedPosition;
        float scale;
        // Includes the frame: at 75 % the width is 0.75 * 1332 + 8 = 1007 and the height 0.75 *
        // 900 + 34 = 709.
        juce::Rectangle<int> bounds;
    };

    // Window sizes: 1007 x 709 at 75 %, 1340 x 934 at 100 %, 1673 x 1159 at 125 %, 2006 x 1384 at 150 %.
    const Case cases[] = {
        { "laptop, first start",          { 0, 0, 1366, 768 },     1.0f,  std::nullopt,          0.75f, { 180, 30, 1007, 709 } },
        { "laptop, 150 % at 0, 0",        { 0, 0, 1366, 768 },     1.5f,  juce::Point (0, 0),    0.75f, { 0, 0, 1007, 709 } },
        { "1280 x 800",                   { 0, 0, 1280, 800 },     1.25f, std::nullopt,          0.75f, { 137, 46, 1007, 709 } },
        { "1920 x 1080, 150 %",           { 0, 0, 1920, 1080 },    1.5f,  std::nullopt,          1.0f,  { 290, 73, 1340, 934 } },
        { "1920 x 1080, 75 % chosen",     { 0, 0, 1920, 1080 },    0.75f, std::nullopt,          0.75f, { 457, 186, 1007, 709 } },
        { "1920 x 1080 under a panel",    { 0, 40, 1920, 1040 },   1.0f,  juce::Point (200, 10), 1.0f,  { 200, 40, 1340, 934 } },
        { "2560 x 1440, 150 %",           { 0, 0, 2560, 1440 },    1.5f,  std::nullopt,          1.5f,  { 277, 28, 2006, 1384 } },
        { "2560 x 1440, 125 % kept",      { 0, 0, 2560, 1440 },    1.25f, juce::Point (50, 60),  1.25f, { 50, 60, 1673, 1159 } },
        { "exactly 125 %'s window",       { 0, 0, 1673, 1159 },    1.5f,  std::nullopt,          1.25f, { 0, 0, 1673, 1159 } },
        { "a pixel short of 125 %",       { 0, 0, 1673, 1158 },    1.5f,  std::nullopt,          1.0f,  { 166, 112, 1340, 934 } },
        { "1024 x 600: not even 75 %",    { 0, 0, 1024, 600 },     1.0f,  std::nullopt,          0.75f, { 0, 0, 1007, 709 } },
        { "1024 x 600, saved place",      { 0, 0, 1024, 600 },     0.75f, juce::Point (10, 20),  0.75f, { 0, 0, 1007, 709 } },
        { "second screen, first start",   { 1920, 312, 1366, 768 }, 1.5f, std::nullopt,          0.75f, { 2100, 342, 1007, 709 } },
        { "second screen, partly off",    { 1920, 312, 1366, 768 }, 1.0f, juce::Point (3000, 900), 0.75f, { 2279, 371, 1007, 709 } },
        { "second screen, left of it",    { 1920, 312, 1366, 768 }, 1.0f, juce::Point (1500, 0), 0.75f, { 1920, 312, 1007, 709 } },
        { "saved above and left",         { 0, 0, 1920, 1080 },    1.0f,  juce::Point (-500, -300), 1.0f, { 0, 0, 1340, 934 } },
        { "saved far below and right",    { 0, 0, 1920, 1080 },    1.0f,  juce::Point (5000, 4000), 1.0f, { 580, 146, 1340, 934 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto fit = fitWindowToScreen (c.area, frame, c.savedScale, c.savedPosition);
        EXPECT_FLOAT_EQ (fit.scale, c.scale);
        EXPECT_EQ (fit.bounds, c.bounds);
    }
}
} // namespace
