#include "ui/Editor.h"

#include "dsp/ModulationTypes.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/SingleCanvasView.h"
#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/LfoPreviewStrip.h"
#include "ui/widgets/ModulationAssignment.h"
#include "support/MainPageTimers.h"
#include "support/MessagePump.h"
#include "support/ProcessorRender.h"
#include "support/RepaintProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <typeinfo>

namespace
{
namespace dsp = zelvane::dsp;
namespace matrix = zelvane::ui::matrix;
using zelvane::test::MainPageTimers;
using zelvane::test::RepaintProbe;
using zelvane::ui::Editor;
using zelvane::ui::widgets::KnobWidget;

constexpr int oneSecondMs = 1000;
constexpr int everyTimerOnceMs = 100;   // the longest interval on the page is 66 ms

template <typename Visit>
void forEachComponentIn (juce::Component& parent, Visit&& visit)
{
    visit (parent);
    for (auto* child : parent.getChildren())
        forEachComponentIn (*child, visit);
}

juce::String describe (const juce::Component& c)
{
    return juce::String (typeid (c).name()) + " \"" + c.getTitle() + "\" " + c.getBounds().toString();
}

/** Where two images of one size differ by more than one step in a channel: the framework's
    blending rounds the last pixel of a clipped span by one step now and then. Empty when they
    are the same. */
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    const auto differs = [] (juce::Colour p, juce::Colour q)
    {
        return std::abs (p.getRed() - q.getRed()) > 1 || std::abs (p.getGreen() - q.getGreen()) > 1
            || std::abs (p.getBlue() - q.getBlue()) > 1 || std::abs (p.getAlpha() - q.getAlpha()) > 1;
    };

    juce::Rectangle<int> area;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (differs (a.getPixelAt (x, y), b.getPixelAt (x, y)))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}

/** A real processor with its editor on the main page; the page's timers run on a clock of their
    own, so a second of them passes at once. */
struct IdleEditor : ::testing::Test
{
    ZelvaneAudioProcessor processor;
    Editor editor { processor };
    MainPageTimers timers { editor };

    zelvane::ui::views::SingleCanvasView& canvas()
    {
        return dynamic_cast<zelvane::ui::views::SingleCanvasView&> (editor.getCanvas());
    }

    KnobWidget& cutoff() { return *canvas().filterPanel->getCutoffKnob(); }
};
} // namespace

TEST_F (IdleEditor, OneSecondRepaintsNothingButTheLfoPreview)
{
    timers.run (oneSecondMs);   // the displays build their curves once

    std::map<juce::Component*, RepaintProbe*> probes;
    forEachComponentIn (editor, [&probes] (juce::Component& c) { probes[&c] = &RepaintProbe::attachTo (c); });
    for (auto& entry : probes)
        entry.second->reset();

    auto& preview = canvas().lfoCard->getPreviewStrip();
    timers.run (oneSecondMs);

    EXPECT_GT (timers.getNumTimers(), 8);
    EXPECT_GE (probes[&preview]->getRequests(), 29);   // it moves at 30 frames a second

    int knobRequests = 0;
    for (const auto& [component, probe] : probes)
    {
        if (dynamic_cast<KnobWidget*> (component) != nullptr)
            knobRequests += probe->getRequests();

        if (component == &preview || probe->getRequests() == 0)
            continue;

        // The preview's own repaints pass through its parents on their way to the window.
        const auto previewArea = component->getLocalArea (&preview, preview.getLocalBounds());
        const auto onlyThePreview = component->isParentOf (&preview)
                                 && previewArea.contains (probe->getRequestedArea().getBounds());
        EXPECT_TRUE (onlyThePreview) << describe (*component) << " asked for " << probe->getRequests()
                                     << " repaints of " << probe->getRequestedArea().getBounds().toString();
    }

    EXPECT_EQ (knobRequests, 0);
}

