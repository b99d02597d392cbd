/*
 * Drives a status footer through its setters and its button, then checks the texts, colours,
 * repaint requests and callbacks that come out. The colour tests render the footer into an image
 * in memory and look for the pixel in a band that stands out most from the background, so they
 * depend on the band rectangles below matching the footer's layout. The repaint test compares the
 * same rectangles with what a probe records. Each test that needs a footer builds its own through
 * the fixture, so no footer state passes between tests.
 */
#include "ui/widgets/StatusFooter.h"

#include "ui/LookAndFeel.h"
#include "ui/Palette.h"

#include "support/MessagePump.h"
#include "support/RepaintProbe.h"
#include "support/Snapshot.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace
{
using zelvane::ui::widgets::StatusFooter;
namespace palette = zelvane::ui::palette;

constexpr int footerWidth = 1284;
constexpr int footerHeight = 96;

/** The footer as the editor shows it: over the editor's background, at scale 1. */
juce::Image render (StatusFooter& footer)
{
    // The software image type keeps the pixels in ordinary memory and draws with JUCE's own
    // renderer, so pixels can be read back without a window. Painting the entire component
    // includes its children, which the matrix button check relies on.
    juce::Image image (juce::Image::RGB, footerWidth, footerHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (palette::background);
    footer.paintEntireComponent (g, false);
    return image;
}

// Sums the differences of the three channels, from 0 for equal colours to 765 for black against
// white. Alpha is left out.
int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

/** The colour of the text in an area: its pixel farthest from the background, one fully inside
    a glyph. */
juce::Colour inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starting from the background gives a distance of 0 to beat, so an area with nothing drawn in
    // it returns the background itself. Among equally distant pixels the first one in row order
    // stays, because the comparison is strict.
    auto ink = palette::background;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); distance (c, palette::background) > distance (ink, palette::background))
                ink = c;

    return ink;
}

// The tolerance is for the three channels together: 8 off in each still passes, and so does 24 off
// in one.
bool near (juce::Colour actual, juce::Colour expected) { return distance (actual, expected) <= 24; }

// These bands repeat the footer's layout in its own coordinates. Columns are 12 pixels apart:
// routing ends at 216 + 420 = 636 and voices begin at 648, voices end at 960 and the load begins
// at 972. The sample rate line starts where the load band ends, at 30 + 44 = 74, and reaches the
// bottom edge at 96. A layout change has to be carried over here.
const juce::Rectangle<int> voiceValue { 648, 30, 312, 44 };
const juce::Rectangle<int> cpuValue { 972, 30, 204, 44 };
const juce::Rectangle<int> sampleRateLine { 972, 74, 204, 22 };
const juce::Rectangle<int> routingValue { 216, 30, 420, 44 };

struct Fixture
{
    Fixture()
    {
        footer.setLookAndFeel (&lookAndFeel);
        footer.setBounds (0, 0, footerWidth, footerHeight);
    }
    // The body runs before the members are destroyed, so the footer lets go of the look-and-feel
    // first. The footer is also declared after it and therefore destroyed before it; keep that
    // order.
    ~Fixture() { footer.setLookAndFeel (nullptr); }

    zelvane::ui::LookAndFeel lookAndFeel;
    StatusFooter footer;
};

TEST (StatusFooter, FigureTexts)
{
    const struct { double rate; const char* text; } rates[] = {
        { 48000.0, "48 kHz" }, { 96000.0, "96 kHz" }, { 44100.0, "44.1 kHz" }, { 88200.0, "88.2 kHz" },
        { 192000.0, "192 kHz" }, { 0.0, "0 kHz" }, { std::nan (""), "0 kHz" },
    };
    for (const auto& r : rates)
        EXPECT_EQ (StatusFooter::formatSampleRate (r.rate), r.text) << r.rate;

    // One decimal is shown, so 19.96 rounds up to 20.0. The colour and repaint tests use the same
    // figure to tell the shown text from the raw load.
    EXPECT_EQ (StatusFooter::formatCpuLoad (19.96f), "CPU 20.0%");
    EXPECT_EQ (StatusFooter::formatCpuLoad (0.0f), "CPU 0.0%");

    const struct { int routes; const char* text; } routings[] = {
        { 0, "No modulations active" }, { 1, "1 modulation active" }, { 2, "2 modulations active" },
        { 4, "4 modulations active" }, { -1, "No modulations active" },
    };
    for (const auto& r : routings)
        EXPECT_EQ (StatusFooter::routingTextFor (r.routes), r.text) << r.routes;
}

TEST (StatusFooter, StartsWithPlaceholdersUntilTheEditorFeedsIt)
{
    Fixture f;
    EXPECT_EQ (f.footer.getRoutingText(), "LFO ready");
    EXPECT_EQ (StatusFooter::formatSampleRate (f.footer.getSampleRate()), "48 kHz");
    EXPECT_EQ (f.footer.getVoiceCount(), 1);
    EXPECT_FALSE (f.footer.isMatrixActive());
    EXPECT_EQ (f.footer.getMatrixButton().getBounds(), juce::Rectangle<int> (0, 30, 204, 44));

    // Bad figures from outside show as zero rather than "nan".
    f.footer.setCpuLoad (std::nanf (""));
    f.footer.setSampleRate (-1.0);
    // A NaN compares unequal to everything, so equality with zero also proves that the NaN was not
    // stored.
    EXPECT_EQ (f.footer.getCpuLoad(), 0.0f);
    EXPECT_EQ (f.footer.getSampleRate(), 0.0);
}

