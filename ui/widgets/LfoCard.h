#pragma once

#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/LfoPreviewStrip.h"
#include "ui/widgets/SegToggle.h"
#include "ui/widgets/SourceChip.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

class ZelvaneAudioProcessor;

namespace zelvane::ui::widgets
{
/** The LFO card of the main canvas (420 x 204): the draggable LFO source chip, the preview,
    the shape and FREE/SYNC toggles and the RATE and DEPTH knobs.

    The RATE knob names the tempo-synced division while "lfo1Sync" is on "sync", and shows Hz
    otherwise; its text reads the sync switch each time it is drawn.

    Message thread only.
*/
class LfoCard : public juce::Component
{
public:
    static constexpr int width = 420;
    static constexpr int height = 204;

    /** The tree must outlive the card; the processor only wires the knobs and is not kept. */
    LfoCard (juce::AudioProcessorValueTreeState& tree, ZelvaneAudioProcessor& processor);
    ~LfoCard() override;

    SourceChip& getSourceChip() const noexcept        { return *sourceChip; }
    LfoPreviewStrip& getPreviewStrip() const noexcept { return *previewStrip; }
    SegToggle* getShapeToggle() const noexcept        { return shapeToggle.get(); }
    SegToggle* getSyncToggle() const noexcept         { return syncToggle.get(); }
    KnobWidget* getRateKnob() const noexcept          { return rateKnob.get(); }
    KnobWidget* getDepthKnob() const noexcept         { return depthKnob.get(); }

    /** RATE text for a rate in Hz: the synced division's label while "lfo1Sync" is a choice on
        index 1, else Hz with two decimals below 10 and one from 10. */
    static juce::String rateText (const juce::AudioProcessorValueTreeState& tree, double hertz);
    /** DEPTH text for a depth of 0..1. */
    static juce::String depthText (double depth);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState* tree;
    std::unique_ptr<SourceChip> sourceChip;
    std::unique_ptr<LfoPreviewStrip> previewStrip;
    std::unique_ptr<SegToggle> shapeToggle, syncToggle;
    std::unique_ptr<KnobWidget> rateKnob, depthKnob;
    // After the knobs they bind, so they go first.
    std::unique_ptr<juce::SliderParameterAttachment> rateAttachment, depthAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoCard)
};
} // namespace zelvane::ui::widgets