TEST_F (IdleEditor, AKnobRepaintsWhenWhatItShowsChanges)
{
    timers.run (oneSecondMs);
    auto& knob = cutoff();
    auto& probe = RepaintProbe::attachTo (knob);
    const auto ringRows = knob.getLocalBounds().withHeight (knob.getWidth() + 4);

    // The window's pixels, kept up to date only by what is asked to be repainted (a host shows
    // the editor, so its repaints go on up to the window).
    editor.setVisible (true);
    auto& windowRequests = RepaintProbe::attachTo (editor);
    auto window = editor.createComponentSnapshot (editor.getLocalBounds());

    auto& amount = *processor.apvts.getParameter ("mod2Amount");
    auto& cutoffValue = *processor.apvts.getParameter ("filterCutoff");

    struct Change
    {
        const char* what;
        std::function<void()> make;
        bool ringOnly;
    };
    const Change changes[] = {
        { "value",          [&] { cutoffValue.setValueNotifyingHost (0.3f); },                                      false },
        { "routing added",  [&] { matrix::assignSource (processor, dsp::sourceLfo1, dsp::destCutoff); },           true },
        { "amount",         [&] { amount.setValueNotifyingHost (amount.convertTo0to1 (-0.6f)); },                   true },
        { "live output",    [&] { processor.engine.modSlotOutputs[1].store (0.4f); },                               true },
        { "output back",    [&] { processor.engine.modSlotOutputs[1].store (0.0f); },                               true },
        { "routing gone",   [&] { matrix::removeModulation (processor, dsp::destCutoff); },                         true },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        probe.reset();
        change.make();
        timers.run (everyTimerOnceMs);
        EXPECT_GT (probe.getRequests(), 0);

        if (change.ringOnly)
        {
            EXPECT_TRUE (ringRows.contains (probe.getRequestedArea().getBounds()))
                << probe.getRequestedArea().getBounds().toString();
        }

        // What was repainted leaves the window as a whole new paint would.
        zelvane::test::paintRequestedArea (windowRequests, window);
        EXPECT_EQ (differingArea (window, editor.createComponentSnapshot (editor.getLocalBounds())), juce::Rectangle<int>());

        // Shown once, it is not repainted again while it stays as it is.
        probe.reset();
        timers.run (oneSecondMs);
        EXPECT_EQ (probe.getRequests(), 0);
    }
}

TEST_F (IdleEditor, RingsFollowAHeldNoteAtTheRefreshRate)
{
    constexpr double sampleRate = 48000.0;
    constexpr int ticks = 20;
    constexpr int samplesPerTick = 2400;   // the 50 ms between two refreshes

    zelvane::test::prepareProcessor (processor, sampleRate, 512);
    zelvane::test::setParameter (processor, "lfo1Depth", 1.0f);   // 1 Hz at full depth
    matrix::assignSource (processor, dsp::sourceLfo1, dsp::destCutoff);
    zelvane::test::renderProcessor (processor, { { 0, juce::MidiMessage::noteOn (1, 57, 0.8f) } }, samplesPerTick);
    editor.timerCallback();

    auto& probe = RepaintProbe::attachTo (cutoff());
    int ticksThatMovedTheDot = 0;

    for (int i = 0; i < ticks; ++i)
    {
        const auto before = cutoff().getModulationPosition();
        probe.reset();
        zelvane::test::renderProcessor (processor, {}, samplesPerTick);
        editor.timerCallback();

        if (probe.getRequests() > 0 && ! juce::exactlyEqual (cutoff().getModulationPosition(), before))
            ++ticksThatMovedTheDot;
    }

    EXPECT_EQ (ticksThatMovedTheDot, ticks);
    processor.releaseResources();
}

TEST (IdleKnob, AFlashEndsWithoutAnyoneElseRepainting)
{
    KnobWidget knob (KnobWidget::small, false, false);
    knob.setVisible (true);
    auto& probe = RepaintProbe::attachTo (knob);

    knob.flashHighlight();
    probe.reset();
    zelvane::test::pumpMessagesFor (1200);

    // One repaint after the second is over, which paints the knob without its highlight.
    EXPECT_EQ (probe.getRequests(), 1);
    knob.createComponentSnapshot (knob.getLocalBounds());
    EXPECT_FALSE (knob.isFlashing());
}
