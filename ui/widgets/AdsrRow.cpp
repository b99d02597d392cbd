/*
 * Edits an envelope through four attached knobs and a draggable graph that work on the same
 * parameters. The row's height and the graph settings choose between three layouts: graph only,
 * graph above knobs, or knobs only. Polling copies the parameters into shownValues, from which
 * handle positions, hit testing and painting are derived, so a drag writes to the parameters and
 * the picture follows at a later poll. An empty graph area turns off painting, grabbing and
 * dragging.
 */
#include "ui/widgets/AdsrRow.h"

#include "ui/Palette.h"
#include "ui/widgets/DisplayParameters.h"

#include <cmath>

namespace zelvane::ui::widgets
{
namespace
{
constexpr int pollIntervalMs = 50;
constexpr int defaultWidth = 280;
constexpr int defaultHeight = 141;

constexpr int margin = 8;               // around the knob area, and between graph and knobs
constexpr int compactRowBelow = 44;     // a row lower than this is all graph
constexpr int compactMarginY = 4;       // top and bottom margin of the all-graph row
constexpr int knobRowHeight = 96;
constexpr int roomBesidesGraph = knobRowHeight + 3 * margin;  // knob row, top, gap and bottom margins
constexpr int spacingWithGraph = 8;
constexpr int spacingWithoutGraph = 4;
constexpr int maximumKnobWidth = 52;
constexpr int maximumKnobHeight = 96;

constexpr float grabRadiusPx = 12.0f;
constexpr float pollTolerance = 1.0e-5f;
constexpr float curveWidthPx = 1.5f;
constexpr float handleDotPx = 8.0f;
constexpr float plateCornerPx = 2.0f;

// Drawn before the first poll: a typical short-attack shape.
constexpr std::array<float, 4> fallbackValues { 0.1f, 0.1f, 0.7f, 0.2f };
} // namespace

//==================================================================================================
AdsrRow::AdsrRow (juce::AudioProcessorValueTreeState& tree,
                  const juce::String& attackId,
                  const juce::String& decayId,
                  const juce::String& sustainId,
                  const juce::String& releaseId)
{
    const std::array<const juce::String*, 4> ids { &attackId, &decayId, &sustainId, &releaseId };

    for (size_t i = 0; i < 4; ++i)
        parameters[i] = tree.getParameter (*ids[i]);

    // The knobs must all exist before setSize below, which calls resized() and dereferences each
    // of them.
    for (size_t i = 0; i < 4; ++i)
    {
        knobs[i] = std::make_unique<KnobWidget> (KnobWidget::small, false, false);
        knobs[i]->setLabel (captions[i]);
        addAndMakeVisible (*knobs[i]);

        if (parameters[i] != nullptr)
            attachments[i] = std::make_unique<juce::SliderParameterAttachment> (*parameters[i], *knobs[i], tree.undoManager);
    }

    setSize (defaultWidth, defaultHeight);
    startTimer (pollIntervalMs);
}

AdsrRow::~AdsrRow()
{
    // The members are then destroyed in reverse order of declaration, so the attachments go before
    // the knobs they are connected to.
    stopTimer();
}

//==================================================================================================
void AdsrRow::setCaptions (const juce::String& attack, const juce::String& decay,
                           const juce::String& sustain, const juce::String& release)
{
    captions = { attack, decay, sustain, release };
    for (size_t i = 0; i < 4; ++i)
        knobs[i]->setLabel (captions[i]);
    repaint();
}

void AdsrRow::hideGraph()
{
    if (! graphEnabled)
        return;

    graphEnabled = false;
    // Called directly because JUCE calls resized() only when the size changes, and here only the
    // layout does.
    resized();
    repaint();
}

void AdsrRow::useCompactGraph()
{
    minimumGraphHeight = 30;
    maximumGraphHeight = 42;
    resized();
    repaint();
}

//==================================================================================================
bool AdsrRow::graphFits() const noexcept
{
    // The room besides the graph is 96 + 3 * 8 = 120 px, so the graph needs a row of 168 px, or
    // 150 px with the compact limits. The default height of 141 px therefore shows knobs only.
    return graphEnabled && getHeight() >= minimumGraphHeight + roomBesidesGraph;
}

int AdsrRow::graphHeightFor (int height) const noexcept
{
    // Amounts to the height minus 120, held within the limits: with the default ones, a 180 px row
    // gives 60 px, and from 192 px on the graph stays at 72 px and the rest goes to the knobs.
    return juce::jlimit (minimumGraphHeight, maximumGraphHeight, juce::jmax (height - 2 * margin, 0) - (knobRowHeight + margin));
}

juce::Rectangle<float> AdsrRow::getGraphArea() const
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Tested before graphFits(), so this layout applies whatever graphEnabled says. resized()
    // hides the knobs below the same height; the two tests must agree or knobs and graph would
    // overlap.
    if (h < compactRowBelow)
        return juce::Rectangle<int> (margin, compactMarginY, juce::jmax (w - 2 * margin, 0), juce::jmax (h - 2 * compactMarginY, 0)).toFloat();

