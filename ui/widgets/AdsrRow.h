#pragma once

#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/ParameterDragGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <memory>

namespace zelvane::ui::widgets
{
/** The editor of one four-stage envelope: four small knobs (attack, decay, sustain, release),
    optionally topped by a graph of the envelope whose handles can be dragged.

    Knobs reach their parameters through slider attachments; the graph writes normalised values
    itself, each drag inside one change gesture per parameter it moves. The row polls its four
    parameters every 50 ms to redraw the graph and registers no listener.

    All values shown and dragged are normalised (0..1), so for log-skewed envelope times the
    graph follows knob travel, not seconds.

    Message thread only.
*/
class AdsrRow : public juce::Component,
                private juce::Timer
{
public:
    /** What a press on the graph grabbed. */
    enum DragHandle : int
    {
        none = 0,
        attackPeak = 1,
        decayEnd = 2,   // the sustain level
        sustainEnd = 3,
        releaseEnd = 4
    };

    /** Binds the four knobs to the parameters with these identifiers; an identifier that names
        no parameter leaves its knob unbound, reads as 0 and is skipped by drags. */
    AdsrRow (juce::AudioProcessorValueTreeState& tree,
             const juce::String& attackId,
             const juce::String& decayId,
             const juce::String& sustainId,
             const juce::String& releaseId);
    ~AdsrRow() override;

    /** Replaces the four knob captions (attack, decay, sustain, release). */
    void setCaptions (const juce::String& attack, const juce::String& decay,
                      const juce::String& sustain, const juce::String& release);
    /** Never shows the graph again (except in a row lower than 44 px, which is all graph). */
    void hideGraph();
    /** Limits the graph to 30..42 px high instead of 48..72. */
    void useCompactGraph();

    /** The graph rectangle in the row's coordinates; empty when no graph is shown. */
    juce::Rectangle<float> getGraphArea() const;
    /** Centres of the attack-peak, decay-end, sustain-end and release-end handles; all (0, 0)
        when no graph is shown. */
    std::array<juce::Point<float>, 4> getHandlePositions() const;
    /** The handle a press at this position would grab: the nearest within 12 px, the later one
        on equal distances. */
    DragHandle handleAt (juce::Point<float> position) const;

    /** The knobs, attack to release, for their panel's tooltips and tests. */
    KnobWidget& getKnob (int index) { return *knobs[(size_t) juce::jlimit (0, 3, index)]; }

    /** Reads the four parameters and repaints the graph band when one moved by more than 1e-5.
        Run by the row's own 50 ms timer. */
    void pollParameters();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { pollParameters(); }

    /** Shown value i, or its fallback before the first poll. */
    float valueForDrawing (int index) const noexcept;
    bool graphFits() const noexcept;
    int graphHeightFor (int height) const noexcept;

    std::array<juce::RangedAudioParameter*, 4> parameters {};
    std::array<std::unique_ptr<KnobWidget>, 4> knobs;
    std::array<std::unique_ptr<juce::SliderParameterAttachment>, 4> attachments;
    std::array<juce::String, 4> captions { "ATTACK", "DECAY", "SUSTAIN", "RELEASE" };
    std::array<float, 4> shownValues { -1.0f, -1.0f, -1.0f, -1.0f };
    bool graphEnabled = true;
    int minimumGraphHeight = 48;
    int maximumGraphHeight = 72;
    DragHandle dragHandle = none;
    juce::Point<float> pressPosition;
    std::array<float, 4> dragStartValues {};
    ParameterDragGesture dragGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdsrRow)
};
} // namespace zelvane::ui::widgets
