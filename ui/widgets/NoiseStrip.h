#pragma once

#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/SegToggle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace zelvane::ui::widgets
{
/** The noise source's strip (204 x 420): the colour toggle (white, pink, brown) and the LEVEL
    knob, whose context menu is the only editor of the noise routing.

    Message thread only.
*/
class NoiseStrip : public juce::Component
{
public:
    static constexpr int width = 204;
    static constexpr int height = 420;

    explicit NoiseStrip (juce::AudioProcessorValueTreeState& tree);
    ~NoiseStrip() override;

    KnobWidget& getLevelKnob() noexcept   { return *levelKnob; }
    /** Null when "noiseColour" is not a choice parameter. */
    SegToggle* getColourToggle() noexcept { return colourToggle.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState* tree;
    std::unique_ptr<SegToggle> colourToggle;
    std::unique_ptr<KnobWidget> levelKnob;
    std::unique_ptr<juce::SliderParameterAttachment> levelAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseStrip)
};
} // namespace zelvane::ui::widgets
