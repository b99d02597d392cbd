/*
 * Draws a filter's response over a logarithmic frequency axis, with the envelope outline on top,
 * and lets the mouse edit both. Parameter values are read into two cached paths by rebuildCurves,
 * while resized() sets the plot area, drops those paths and lays out the labels; paint only
 * strokes what is cached and works out the handle and envelope points afresh. The mouse handlers
 * use the same point positions for hit testing, then write to the parameters through one shared
 * dragGesture. An empty plotArea switches off curves, labels and dragging alike.
 */
#include "ui/widgets/FilterResponseStrip.h"

#include "ui/Palette.h"
#include "ui/TextStyle.h"
#include "ui/widgets/DisplayParameters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelvane::ui::widgets
{
namespace
{
constexpr int rebuildIntervalMs = 66;
constexpr int defaultWidth = 580;
constexpr int defaultHeight = 96;
constexpr int plotMargin = 8;
constexpr int labelRowHeight = 12;     // under the plot, for the frequency labels
constexpr int labelBoxWidth = 32;
constexpr float labelGapPx = 4.0f;       // least room between two frequency labels
constexpr float frameCornerPx = 4.0f;

constexpr float lowestHz = 20.0f;
constexpr float highestHz = 20000.0f;
constexpr float bottomDb = -36.0f;
constexpr float dbSpan = 48.0f;        // bottom -36 dB to top +12 dB
constexpr int curvePoints = 96;
// In normalised units, so it means the same fraction of the range for each parameter.
constexpr float changeTolerance = 1.0e-5f;

// Both grab radii exceed what is drawn (radius 6 for the handle, 4 for a dot), which makes the
// small targets easier to hit.
constexpr float cutoffGrabPx = 8.0f;
constexpr float envelopeGrabPx = 12.0f;
constexpr float envelopeTravelPx = 200.0f;  // vertical travel over a point's whole range
constexpr float cutoffHandlePx = 12.0f;
constexpr float envelopeDotPx = 8.0f;
constexpr float drawnEnvAmountAbove = 0.01f; // semitones; below this the moved curve is not drawn

// The order is a contract: entry i fills parameters[i], which is read by ParameterSlot. The first
// four shape the response and the last four are attack to release, and rebuildCurves and the
// envelope code walk each group as a run.
const std::array<juce::String, 8> parameterIds {
    "filterCutoff", "filterReso", "filterEnvAmount", "filterModel",
    "filterAttack", "filterDecay", "filterSustain", "filterRelease"
};

// Envelope outline drawn for a missing parameter, normalised.
constexpr std::array<float, 4> fallbackEnvelope { 0.1f, 0.2f, 0.6f, 0.3f };

// Position of a frequency on the axis, 0 at 20 Hz and 1 at 20 kHz. These are three decades, so 200
// Hz lies at 1/3. The floor keeps the logarithm finite for zero or negative input, which lands at
// 0.
float logPosition (float hz) noexcept
{
    const auto lo = std::log10 (lowestHz);
    const auto hi = std::log10 (highestHz);
    return juce::jlimit (0.0f, 1.0f, (std::log10 (juce::jmax (hz, 1.0e-6f)) - lo) / (hi - lo));
}

// Inverse of logPosition within the axis: 0.5 gives about 632 Hz, the geometric middle and not the
// arithmetic one.
float frequencyAt (float position) noexcept
{
    const auto lo = std::log10 (lowestHz);
    const auto hi = std::log10 (highestHz);
    return std::pow (10.0f, lo + (hi - lo) * position);
}
} // namespace

//==================================================================================================
float filterResponseDb (float frequencyHz, float cutoffHz, float resonance, int model) noexcept
{
    // Frequency relative to the cutoff; the floor prevents a division by zero when the cutoff is
    // missing and reads as 0.
    const auto b = frequencyHz / juce::jmax (cutoffHz, 1.0f);
    float gain = 1.0f;

    if (model == 3)
    {
        // Three notches, at half, once and twice the cutoff; resonance deepens and narrows them.
        for (const auto k : { 0.5f, 1.0f, 2.0f })
        {
            // Distance in natural log units, so a notch is symmetric on the logarithmic axis. At
            // its centre the exponential is 1: resonance 0 leaves a factor of 0.75 (about -2.5
            // dB), resonance 1 leaves 0.1 (-20 dB).
            const auto distance = std::log (juce::jmax (b / k, 1.0e-4f));
            gain *= 1.0f - std::exp (-distance * distance * (6.5f * resonance + 3.5f)) * (0.65f * resonance + 0.25f);
        }
    }
    else
    {
        const auto peak = model == 1 ? 5.0f : model == 2 ? 3.25f : 4.0f;
        const auto distance = std::log (juce::jmax (b, 1.0e-4f));
        // A low-pass slope plus a resonance bump centred on the cutoff. Without resonance the gain
        // is 0.707 (-3 dB) at the cutoff and about -24 dB an octave above. With resonance 1 and
        // peak 4 it is 4.707 at the cutoff, about +13.5 dB, which the plot cuts off at +12.
        gain = 1.0f / std::sqrt (1.0f + std::pow (b, 8.0f)) + resonance * peak * std::exp (-6.0f * distance * distance);
    }

    // The floor limits the result to -80 dB, far below the plot's bottom, and avoids the logarithm
    // of zero.
    return 20.0f * std::log10 (juce::jmax (gain, 1.0e-4f));
}

//==================================================================================================
FilterResponseStrip::FilterResponseStrip (juce::AudioProcessorValueTreeState& treeToRead)
    : tree (&treeToRead)
{
    // Outside the normalised range, so the first rebuildCurves sees every parameter as changed.
    seenValues.fill (-1.0f);

    for (size_t i = 0; i < numParameters; ++i)
    {
        parameters[i] = tree->getParameter (parameterIds[i]);
        if (parameters[i] != nullptr)
            listener.listenTo (*parameters[i]);
    }

    // Leads to resized(), so the plot area and the labels exist before the timer starts.
    setSize (defaultWidth, defaultHeight);
    startTimer (rebuildIntervalMs);
}

FilterResponseStrip::~FilterResponseStrip()
{
    listener.stopListening();
    cutoffCurve.clear();
    envelopeCurve.clear();
    stopTimer();
}

//==================================================================================================
float FilterResponseStrip::plainValue (ParameterSlot slot) const
{
    // A missing parameter reads as 0: the cutoff then sits at the left edge and the envelope
    // amount hides the moved curve.
    const auto* p = parameters[slot];
    return plainOr (p, 0.0f);
}

float FilterResponseStrip::xForFrequency (float hz) const noexcept
{
    return (float) plotArea.getX() + (float) plotArea.getWidth() * logPosition (hz);
}

float FilterResponseStrip::yForLevel (float db) const noexcept
{
    // 0 dB lies at 36 / 48 = 0.75 of the height, which is y 25 in the default plot (top 8, height
    // 68). Levels beyond the scale are held at its edge, so curves run flat there.
    const auto h = (float) plotArea.getHeight();
    return (float) plotArea.getY() + h - h * juce::jlimit (0.0f, 1.0f, (db - bottomDb) / dbSpan);
}

juce::Point<float> FilterResponseStrip::getCutoffHandlePosition() const
{
    // The height shows the normalised resonance, not a level in dB, so the handle need not lie on
    // the curve. mouseDrag inverts this mapping.
    const auto resonanceNormalised = normalisedOr (parameters[resonance], 0.0f);
    const auto h = (float) plotArea.getHeight();
    return { xForFrequency (plainValue (cutoff)), (float) plotArea.getY() + h - h * resonanceNormalised };
}

std::array<juce::Point<float>, 4> FilterResponseStrip::getEnvelopePoints() const
{
    if (plotArea.isEmpty())
        return {};

    std::array<float, 4> v {};
    for (size_t i = 0; i < 4; ++i)
    {
        const auto* p = parameters[attack + i];
        v[i] = normalisedOr (p, fallbackEnvelope[i]);
    }

    // The sustain has no time of its own and gets a fixed weight of 1; dividing by the sum makes
    // the outline fill the width exactly. With 0.1, 0.2, 0.6 and 0.3 the total is 1.6, so in a
    // plot 564 px wide the segments take 35.25, 70.5, 352.5 and 105.75 px.
    const auto total = v[0] + v[1] + 1.0f + v[3];
    const auto area = plotArea.toFloat();
    const auto w = area.getWidth();

    const juce::Point<float> peak { area.getX() + w * v[0] / total, area.getY() };
    const juce::Point<float> decayEnd { peak.x + w * v[1] / total, area.getY() + area.getHeight() * (1.0f - v[2]) };
    const juce::Point<float> sustainEnd { decayEnd.x + w / total, decayEnd.y };
    const juce::Point<float> releaseEnd { sustainEnd.x + w * v[3] / total, area.getBottom() };
    return { peak, decayEnd, sustainEnd, releaseEnd };
}

//==================================================================================================
void FilterResponseStrip::computeCurve (juce::Path& path, float cutoffHz, float resonanceAmount, int filterModel) const
{
    path.clear();
    const auto lo = std::log10 (lowestHz);
    const auto hi = std::log10 (highestHz);

    for (int i = 0; i < curvePoints; ++i)
    {
        // Points are evenly spaced in log frequency; dividing by curvePoints - 1 puts the last one
        // exactly on 20 kHz.
        const auto f = std::pow (10.0f, lo + (hi - lo) * (float) i / (float) (curvePoints - 1));
        const juce::Point<float> p { xForFrequency (f), yForLevel (filterResponseDb (f, cutoffHz, resonanceAmount, filterModel)) };

        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
}

void FilterResponseStrip::rebuildCurves()
{
    std::array<float, numParameters> values {};
    for (size_t i = 0; i < numParameters; ++i)
        values[i] = normalisedOr (parameters[i], 0.0f);

    const auto moved = [&] (size_t first, size_t last)
    {
        for (auto i = first; i <= last; ++i)
            if (! (std::abs (values[i] - seenValues[i]) < changeTolerance))
                return true;
        return false;
    };

    // A missing curve only counts where there is room to draw one.
    const auto curveMissing = ! plotArea.isEmpty() && (cutoffCurve.isEmpty() || envelopeCurve.isEmpty());
    // resized() empties the paths without any parameter moving, so a missing curve has to count as
    // a change or it would stay blank.
    const auto curveInputsChanged = moved (cutoff, model) || curveMissing;
    const auto envelopeInputsChanged = moved (attack, release);

    if (! curveInputsChanged && ! envelopeInputsChanged)
        return;

    // Stored even when there is no room to draw; once there is room, the missing curves trigger
    // the rebuild.
    seenValues = values;

    if (! plotArea.isEmpty() && curveInputsChanged)
    {
        const auto fc = plainValue (cutoff);
        const auto q = plainValue (resonance);
        const auto semitones = plainValue (envAmount);
        const auto m = juce::roundToInt (plainValue (model));
        computeCurve (cutoffCurve, fc, q, m);
        // The same response with the cutoff moved by the full envelope amount: +12 semitones take
        // 1000 Hz to 2000 Hz. Clamping keeps the moved cutoff on the axis.
        computeCurve (envelopeCurve, juce::jlimit (lowestHz, highestHz, fc * std::exp2 (semitones / 12.0f)), q, m);
    }

    repaint();
}

//==================================================================================================
void FilterResponseStrip::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Below 17 px either way the margins leave nothing. A height of 17 to 28 passes this test, but
    // the label row then uses up the rest and the plot is empty as well.
    const auto tooSmall = w < 2 * plotMargin + 1 || h < 2 * plotMargin + 1;
    plotArea = tooSmall ? juce::Rectangle<int>()
                        : juce::Rectangle<int> (plotMargin, plotMargin,
                                                juce::jmax (0, w - 2 * plotMargin),
                                                juce::jmax (0, h - 2 * plotMargin - labelRowHeight));
    // Both paths hold pixel positions of the old size; the next rebuildCurves refills them.
    cutoffCurve.clear();
    envelopeCurve.clear();
    layoutLabels();
}

void FilterResponseStrip::paintGrid (juce::Graphics& g) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (plotArea);

    g.setColour (palette::line.withAlpha ((juce::uint8) 0x24));
    for (const auto db : { -24.0f, -12.0f, 0.0f, 12.0f })
        g.fillRect (juce::Rectangle<float> ((float) plotArea.getX(), std::floor (yForLevel (db)), (float) plotArea.getWidth(), 1.0f));

    // 20 kHz maps to the plot's right edge, one pixel past the last visible column, so its line is
    // pulled back inside the clip.
    const auto lastColumn = plotArea.getRight() - 1;
    for (float decade = 10.0f; decade <= highestHz; decade *= 10.0f)
    {
        for (int j = 1; j <= 9; ++j)
        {
            // Starting from decade 10, the first line kept is 2 * 10 = 20 Hz; in the last decade
            // only 10 and 20 kHz remain.
            const auto hz = decade * (float) j;
            if (hz < lowestHz - 0.5f || hz > highestHz + 0.5f)
                continue;

            // Tested before the 2 and 5 steps, so 20 Hz and 20 kHz get the strongest line although
            // their digit is 2.
            const auto atEnd = j == 1 || hz < lowestHz + 0.5f || hz > highestHz - 0.5f;
            const auto alpha = atEnd ? 0.28f : (j == 2 || j == 5) ? 0.18f : 0.10f;
            g.setColour (palette::line.withAlpha (alpha));
            g.fillRect (juce::jmin (juce::roundToInt (xForFrequency (hz)), lastColumn), plotArea.getY(), 1, plotArea.getHeight());
        }
    }
}

