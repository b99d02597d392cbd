// Message-thread cost of the editor: opening it (what a host's "show editor" costs, all pages and
// panels built, the settings read), its 50 ms refresh when nothing changed, which runs for as long
// as the window is open, and a full paint of the main page with the grain over it.

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Editor.h"

#include <benchmark/benchmark.h>

namespace
{
using zelvane::ui::Editor;

struct Framework
{
    juce::ScopedJuceInitialiser_GUI initialiser;
};

/** Out of line, so that callgrind can count its calls and instructions
    (--toggle-collect='*refreshEditor*'). */
[[gnu::noinline]] void refreshEditor (Editor& editor)
{
    editor.timerCallback();
}

/** Out of line for callgrind, as refreshEditor. */
[[gnu::noinline]] void paintEditorInto (juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
}

void editorOpen (benchmark::State& state)
{
    Framework framework;
    ZelvaneAudioProcessor processor;

    for (auto _ : state)
    {
        Editor editor (processor);
        benchmark::DoNotOptimize (editor.getWidth());
    }
}
BENCHMARK (editorOpen)->Unit (benchmark::kMillisecond);

void editorTimerTick (benchmark::State& state)
{
    Framework framework;
    ZelvaneAudioProcessor processor;
    Editor editor (processor);
    refreshEditor (editor);

    for (auto _ : state)
        refreshEditor (editor);
}
BENCHMARK (editorTimerTick)->Unit (benchmark::kMicrosecond);

void editorFullPaint (benchmark::State& state)
{
    Framework framework;
    ZelvaneAudioProcessor processor;
    Editor editor (processor);
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    paintEditorInto (editor, image);   // fonts, glyph cache and the grain tile

    for (auto _ : state)
        paintEditorInto (editor, image);
}
BENCHMARK (editorFullPaint)->Unit (benchmark::kMillisecond);
} // namespace
