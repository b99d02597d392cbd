/*
 * Shows one oscillator's wave as two curves on a framed plate: a dim one without phase distortion
 * and a bright one at the current depth. refreshCurves reads the parameters and recalculates the
 * points only when the picture would change; painting just scales the stored points to the
 * component's size.
 */
#include "ui/widgets/DcwVisualiser.h"

#include "dsp/PhaseDistortion.h"
#include "ui/Palette.h"
#include "ui/widgets/DisplayParameters.h"

#include <cmath>

namespace zelvane::ui::widgets
{
namespace
{
constexpr int refreshIntervalMs = 33;
constexpr int defaultSidePx = 96;
constexpr int insetPx = 4;
constexpr float frameCornerPx = 2.0f;
constexpr float curveHeadroom = 0.85f;  // the curves use 85 % of the half height
constexpr int lastWaveShape = 8;
} // namespace

DcwVisualiser::DcwVisualiser (juce::AudioProcessorValueTreeState& treeToRead, int oscillator)
    : tree (&treeToRead),
      oscillatorNumber (oscillator)
{
    // Fills the curves before the timer starts, so that the first paint already has something to
    // draw if the parameters exist.
    refreshCurves();
    setSize (defaultSidePx, defaultSidePx);
    startTimer (refreshIntervalMs);
}

DcwVisualiser::~DcwVisualiser()
{
    stopTimer();
}

void DcwVisualiser::refreshCurves()
{
    const auto prefix = "osc" + juce::String (oscillatorNumber);
    auto* waveParameter = tree->getParameter (prefix + "Wave");
    auto* depthValue = tree->getRawParameterValue (prefix + "DcwDepth");

    if (waveParameter == nullptr || depthValue == nullptr)
        return;

    const auto wave = juce::roundToInt (plainOr (waveParameter, 0.0f));
    const auto depth = depthValue->load();

    // A non-finite depth keeps the previous curves; once stored in lastDepth, a NaN would make
    // later comparisons fail and force a redraw at each call.
    if (! std::isfinite (depth) || (wave == lastWave && std::abs (depth - lastDepth) < redrawThreshold))
        return;

    // Updated only when redrawing, so a slow drift in small steps adds up until it crosses the
    // threshold.
    lastWave = wave;
    lastDepth = depth;

    // Only the shape index is clamped; lastWave keeps the unclamped number, which the comparison
    // above uses.
    const auto shape = juce::jlimit (0, lastWaveShape, wave);
    plainCurve.resize ((size_t) curvePoints);
    dcwCurve.resize ((size_t) curvePoints);

    for (int i = 0; i < curvePoints; ++i)
    {
        // Divides by the number of points, so the phase stays below 1 and the start of the next
        // period is not repeated.
        const auto phase = (float) i / (float) curvePoints;
        plainCurve[(size_t) i] = dsp::phaseDistortionWave (shape, phase, 0.0f, dsp::resonanceRatio);
        dcwCurve[(size_t) i] = dsp::phaseDistortionWave (shape, phase, depth, dsp::resonanceRatio);
    }

    repaint();
}

void DcwVisualiser::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette::well);
    g.fillRoundedRectangle (bounds, frameCornerPx);
    g.setColour (palette::line);
    // Inset by half a pixel so that the 1 px stroke falls on whole pixels and stays inside the
    // component.
    g.drawRoundedRectangle (bounds.reduced (0.5f), frameCornerPx, 1.0f);

    const auto innerWidth = (float) juce::jmax (getWidth() - 2 * insetPx, 0);
    const auto innerHeight = (float) juce::jmax (getHeight() - 2 * insetPx, 0);
    if (innerWidth < 4.0f || innerHeight < 4.0f || plainCurve.empty() || dcwCurve.empty())
        return;

    const auto left = (float) insetPx;
    const auto right = innerWidth + (float) insetPx;
    const auto centreY = innerHeight * 0.5f + (float) insetPx;
    const auto scale = innerHeight * 0.5f;

    const auto pathOf = [&] (const std::vector<float>& values)
    {
        juce::Path path;
        // The first value lands on the left edge and the last on the right. At 96 px the inner
        // height is 88, so a value of 1 is drawn 44 * 0.85 = 37.4 px above the centre at 48.
        const auto last = (float) (values.size() - 1);
        for (size_t i = 0; i < values.size(); ++i)
        {
            const juce::Point<float> p { left + (right - left) * (float) i / last,
                                         centreY - juce::jlimit (-1.0f, 1.0f, values[i]) * scale * curveHeadroom };
            if (i == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
        return path;
    };

    g.setColour (palette::textDim);
    g.strokePath (pathOf (plainCurve), juce::PathStrokeType (1.0f));
    // Drawn over the plain curve, which it covers at depth 0, where both hold the same points.
    g.setColour (palette::accent);
    g.strokePath (pathOf (dcwCurve), juce::PathStrokeType (1.5f));
    // On a whole pixel row, so the line stays crisp.
    g.setColour (palette::line);
    g.fillRect (juce::Rectangle<float> (left, std::floor (centreY), right - left, 1.0f));
}
} // namespace zelvane::ui::widgets
