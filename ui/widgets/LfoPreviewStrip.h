#pragma once

#include "ui/widgets/ParameterDragGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>

namespace zelvane::ui::widgets
{
/** The LFO panel's preview: two cycles of the LFO shape at its depth, moving at the LFO's rate
    (free, or the tempo-synced division at "lfoSyncBpm"), drawn with the engine's own shape and
    sync functions. It is also a drag pad: horizontal travel sets the rate (240 px for the whole
    range), vertical travel the depth (200 px, up increases), both inside one change gesture per
    parameter for the drag.

    The preview runs its own phase on a 33 ms timer; it is not tied to the engine's LFO phase,
    retrigger or phase offset. With "lfo1Rate" or "lfo1Depth" missing the pad is inert; missing
    parameters draw as 1 Hz, 120 BPM, half a beat, sine and depth 0.5.

    Message thread only.
*/
class LfoPreviewStrip : public juce::Component,
                        private juce::Timer
{
public:
    /** The preview phase runs over 0..16 cycles and wraps. */
    static constexpr float phaseWrapCycles = 16.0f;
    /** Timer ticks per second. */
    static constexpr float ticksPerSecond = 30.0f;

    explicit LfoPreviewStrip (juce::AudioProcessorValueTreeState& tree);
    ~LfoPreviewStrip() override;

    /** Cycles per second the preview moves at, from the rate, sync, tempo parameters. */
    float previewRateHz() const;
    /** Advances the preview by one tick's worth of its rate and repaints. Run by the timer. */
    void advance();
    /** The preview's own running phase in cycles, 0..16. */
    float getPreviewPhase() const noexcept { return previewPhase; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void timerCallback() override { advance(); }
    bool padIsLive() const noexcept { return rate != nullptr && depth != nullptr; }

    juce::AudioProcessorValueTreeState* tree;
    juce::RangedAudioParameter* rate = nullptr;
    juce::RangedAudioParameter* depth = nullptr;
    juce::RangedAudioParameter* shape = nullptr;
    juce::RangedAudioParameter* sync = nullptr;
    juce::RangedAudioParameter* syncBpm = nullptr;
    float previewPhase = 0.0f;
    bool dragging = false;
    juce::Point<int> mouseDownPosition;
    float startRate = 0.0f;
    float startDepth = 0.0f;
    /** Held values of the sample-and-hold picture, one per preview cycle. */
    std::array<float, 16> heldValues {};
    ParameterDragGesture dragGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPreviewStrip)
};
} // namespace zelvane::ui::widgets
