// Message-thread cost of an open editor that nothing happens to: the main page shown in a real
// desktop window, no note playing, nothing moving but the LFO preview. It is what the window costs
// the user's machine for as long as it stays open.
//
// Two ways to run one idle second:
// - idleSecondOnTheTimersClock fires the page's timers on a clock of their own and paints what
//   they asked to repaint after each moment, as the message loop would: the same work on every
//   machine, so callgrind's counts repeat (--toggle-collect='*runIdleSecond*', divided by the
//   iterations). Its second argument holds a note with the LFO routed to CUTOFF: the counter
//   cutoffRingRepaints then shows the ring following the modulation at the refresh's 20 Hz.
// - idleSecondInTheMessageLoop runs the framework's message loop for one second, asleep between
//   messages as the program's own loop: the real timers and the window's own painting. Read its
//   process CPU time, not its wall time.

#include "dsp/ModulationTypes.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Editor.h"
#include "ui/SingleCanvasView.h"
#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/ModulationAssignment.h"

#include "support/MainPageTimers.h"
#include "support/MessagePump.h"
#include "support/ProcessorRender.h"
#include "support/RepaintProbe.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using zelvane::test::MainPageTimers;
using zelvane::test::RepaintProbe;
using zelvane::ui::Editor;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int oneSecondMs = 1000;
constexpr int settleMs = 500;

/** The editor of a prepared processor, shown in a window of its own on the desktop, with a probe
    on every knob. */
struct ShownEditor
{
    juce::ScopedJuceInitialiser_GUI initialiser;
    ZelvaneAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::vector<RepaintProbe*> knobProbes;

    ShownEditor()
    {
        zelvane::test::prepareProcessor (processor, sampleRate, blockSize);
        editor = std::make_unique<Editor> (processor);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        collectKnobProbes (*editor);

        // The window appears and is painted whole once.
        zelvane::test::pumpMessagesFor (settleMs);
    }

    ~ShownEditor()
    {
        editor->removeFromDesktop();
        editor = nullptr;
        processor.releaseResources();
    }

    int knobPaints() const
    {
        int paints = 0;
        for (auto* probe : knobProbes)
            paints += probe->getPaints();
        return paints;
    }

    void resetKnobProbes()
    {
        for (auto* probe : knobProbes)
            probe->reset();
    }

private:
    void collectKnobProbes (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (dynamic_cast<zelvane::ui::widgets::KnobWidget*> (child) != nullptr)
                knobProbes.push_back (&RepaintProbe::attachTo (*child));

            collectKnobProbes (*child);
        }
    }
};

/** Out of line, so that callgrind can count its instructions (--toggle-collect='*runIdleSecond*');
    it defines no lambda, whose name would match the pattern too and toggle the count off. */
[[gnu::noinline]] void runIdleSecond (MainPageTimers& timers, const std::function<void()>& afterFiring)
{
    timers.run (oneSecondMs, afterFiring);
}

void idleSecondOnTheTimersClock (benchmark::State& state)
{
    ShownEditor shown;
    auto& editor = *shown.editor;
    const auto noteHeld = state.range (0) != 0;

    auto& canvas = dynamic_cast<zelvane::ui::views::SingleCanvasView&> (editor.getCanvas());
    auto* cutoffKnob = canvas.filterPanel->getCutoffKnob();
    RepaintProbe* cutoffProbe = nullptr;
    for (auto* probe : shown.knobProbes)
        if (&probe->getComponent() == cutoffKnob)
            cutoffProbe = probe;

    if (noteHeld)
    {
        zelvane::test::setParameter (shown.processor, "lfo1Depth", 1.0f);   // 1 Hz at full depth
        zelvane::ui::matrix::assignSource (shown.processor, zelvane::dsp::sourceLfo1, zelvane::dsp::destCutoff);
        zelvane::test::renderProcessor (shown.processor, { { 0, juce::MidiMessage::noteOn (1, 57, 0.8f) } }, blockSize);
    }

    auto& requests = RepaintProbe::attachTo (editor);
    juce::Image window (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    MainPageTimers timers (editor);
    auto renderedUpToMs = 0;
    juce::int64 painted = 0;

    const std::function<void()> afterFiring = [&]
    {
        // The audio runs on between the ticks, so the engine's modulation outputs move.
        if (noteHeld)
        {
            const auto samples = juce::roundToInt ((timers.getNowMs() - renderedUpToMs) * sampleRate / 1000.0);
            zelvane::test::renderProcessor (shown.processor, {}, samples, blockSize);
            renderedUpToMs = timers.getNowMs();
        }

        painted += zelvane::test::paintRequestedArea (requests, window);
    };

    timers.run (oneSecondMs, afterFiring);   // curves built, first changes shown; not counted
    shown.resetKnobProbes();
    painted = 0;

    for (auto _ : state)
        runIdleSecond (timers, afterFiring);

    const auto seconds = (double) state.iterations();
    state.counters["knobPaints"] = shown.knobPaints() / seconds;
    state.counters["cutoffRingRepaints"] = (cutoffProbe != nullptr ? cutoffProbe->getRequests() : -1) / seconds;
    state.counters["paintedKilopixels"] = (double) painted / 1000.0 / seconds;
}
BENCHMARK (idleSecondOnTheTimersClock)->Arg (0)->Arg (1)->Iterations (3)->Unit (benchmark::kMillisecond);

void idleSecondInTheMessageLoop (benchmark::State& state)
{
    ShownEditor shown;
    shown.resetKnobProbes();

    for (auto _ : state)
        zelvane::test::runMessageLoopFor (oneSecondMs);

    state.counters["knobPaints"] = shown.knobPaints() / (double) state.iterations();
}
BENCHMARK (idleSecondInTheMessageLoop)->Iterations (3)->MeasureProcessCPUTime()->Unit (benchmark::kMillisecond);
} // namespace
