// Message-thread cost of the oscillator-side panels: a full repaint of a card (editor opening, a
// scale change), the repaint of one wave cell (hover, a wave change) and a detune-mode switch
// with its knob rebinding.

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/widgets/DetuneBar.h"
#include "ui/widgets/OscCard.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace zelvane::ui::widgets;

struct Framework
{
    juce::ScopedJuceInitialiser_GUI initialiser;
};

/** Out of line, so that callgrind can count its calls and instructions
    (--toggle-collect='*paintInto*'). */
[[gnu::noinline]] void paintInto (juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
}

void oscCardFullPaint (benchmark::State& state)
{
    Framework framework;
    ZelvaneAudioProcessor processor;
    OscCard card (processor, 1);
    processor.apvts.getParameter ("osc1DcwDepth")->setValueNotifyingHost (0.6f);
    card.getDcwDisplay().refreshCurves();
    juce::Image image (juce::Image::ARGB, card.getWidth(), card.getHeight(), true);
    // Fonts and glyph cache.
    juce::Graphics warmUp (image);
    card.paintEntireComponent (warmUp, false);

    for (auto _ : state)
        paintInto (card, image);
}
BENCHMARK (oscCardFullPaint);

void waveCellPaint (benchmark::State& state)
{
    Framework framework;
    WaveCell cell ((int) state.range (0));
    cell.setToggleState (true, juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, cell.getWidth(), cell.getHeight(), true);

    for (auto _ : state)
        paintInto (cell, image);
}
BENCHMARK (waveCellPaint)->Arg (0)->Arg (5);   // the plainest and the busiest icon

/** What a click on the toggle does: the mode, then the carried-over value and a new binding.
    Out of line for callgrind, as paintInto. */
[[gnu::noinline]] void switchMode (juce::RangedAudioParameter& mode, DetuneBar& bar, float value)
{
    mode.setValueNotifyingHost (value);
    bar.rebindDetuneKnob (true);
}

void detuneModeSwitchAndRebind (benchmark::State& state)
{
    Framework framework;
    ZelvaneAudioProcessor processor;
    DetuneBar bar (processor.apvts);
    auto* mode = processor.apvts.getParameter ("detuneMode");
    float next = 1.0f;

    for (auto _ : state)
    {
        switchMode (*mode, bar, next);
        next = 1.0f - next;
    }
}
BENCHMARK (detuneModeSwitchAndRebind);
} // namespace