void FilterResponseStrip::layoutLabels()
{
    labelGlyphs.clear();
    if (plotArea.isEmpty())
        return;

    const auto font = fontForStyle (TextStyle::label);

    // In the order they claim room: the axis' ends first, then the decades between. A label
    // that would touch one already placed is left out, as happens in a narrow strip.
    const std::pair<float, const char*> labels[] = {
        { 20.0f, "20" }, { 20000.0f, "20k" }, { 1000.0f, "1k" }, { 100.0f, "100" }, { 10000.0f, "10k" }
    };
    std::vector<juce::Rectangle<float>> placed;

    for (const auto& [hz, text] : labels)
    {
        // Centred under its frequency, but kept over the plot so the end labels stay inside
        // the frame.
        const auto shown = applyStyleCase (text, TextStyle::label);
        const auto textWidth = juce::jmin ((float) labelBoxWidth, (float) juce::GlyphArrangement::getStringWidthInt (font, shown));
        // The inner jmax keeps the upper limit from falling below the lower one when the text is
        // wider than the plot.
        const auto left = juce::jlimit ((float) plotArea.getX(), juce::jmax ((float) plotArea.getX(), (float) plotArea.getRight() - textWidth),
                                        xForFrequency (hz) - textWidth * 0.5f);
        const juce::Rectangle<float> box (left, (float) plotArea.getBottom(), textWidth, (float) labelRowHeight);

        const auto crowded = std::any_of (placed.begin(), placed.end(),
                                          [&box] (const auto& other) { return other.expanded (labelGapPx, 0.0f).intersects (box); });
        if (crowded)
            continue;

        placed.push_back (box);
        labelGlyphs.addFittedText (font, shown, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                                   juce::Justification::centred, 1, 1.0f);
    }
}