TEST (StatusFooter, WarningAndDimColoursFollowTheFigures)
{
    Fixture f;

    // 19.96 and 20.0 both read "CPU 20.0%", yet just the second turns amber: the warning goes by
    // the load itself, not by the rounded text.
    f.footer.setCpuLoad (19.96f);
    EXPECT_TRUE (near (inkIn (render (f.footer), cpuValue), palette::text));
    f.footer.setCpuLoad (20.0f);
    EXPECT_TRUE (near (inkIn (render (f.footer), cpuValue), palette::amber));

    // The voice count is still the 1 the footer starts with, hence pink; a count of 0 dims it.
    EXPECT_TRUE (near (inkIn (render (f.footer), voiceValue), palette::pink));
    f.footer.setVoiceCount (0);
    EXPECT_TRUE (near (inkIn (render (f.footer), voiceValue), palette::textDisabled));

    EXPECT_TRUE (near (inkIn (render (f.footer), sampleRateLine), palette::textDim));
    EXPECT_TRUE (near (inkIn (render (f.footer), routingValue), palette::text));

    // The top line across the whole width.
    const auto image = render (f.footer);
    EXPECT_TRUE (near (image.getPixelAt (0, 0), palette::line));
    EXPECT_TRUE (near (image.getPixelAt (footerWidth - 1, 0), palette::line));
}

TEST (StatusFooter, AFigureRepaintsItsOwnBandOnlyWhenWhatItShowsChanges)
{
    Fixture f;
    const auto routing = StatusFooter::routingTextFor (2);

    // The probe hears each request as the setter makes it, so nothing waits on the window system.
    f.footer.setVisible (true);
    // JUCE drops repaint requests from a component that is not visible, so the footer must be made
    // visible before the first step or every expected request would be missing.
    auto& probe = zelvane::test::RepaintProbe::attachTo (f.footer);

    struct Step
    {
        const char* what;
        std::function<void()> set;
        juce::Rectangle<int> repainted;   // empty: no repaint at all
    };
    // The steps share one footer and each starts from what the one before left, so their order
    // matters. 12.3 and 12.34 both read 12.3%, so the second asks for nothing. Going from 19.96 to
    // 20.0 keeps the text but crosses into the warning colour, so it still needs a repaint.
    const Step steps[] = {
        { "new load",                        [&] { f.footer.setCpuLoad (12.3f); },        cpuValue },
        { "same load",                       [&] { f.footer.setCpuLoad (12.3f); },        {} },
        { "load moving inside its text",     [&] { f.footer.setCpuLoad (12.34f); },       {} },
        { "20.0% just below the warning",    [&] { f.footer.setCpuLoad (19.96f); },       cpuValue },
        { "the warning with the same text",  [&] { f.footer.setCpuLoad (20.0f); },        cpuValue },
        { "new voice count",                 [&] { f.footer.setVoiceCount (3); },         voiceValue },
        { "same voice count",                [&] { f.footer.setVoiceCount (3); },         {} },
        { "new routing",                     [&] { f.footer.setRoutingText (routing); },  routingValue },
        { "same routing",                    [&] { f.footer.setRoutingText (routing); },  {} },
        { "new sample rate",                 [&] { f.footer.setSampleRate (44100.0); },   sampleRateLine },
        { "same sample rate",                [&] { f.footer.setSampleRate (44100.0); },   {} },
    };

    for (const auto& step : steps)
    {
        probe.reset();
        step.set();
        // Counting the requests catches a setter that repaints its band twice, which the area
        // alone would not show.
        EXPECT_EQ (probe.getRequests(), step.repainted.isEmpty() ? 0 : 1) << step.what;
        EXPECT_EQ (probe.getRequestedArea().getBounds().toString(), step.repainted.toString()) << step.what;
    }
}

TEST (StatusFooter, MatrixButtonFlipsTheFlagAndReportsEachClick)
{
    Fixture f;
    int toggles = 0;
    bool flagSeenByCallback = false;
    // Reading the flag inside the callback pins the order: the footer must have changed its state
    // before it reports the click.
    f.footer.onMatrixToggle = [&] { ++toggles; flagSeenByCallback = f.footer.isMatrixActive(); };
    auto& button = f.footer.getMatrixButton();

    // triggerClick posts a message instead of clicking at once, so nothing has happened until the
    // messages are pumped.
    button.triggerClick();
    ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return toggles == 1; }));
    EXPECT_TRUE (f.footer.isMatrixActive());
    EXPECT_TRUE (flagSeenByCallback);
    EXPECT_TRUE (button.getToggleState());

    button.triggerClick();
    ASSERT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return toggles == 2; }));
    EXPECT_FALSE (f.footer.isMatrixActive());
    EXPECT_FALSE (button.getToggleState());

    // The editor's page switch moves the button along without calling back.
    f.footer.setMatrixActive (true);
    f.footer.setMatrixActive (true);
    EXPECT_TRUE (button.getToggleState());
    // Shrinking the area by 4 pixels on each side keeps the button's edge from being picked as the
    // ink.
    EXPECT_TRUE (near (inkIn (render (f.footer), button.getBounds().reduced (4)), palette::accentLight));
    // Gives a callback that was merely posted time to arrive, so the unchanged count covers late
    // calls too.
    zelvane::test::pumpMessagesFor (50);
    EXPECT_EQ (toggles, 2);
}

TEST (StatusFooter, SnapshotAtItsRealSize)
{
    Fixture f;
    f.footer.setRoutingText (StatusFooter::routingTextFor (2));
    // 23.4 lies above the warning limit, so the picture shows the load in amber.
    f.footer.setCpuLoad (23.4f);
    f.footer.setSampleRate (44100.0);
    f.footer.setMatrixActive (true);

    const auto image = zelvane::test::writeSnapshot (f.footer, "StatusFooter", palette::background);
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (footerWidth, footerHeight));
}
} // namespace
