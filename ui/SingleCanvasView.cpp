/*
 * Lays out one fixed page of eight panels on a twelve-column grid. The constructor builds the
 * panels from the processor, makes them visible children and then sets the page size, which runs
 * resized() to place them. Their rectangles are constants worked out once from the grid figures,
 * so layout never depends on the current size beyond a minimum check.
 */
#include "ui/SingleCanvasView.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Palette.h"

namespace zelvane::ui::views
{
namespace
{
// The grid shared with the header and footer: 108 px per column, n columns span 108 n - 12.
constexpr int columnPitch = 108;
constexpr int gutter = 12;
constexpr int upperRowHeight = 420;
constexpr int lowerRowHeight = 204;
constexpr int lowerRowY = upperRowHeight + gutter;
constexpr int minimumSide = 8;

// A block of n columns drops its last gutter, which leaves the 12 px gap before the next block:
// columns (5, 4, ...) starts at x = 540 and is 4 * 108 - 12 = 420 wide, ending at 960, while
// column 9 starts at 972.
juce::Rectangle<int> columns (int first, int count, int y, int rowHeight)
{
    return { first * columnPitch, y, count * columnPitch - gutter, rowHeight };
}

// The column counts of each row must add up to 12 (4 + 1 + 4 + 1 + 2 and 6 + 2 + 4); the
// assertions below check only the page totals, not these rectangles.
const auto osc1Bounds   = columns (0, 4, 0, upperRowHeight);
const auto detuneBounds = columns (4, 1, 0, upperRowHeight);
const auto osc2Bounds   = columns (5, 4, 0, upperRowHeight);
const auto subBounds    = columns (9, 1, 0, upperRowHeight);
const auto noiseBounds  = columns (10, 2, 0, upperRowHeight);
const auto filterBounds = columns (0, 6, lowerRowY, lowerRowHeight);
const auto driveBounds  = columns (6, 2, lowerRowY, lowerRowHeight);
const auto lfoBounds    = columns (8, 4, lowerRowY, lowerRowHeight);

// Ties the grid to the size in the header: 12 * 108 - 12 = 1284 and 432 + 204 = 636, so changing
// one without the other does not compile.
static_assert (12 * columnPitch - gutter == SingleCanvasView::width);
static_assert (lowerRowY + lowerRowHeight == SingleCanvasView::height);
} // namespace

// Members are initialised in the header's declaration order, whatever the order of this list.
SingleCanvasView::SingleCanvasView (ZelvaneAudioProcessor& processor)
    : osc1Card (std::make_unique<widgets::OscCard> (processor, 1)),
      osc2Card (std::make_unique<widgets::OscCard> (processor, 2)),
      detuneBar (std::make_unique<widgets::DetuneBar> (processor.apvts)),
      subStrip (std::make_unique<widgets::SubStrip> (processor.apvts)),
      noiseStrip (std::make_unique<widgets::NoiseStrip> (processor.apvts)),
      filterPanel (std::make_unique<widgets::VoiceFilterPanel> (processor.apvts, processor)),
      driveCard (std::make_unique<widgets::DriveCard> (processor.apvts, processor)),
      lfoCard (std::make_unique<widgets::LfoCard> (processor.apvts, processor))
{
    // The casts give the list one element type. Adding a child by reference leaves ownership with
    // the unique_ptrs.
    for (auto* panel : { static_cast<juce::Component*> (osc1Card.get()),
                         static_cast<juce::Component*> (osc2Card.get()),
                         static_cast<juce::Component*> (detuneBar.get()),
                         static_cast<juce::Component*> (subStrip.get()),
                         static_cast<juce::Component*> (noiseStrip.get()),
                         static_cast<juce::Component*> (filterPanel.get()),
                         static_cast<juce::Component*> (driveCard.get()),
                         static_cast<juce::Component*> (lfoCard.get()) })
        addAndMakeVisible (*panel);

    // Comes last because it calls resized() at once, which dereferences every panel.
    setSize (width, height);
}

// The members go in reverse order of declaration: LFO card first, oscillator 1 last.
SingleCanvasView::~SingleCanvasView() = default;

void SingleCanvasView::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
}

void SingleCanvasView::resized()
{
    if (getWidth() < minimumSide || getHeight() < minimumSide)
        return;

    // Bounds are relative to the canvas's top-left corner; another canvas size neither stretches
    // nor moves the panels.
    osc1Card->setBounds (osc1Bounds);
    detuneBar->setBounds (detuneBounds);
    osc2Card->setBounds (osc2Bounds);
    subStrip->setBounds (subBounds);
    noiseStrip->setBounds (noiseBounds);
    filterPanel->setBounds (filterBounds);
    driveCard->setBounds (driveBounds);
    lfoCard->setBounds (lfoBounds);
}
} // namespace zelvane::ui::views
