#include "ui/widgets/LfoPreviewStrip.h"

#include "dsp/Lfo.h"
#include "ui/Palette.h"
#include "ui/widgets/DisplayParameters.h"

#include <cmath>

namespace zelvane::ui::widgets
{
namespace
{
constexpr int tickIntervalMs = 33;
constexpr int defaultWidth = 280;
constexpr int defaultHeight = 96;
constexpr int insetPx = 8;
constexpr int traceMarginPx = 2;   // the trace's stroke and its smoothing reach past the plot
constexpr float frameCornerPx = 4.0f;
constexpr int tracePoints = 256;
constexpr float cyclesShown = 2.0f;
constexpr float traceHalfHeight = 0.4f;    // of the plot height, at full depth
constexpr float faintDepthBelow = 0.02f;   // below this the trace is drawn thin and dim
constexpr float faintDrawnDepth = 0.22f;

constexpr float rateTravelPx = 240.0f;     // horizontal travel over the rate's whole range
constexpr float depthTravelPx = 200.0f;    // vertical travel over the depth's whole range

constexpr float fallbackRateHz = 1.0f;
constexpr float fallbackBeats = 0.5f;
constexpr float fallbackDepth = 0.5f;
constexpr std::uint64_t heldPictureSeed = 0x5A17u;

int roundedChoice (const juce::RangedAudioParameter* p, int fallback)
{
    return juce::roundToInt (plainOr (p, (float) fallback));
}
} // namespace

LfoPreviewStrip::LfoPreviewStrip (juce::AudioProcessorValueTreeState& treeToRead)
    : tree (&treeToRead)
{
    rate = tree->getParameter ("lfo1Rate");
    depth = tree->getParameter ("lfo1Depth");
    shape = tree->getParameter ("lfo1Shape");
    sync = tree->getParameter ("lfo1Sync");
    syncBpm = tree->getParameter ("lfoSyncBpm");

    // A fixed run of the LFO's own generator, so the sample-and-hold picture keeps its steps
    // from one repaint to the next and repeats seamlessly when the phase wraps.
    dsp::Lfo generator;
    generator.rng = heldPictureSeed;
    for (auto& held : heldValues)
    {
        generator.drawHeldValue();
        held = generator.heldValue;
    }

    // It sits on its card's panel and paints the panel's colour round its frame itself, so that
    // nothing under it has to paint again for each of its frames.
    setOpaque (true);

    setSize (defaultWidth, defaultHeight);
    startTimer (tickIntervalMs);
}

LfoPreviewStrip::~LfoPreviewStrip()
{
    stopTimer();
}

float LfoPreviewStrip::previewRateHz() const
{
    if (roundedChoice (sync, 0) != 1)
        return plainOr (rate, fallbackRateHz);

    const auto tempo = plainOr (syncBpm, dsp::fallbackTempoBpm);
    const auto beats = rate != nullptr ? dsp::syncDivisionBeats (normalisedOr (rate, 0.0f)) : fallbackBeats;
    return dsp::syncedLfoRateHz (tempo, beats);
}

void LfoPreviewStrip::advance()
{
    const auto hz = previewRateHz();
    if (std::isfinite (hz))
        previewPhase += hz / ticksPerSecond;

    if (previewPhase > phaseWrapCycles)
        previewPhase -= phaseWrapCycles;

    // The frame stays as it is; only the trace moves.
    repaint (getLocalBounds().reduced (insetPx - traceMarginPx));
}

void LfoPreviewStrip::paint (juce::Graphics& g)
{
    g.fillAll (palette::panel);

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette::well);
    g.fillRoundedRectangle (bounds, frameCornerPx);
    g.setColour (palette::line);
    g.drawRoundedRectangle (bounds.reduced (0.5f), frameCornerPx, 1.0f);

    const auto plotWidth = (float) juce::jmax (getWidth() - 2 * insetPx, 0);
    if (plotWidth <= 0.0f)
        return;

    const auto plotHeight = (float) juce::jmax (getHeight() - 2 * insetPx, 0);
    const auto centreY = plotHeight * 0.5f + (float) insetPx;
    const auto left = (float) insetPx;

    const auto shapeIndex = roundedChoice (shape, dsp::lfoSine);
    const auto depthValue = normalisedOr (depth, fallbackDepth);
    const auto faint = depthValue < faintDepthBelow;
    const auto drawnDepth = faint ? faintDrawnDepth : depthValue;

    g.setColour (palette::line.withAlpha ((juce::uint8) 0x2E));
    g.fillRect (juce::Rectangle<float> (left, std::floor (centreY), plotWidth, 1.0f));  // whole pixel row: crisp

    juce::Path trace;
    for (int i = 0; i < tracePoints; ++i)
    {
        const auto u = previewPhase + cyclesShown * (float) i / (float) (tracePoints - 1);
        // The last point closes the second cycle rather than opening a third, so the square
        // and sample-and-hold traces end without a spike at the right edge.
        const auto cycle = i == tracePoints - 1 ? std::ceil (u) - 1.0f : std::floor (u);
        const auto q = u - cycle;
        const auto held = heldValues[(size_t) ((int) cycle % (int) heldValues.size())];
        const auto known = shapeIndex >= dsp::lfoSine && shapeIndex < dsp::numLfoShapes;
        const auto v = dsp::lfoShapeValue (known ? shapeIndex : dsp::lfoSine, q, held);

        const juce::Point<float> p { left + plotWidth * (float) i / (float) (tracePoints - 1),
                                     centreY - drawnDepth * v * traceHalfHeight * plotHeight };
        if (i == 0)
            trace.startNewSubPath (p);
        else
            trace.lineTo (p);
    }

    g.setColour (faint ? palette::sourceLfo.withAlpha ((juce::uint8) 0x57) : palette::sourceLfo);
    g.strokePath (trace, juce::PathStrokeType (faint ? 1.0f : 1.5f));
}

void LfoPreviewStrip::mouseDown (const juce::MouseEvent& e)
{
    if (! padIsLive())
        return;

    dragging = true;
    mouseDownPosition = e.getPosition();
    startRate = normalisedOr (rate, 0.0f);
    startDepth = normalisedOr (depth, 0.0f);
}

void LfoPreviewStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || ! padIsLive())
        return;

    const auto position = e.getPosition();
    dragGesture.write (rate, juce::jlimit (0.0f, 1.0f, startRate + (float) (position.x - mouseDownPosition.x) / rateTravelPx));
    dragGesture.write (depth, juce::jlimit (0.0f, 1.0f, startDepth + (float) (mouseDownPosition.y - position.y) / depthTravelPx));
}

void LfoPreviewStrip::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    dragGesture.end();
}
} // namespace zelvane::ui::widgets
