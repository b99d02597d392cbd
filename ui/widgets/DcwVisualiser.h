#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace zelvane::ui::widgets
{
/** One cycle of an oscillator's wave drawn twice: plain (DCW 0, dim) and bent by the
    oscillator's DCW depth (accent), both computed with the engine's own phaseDistortionWave.

    It reads "osc<n>Wave" and "osc<n>DcwDepth" from the tree every 33 ms and redraws only when
    the wave changed or the depth moved by 0.005 or more. It shows neither the DCW envelope, the
    depth limit nor the pulse width ("pwm" is drawn as a plain square). With either parameter
    missing it draws only its frame.

    Message thread only.
*/
class DcwVisualiser : public juce::Component,
                      private juce::Timer
{
public:
    /** Points per drawn curve. */
    static constexpr int curvePoints = 128;
    /** Smallest depth change that redraws the curves. */
    static constexpr float redrawThreshold = 0.005f;

    /** Draws oscillator 1 or 2 of this tree. */
    DcwVisualiser (juce::AudioProcessorValueTreeState& tree, int oscillatorNumber);
    ~DcwVisualiser() override;

    /** Reads wave and depth; rebuilds both curves and repaints when either changed enough.
        Run by the 33 ms timer. */
    void refreshCurves();

    /** The curves as drawn, curvePoints values about -1..1 each; empty until both parameters
        have been read. */
    const std::vector<float>& getPlainCurve() const noexcept { return plainCurve; }
    const std::vector<float>& getDcwCurve() const noexcept   { return dcwCurve; }
    /** The depth the curves were drawn with, -1 before the first drawing. */
    float getDrawnDepth() const noexcept                     { return lastDepth; }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { refreshCurves(); }

    juce::AudioProcessorValueTreeState* tree;
    int oscillatorNumber;
    int lastWave = -1;
    float lastDepth = -1.0f;
    std::vector<float> plainCurve;
    std::vector<float> dcwCurve;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DcwVisualiser)
};
} // namespace zelvane::ui::widgets
