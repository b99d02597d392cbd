// Message-thread cost of the main canvas: building it (the editor opening), a full repaint (the
// editor opening, a scale change), a repaint of the lower-row panels, and the 66 ms enable poll
// of the filter panel and drive card when nothing changed, which every open editor runs.

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/SingleCanvasView.h"

#include <benchmark/benchmark.h>

namespace
{
using zelvane::ui::views::SingleCanvasView;

struct Framework
{
    juce::ScopedJuceInitialiser_GUI initialiser;
};

/** Out of line, so that callgrind can count its calls and instructions
    (--toggle-collect='*paintCanvasInto*'). */
[[gnu::noinline]] void paintCanvasInto (juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
}

/** Out of line for callgrind, as paintCanvasInto. */
[[gnu::noinline]] void pollEnableSwitches (SingleCanvasView& canvas)
{
    canvas.filterPanel->refreshEnabledState();
    canvas.driveCard->refreshEnabledState();
}

void canvasBuild (benchmark::State& state)
{
    Framework framework;
    ZelvaneAudioProcessor processor;

    for (auto _ : state)
    {
        SingleCanvasView canvas (processor);
        benchmark::DoNotOptimize (canvas.lfoCard.get());
    }
}
BENCHMARK (canvasBuild)->Unit (benchmark::kMicrosecond);

void canvasFullPaint (benchmark::State& state)
{
    Framework framework;
    zelvane::ui::LookAndFeel lookAndFeel;
    ZelvaneAudioProcessor processor;
    SingleCanvasView canvas (processor);
    canvas.setLookAndFeel (&lookAndFeel);
    juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
    paintCanvasInto (canvas, image);   // fonts and glyph cache

    for (auto _ : state)
        paintCanvasInto (canvas, image);

    canvas.setLookAndFeel (nullptr);
}
BENCHMARK (canvasFullPaint)->Unit (benchmark::kMicrosecond);

void lowerRowPaint (benchmark::State& state)
{
    Framework framework;
    zelvane::ui::LookAndFeel lookAndFeel;
    ZelvaneAudioProcessor processor;
    SingleCanvasView canvas (processor);
    canvas.setLookAndFeel (&lookAndFeel);
    juce::Component* panels[] { canvas.filterPanel.get(), canvas.driveCard.get(), canvas.lfoCard.get() };
    auto& panel = *panels[state.range (0)];
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    paintCanvasInto (panel, image);

    for (auto _ : state)
        paintCanvasInto (panel, image);

    canvas.setLookAndFeel (nullptr);
}
BENCHMARK (lowerRowPaint)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);   // filter, drive, LFO

void enablePollWithoutChange (benchmark::State& state)
{
    Framework framework;
    ZelvaneAudioProcessor processor;
    SingleCanvasView canvas (processor);

    for (auto _ : state)
        pollEnableSwitches (canvas);
}
BENCHMARK (enablePollWithoutChange);
} // namespace