    if (graphFits())
        return juce::Rectangle<int> (margin, margin, juce::jmax (w - 2 * margin, 0), graphHeightFor (h)).toFloat();

    return {};
}

float AdsrRow::valueForDrawing (int index) const noexcept
{
    const auto i = (size_t) index;
    // Normalised values are never negative, so the initial -1 marks a value that has not been
    // polled yet.
    return shownValues[i] < 0.0f ? fallbackValues[i] : shownValues[i];
}

std::array<juce::Point<float>, 4> AdsrRow::getHandlePositions() const
{
    const auto area = getGraphArea();
    if (area.isEmpty())
        return {};

    const auto a = valueForDrawing (0);
    const auto d = valueForDrawing (1);
    const auto s = valueForDrawing (2);
    const auto r = valueForDrawing (3);
    // Horizontal positions are shares of this sum, which is at least 1, so the divisions below are
    // safe from zero. The fallback values give 1.4: on a graph 140 px wide the handles lie 10, 20,
    // 120 and 140 px from its left edge. Changing one time value shifts the other segments too,
    // while the release end stays at the right edge.
    const auto total = a + d + 1.0f + r;  // the sustain segment always weighs 1
    const auto w = area.getWidth();

    const juce::Point<float> peak { area.getX() + a / total * w, area.getY() };
    const juce::Point<float> decayPoint { peak.x + d / total * w, area.getY() + (1.0f - s) * area.getHeight() };
    const juce::Point<float> sustainPoint { decayPoint.x + w / total, decayPoint.y };
    const juce::Point<float> releasePoint { sustainPoint.x + r / total * w, area.getBottom() };
    return { peak, decayPoint, sustainPoint, releasePoint };
}

AdsrRow::DragHandle AdsrRow::handleAt (juce::Point<float> position) const
{
    // Without a graph all handle positions are (0, 0), and a press near the row's top left corner
    // would otherwise grab one.
    if (getGraphArea().isEmpty())
        return none;

    const auto handles = getHandlePositions();
    auto best = grabRadiusPx;
    auto found = none;

    for (size_t i = 0; i < handles.size(); ++i)
    {
        const auto distance = position.getDistanceFrom (handles[i]);
        // Starting from the radius makes a distance of exactly 12 px count, and <= lets a later
        // handle win a tie. With decay 0 and sustain 1 the peak and decay handles coincide, and
        // the press grabs decayEnd.
        if (distance <= best)
        {
            best = distance;
            // Relies on the enum values following the order of getHandlePositions(), shifted by
            // one because 0 is none.
            found = static_cast<DragHandle> (i + 1);
        }
    }

    return found;
}

//==================================================================================================
void AdsrRow::pollParameters()
{
    bool changed = false;

    for (size_t i = 0; i < 4; ++i)
    {
        const auto value = normalisedOr (parameters[i], 0.0f);
        // The first poll stores all four values, since anything from 0 up differs from the initial
        // -1 by far more than the tolerance.
        if (std::abs (value - shownValues[i]) > pollTolerance)
        {
            shownValues[i] = value;
            changed = true;
        }
    }

    const auto bandHeight = juce::jmin (getHeight(), maximumGraphHeight + margin);
    if (changed && getWidth() > 0 && bandHeight > 0)
        repaint (0, 0, getWidth(), bandHeight);
}

//==================================================================================================
void AdsrRow::mouseDown (const juce::MouseEvent& e)
{
    const auto grabbed = handleAt (e.position);
    if (grabbed == none)
        return;

    dragHandle = grabbed;
    pressPosition = e.position;

    for (size_t i = 0; i < 4; ++i)
    {
        // Before the first poll the parameter itself is read, not the drawing fallback, so that
        // the drag starts from the real value and does not jump to the placeholder shape.
        if (shownValues[i] >= 0.0f)
            dragStartValues[i] = shownValues[i];
        else
            dragStartValues[i] = normalisedOr (parameters[i], 0.0f);
    }
}

