// Message-thread cost of the sound displays: what one timer tick or one automated parameter
// change costs each display while the editor is open.

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/widgets/DcwVisualiser.h"
#include "ui/widgets/FilterResponseStrip.h"
#include "ui/widgets/LfoPreviewStrip.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace zelvane::ui::widgets;

/** The framework as an editor would have it, for as long as a benchmark runs. */
struct Framework
{
    juce::ScopedJuceInitialiser_GUI initialiser;
};

void paintInto (juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
}

/** One paint outside the measured loop, which loads the fonts and fills the glyph cache. Called
    directly, so a profile tells it apart from the measured paints. */
void warmUp (juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paint (g);
}

void filterStripRebuildOnCutoffChange (benchmark::State& state)
{
    Framework framework;
    ZelvaneAudioProcessor processor;
    FilterResponseStrip strip (processor.apvts);
    auto& cutoff = *processor.apvts.getParameter ("filterCutoff");
    processor.apvts.getParameter ("filterEnvAmount")->setValueNotifyingHost (0.75f);
    float position = 0.3f;

    for (auto _ : state)
    {
        // A cutoff sweep, as under automation: both curves are rebuilt every time.
        position = position > 0.9f ? 0.3f : position + 0.001f;
        cutoff.setValue (position);
        strip.rebuildCurves();
        benchmark::DoNotOptimize (strip.getCutoffCurve().getBounds());
    }
}
BENCHMARK (filterStripRebuildOnCutoffChange);

void filterStripPaint (benchmark::State& state)
{
    Framework framework;
    ZelvaneAudioProcessor processor;
    FilterResponseStrip strip (processor.apvts);
    processor.apvts.getParameter ("filterEnvAmount")->setValueNotifyingHost (0.75f);
    strip.setSize ((int) state.range (0), (int) state.range (1));
    strip.rebuildCurves();
    juce::Image image (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
    warmUp (strip, image);

    for (auto _ : state)
        paintInto (strip, image);
}
BENCHMARK (filterStripPaint)->Args ({ 188, 80 })->Args ({ 580, 96 });

void lfoPreviewTickAndPaint (benchmark::State& state)
{
    Framework framework;
    ZelvaneAudioProcessor processor;
    LfoPreviewStrip preview (processor.apvts);
    processor.apvts.getParameter ("lfo1Depth")->setValueNotifyingHost (0.8f);
    preview.setSize ((int) state.range (0), (int) state.range (1));
    juce::Image image (juce::Image::ARGB, preview.getWidth(), preview.getHeight(), true);
    warmUp (preview, image);

    for (auto _ : state)
    {
        preview.advance();
        paintInto (preview, image);
    }
}
BENCHMARK (lfoPreviewTickAndPaint)->Args ({ 80, 80 })->Args ({ 280, 96 });

void dcwRefreshOnDepthChange (benchmark::State& state)
{
    Framework framework;
    ZelvaneAudioProcessor processor;
    DcwVisualiser display (processor.apvts, 1);
    auto& depth = *processor.apvts.getParameter ("osc1DcwDepth");
    processor.apvts.getParameter ("osc1Wave")->setValueNotifyingHost (5.0f / 8.0f);  // "ressaw"
    float value = 0.0f;

    for (auto _ : state)
    {
        value = value > 0.98f ? 0.0f : value + 0.01f;  // past the redraw threshold every time
        depth.setValue (value);
        display.refreshCurves();
        benchmark::DoNotOptimize (display.getDcwCurve().data());
    }
}
BENCHMARK (dcwRefreshOnDepthChange);

void dcwPaint (benchmark::State& state)
{
    Framework framework;
    ZelvaneAudioProcessor processor;
    DcwVisualiser display (processor.apvts, 1);
    processor.apvts.getParameter ("osc1DcwDepth")->setValueNotifyingHost (0.7f);
    display.refreshCurves();
    display.setSize (188, 80);
    juce::Image image (juce::Image::ARGB, 188, 80, true);
    warmUp (display, image);

    for (auto _ : state)
        paintInto (display, image);
}
BENCHMARK (dcwPaint);
} // namespace
