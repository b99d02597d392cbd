#pragma once

#include "ui/widgets/ParameterChangeRelay.h"
#include "ui/widgets/ParameterDragGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>

namespace zelvane::ui::widgets
{
/** Approximate level in dB of the filter at a frequency, the shape the response display draws.
    Models follow the "filterModel" list: 3 ("phase") is three notches around half, once and
    twice the cutoff; every other model is a fourth-order low-pass with a resonant bump at the
    cutoff, largest for "diode" (1), smallest for "state" (2). Never below -80 dB. Pure.
    @param frequencyHz  where the level is read
    @param cutoffHz     the cutoff (values below 1 Hz count as 1 Hz)
    @param resonance    0..1
    @param model        "filterModel" index */
float filterResponseDb (float frequencyHz, float cutoffHz, float resonance, int model) noexcept;

/** The filter display of the filter panel: the magnitude response at the cutoff and, fainter,
    at the cutoff moved by the envelope amount, over a log axis of 20 Hz..20 kHz and -36..+12 dB;
    the filter envelope's outline with four handles; and a cutoff handle that drags cutoff
    (horizontally) and resonance (vertically) at once.

    It reads the tree only: its curves are rebuilt when one of its eight parameters changed
    (polled every 66 ms, and pushed by a parameter listener whose posted rebuild is dropped
    with the strip) or after a resize. Drags write
    normalised values, each drag inside one change gesture per parameter it moves.

    Message thread only, except the listener's callback (any thread), which only posts a rebuild.
*/
class FilterResponseStrip : public juce::Component,
                            private juce::Timer
{
public:
    /** What a press grabbed. */
    enum DragTarget : int
    {
        noTarget = 0,
        cutoffHandle = 1,
        attackPoint = 2,
        decayPoint = 3,
        sustainEndPoint = 4,
        releasePoint = 5
    };

    explicit FilterResponseStrip (juce::AudioProcessorValueTreeState& tree);
    ~FilterResponseStrip() override;

    /** Re-reads the eight parameters; rebuilds the curves when cutoff, resonance, envelope
        amount or model moved (or a curve is missing) and repaints when anything moved. */
    void rebuildCurves();

    /** Plot rectangle (x, y, width, height) in the strip's coordinates; empty when too small. */
    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }
    /** Centre of the cutoff handle: x at the cutoff on the log axis, y at the resonance. */
    juce::Point<float> getCutoffHandlePosition() const;
    /** Attack peak, decay end, sustain end and release end of the envelope outline; all (0, 0)
        when the plot is empty. */
    std::array<juce::Point<float>, 4> getEnvelopePoints() const;
    const juce::Path& getCutoffCurve() const noexcept   { return cutoffCurve; }
    const juce::Path& getEnvelopeCurve() const noexcept { return envelopeCurve; }
    DragTarget getDragTarget() const noexcept           { return dragTarget; }

    /** x of a frequency (clamped to 20 Hz..20 kHz) on the plot's log axis. */
    float xForFrequency (float hz) const noexcept;
    /** y of a level (clamped to -36..+12 dB) on the plot. */
    float yForLevel (float db) const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    enum ParameterSlot : size_t
    {
        cutoff, resonance, envAmount, model, attack, decay, sustain, release, numParameters
    };

    void timerCallback() override { rebuildCurves(); }
    void computeCurve (juce::Path& path, float cutoffHz, float resonanceAmount, int filterModel) const;
    float plainValue (ParameterSlot slot) const;
    void paintGrid (juce::Graphics&) const;
    /** Places the frequency labels under the plot; text shaping is costly, so it happens here
        once per size rather than on every paint. */
    void layoutLabels();

    juce::AudioProcessorValueTreeState* tree;
    ParameterChangeRelay listener { [this] { rebuildCurves(); } };  // changes from any thread, rebuilt here
    std::array<juce::RangedAudioParameter*, numParameters> parameters {};
    std::array<float, numParameters> seenValues;
    juce::Path cutoffCurve;
    juce::Path envelopeCurve;
    DragTarget dragTarget = noTarget;
    juce::Point<int> mouseDownPosition;
    float startEnvelopeValue = 0.0f;  // normalised value of the grabbed point's parameter
    juce::Rectangle<int> plotArea;
    juce::GlyphArrangement labelGlyphs;
    ParameterDragGesture dragGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponseStrip)
};
} // namespace zelvane::ui::widgets