void FilterResponseStrip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette::well);
    g.fillRoundedRectangle (bounds, frameCornerPx);
    g.setColour (palette::line);
    g.drawRoundedRectangle (bounds.reduced (0.5f), frameCornerPx, 1.0f);

    if (plotArea.isEmpty())
        return;

    paintGrid (g);
    g.setColour (palette::textDim);
    labelGlyphs.draw (g);

    // Without a noticeable amount the moved curve would coincide with the main one.
    if (std::abs (plainValue (envAmount)) > drawnEnvAmountAbove)
    {
        g.setColour (palette::blue.withAlpha ((juce::uint8) 0x73));
        g.strokePath (envelopeCurve, juce::PathStrokeType (1.0f));
    }

    g.setColour (palette::accent);
    g.strokePath (cutoffCurve, juce::PathStrokeType (1.5f));

    const auto points = getEnvelopePoints();
    juce::Path outline;
    // The envelope starts from zero level at the left edge; getEnvelopePoints supplies only the
    // four corners after that.
    outline.startNewSubPath (plotArea.toFloat().getBottomLeft());
    for (const auto& p : points)
        outline.lineTo (p);

    juce::Path dashed;
    const float dashes[] = { 4.0f, 3.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (palette::blue.withAlpha ((juce::uint8) 0xD9));
    g.fillPath (dashed);

    g.setColour (palette::blue);
    for (const auto& p : points)
        g.fillEllipse (juce::Rectangle<float> (envelopeDotPx, envelopeDotPx).withCentre (p));

    const auto handle = juce::Rectangle<float> (cutoffHandlePx, cutoffHandlePx).withCentre (getCutoffHandlePosition());
    g.setColour (palette::accent);
    g.fillEllipse (handle);
    g.setColour (palette::panel);
    g.drawEllipse (handle, 2.0f);
}