void AdsrRow::mouseDrag (const juce::MouseEvent& e)
{
    const auto area = getGraphArea();
    if (dragHandle == none || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // The graph's full width (height) moves a value over its whole range.
    const auto dx = (e.position.x - pressPosition.x) / juce::jmax (area.getWidth(), 1.0f);
    // Reversed compared with dx because y grows downwards, while dragging up must raise the
    // sustain level.
    const auto dy = (pressPosition.y - e.position.y) / juce::jmax (area.getHeight(), 1.0f);
    // Offsets are added to the values at the press, not to the latest ones, so overshoot is not
    // lost: from 0.9, a move of +0.3 gives 1.0, and coming back to +0.05 gives 0.95.
    const auto moved = [this] (size_t i, float delta) { return juce::jlimit (0.0f, 1.0f, dragStartValues[i] + delta); };

    switch (dragHandle)
    {
        case attackPeak:
            dragGesture.write (parameters[0], moved (0, dx));
            break;
        case decayEnd:
            dragGesture.write (parameters[1], moved (1, dx));
            dragGesture.write (parameters[2], moved (2, dy));
            break;
        // Both ends of the release segment change the release value; the sustain segment has a
        // fixed weight and thus no length to edit.
        case sustainEnd:
        case releaseEnd:
            dragGesture.write (parameters[3], moved (3, dx));
            break;
        case none:
            break;
    }
}

void AdsrRow::mouseUp (const juce::MouseEvent&)
{
    // Reached after each press, including one that missed the handles and wrote nothing.
    dragGesture.end();
    dragHandle = none;
}

//==================================================================================================
void AdsrRow::paint (juce::Graphics& g)
{
    g.setColour (palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), plateCornerPx);

    const auto area = getGraphArea();
    if (area.isEmpty())
        return;

    const auto handles = getHandlePositions();
    juce::Path curve;
    // The envelope starts from zero level at the bottom left corner, which is not a handle.
    curve.startNewSubPath (area.getBottomLeft());
    for (const auto& p : handles)
        curve.lineTo (p);

    g.setColour (palette::accent);
    g.strokePath (curve, juce::PathStrokeType (curveWidthPx, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (palette::blue);
    for (const auto& p : handles)
        g.fillEllipse (juce::Rectangle<float> (handleDotPx, handleDotPx).withCentre (p));
}

void AdsrRow::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (h < compactRowBelow)
    {
        for (auto& knob : knobs)
        {
            knob->setVisible (false);
            knob->setBounds ({});
        }
        return;
    }

    juce::Rectangle<int> knobArea;
    int spacing = spacingWithoutGraph;

    if (graphFits())
    {
        knobArea = juce::Rectangle<int> (margin, margin, juce::jmax (w - 2 * margin, 0), juce::jmax (h - 2 * margin, 0));
        // The same height as in getGraphArea(), so the knobs start one margin below the painted
        // graph. A 168 px row leaves 168 - 16 - 48 - 8 = 96 px for them.
        knobArea.removeFromTop (juce::jmin (graphHeightFor (h), knobArea.getHeight()));
        knobArea.removeFromTop (juce::jmin (margin, knobArea.getHeight()));
        spacing = spacingWithGraph;
    }
    else
    {
        knobArea = juce::Rectangle<int> (margin, 0, juce::jmax (w - 2 * margin, 0), h);
    }

    // Three gaps separate four cells. At the default width, without a graph, this is (264 - 12) /
    // 4 = 63 px, in which a 52 px knob is centred.
    const auto cellWidth = juce::jmax (0, (knobArea.getWidth() - 3 * spacing) / 4);

    for (size_t i = 0; i < 4; ++i)
    {
        // The last cell takes all that is left, including the pixels lost in the integer division.
        const auto cell = i < 3 ? knobArea.removeFromLeft (cellWidth) : knobArea;
        knobArea.removeFromLeft (juce::jmin (spacing, knobArea.getWidth()));

        const auto knobWidth = juce::jmin (maximumKnobWidth, cell.getWidth());
        const auto knobHeight = juce::jmin (maximumKnobHeight, cell.getHeight());
        knobs[i]->setBounds (cell.getX() + (cell.getWidth() - knobWidth) / 2,
                             cell.getY() + (cell.getHeight() - knobHeight) / 2,
                             knobWidth, knobHeight);
        // Brings the knobs back after the row has been low enough to hide them.
        knobs[i]->setVisible (true);
    }
}
} // namespace zelvane::ui::widgets