//==================================================================================================
void FilterResponseStrip::mouseDown (const juce::MouseEvent& e)
{
    dragTarget = noTarget;
    if (plotArea.isEmpty())
        return;

    // Tested first, so the cutoff handle wins where it overlaps an envelope point, even a nearer
    // one.
    if (e.position.getDistanceFrom (getCutoffHandlePosition()) <= cutoffGrabPx)
    {
        dragTarget = cutoffHandle;
    }
    else
    {
        const auto points = getEnvelopePoints();
        auto best = envelopeGrabPx;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const auto distance = e.position.getDistanceFrom (points[i]);
            // Picks the nearest point. The second condition admits one exactly 12 px away, and on
            // a tie the earlier point stays. The cast relies on the DragTarget values from
            // attackPoint on following the order of getEnvelopePoints.
            if (distance < best || (dragTarget == noTarget && distance <= best))
            {
                best = distance;
                dragTarget = static_cast<DragTarget> (attackPoint + (int) i);
            }
        }
    }

    mouseDownPosition = e.getPosition();

    if (dragTarget >= attackPoint)
    {
        const auto* p = parameters[attack + (size_t) (dragTarget - attackPoint)];
        startEnvelopeValue = normalisedOr (p, 0.0f);
    }
}

void FilterResponseStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (dragTarget == noTarget || plotArea.isEmpty())
        return;

    if (dragTarget == cutoffHandle)
    {
        if (auto* p = parameters[cutoff])
        {
            const auto width = plotArea.getWidth() < 2 ? 1.0f : (float) plotArea.getWidth();
            // The cutoff follows the pointer's absolute position: halfway across gives about 632
            // Hz, then limited to the parameter's own range.
            const auto hz = frequencyAt (juce::jlimit (0.0f, 1.0f, (e.position.x - (float) plotArea.getX()) / width));
            const auto& range = p->getNormalisableRange();
            dragGesture.write (p, p->convertTo0to1 (juce::jlimit (range.start, range.end, hz)));
        }

        const auto height = (float) plotArea.getHeight();
        // One drag of the handle edits two parameters, cutoff across and resonance upwards. The
        // height cannot be zero here, as an empty plot has already returned.
        dragGesture.write (parameters[resonance],
                           juce::jlimit (0.0f, 1.0f, 1.0f - (e.position.y - (float) plotArea.getY()) / height));
        return;
    }

    // Every envelope point moves its own parameter vertically: up increases.
    const auto delta = (float) (mouseDownPosition.y - e.getPosition().y) / envelopeTravelPx;
    // Computed from the value at the press, not from the previous event, so rounding does not
    // build up. Moving up 50 px adds 50 / 200 = 0.25 to the normalised value.
    dragGesture.write (parameters[attack + (size_t) (dragTarget - attackPoint)],
                       juce::jlimit (0.0f, 1.0f, startEnvelopeValue + delta));
}

void FilterResponseStrip::mouseUp (const juce::MouseEvent&)
{
    // Runs on every release, including one after a press that hit nothing.
    dragGesture.end();
    dragTarget = noTarget;
}
} // namespace zelvane::ui::widgets
