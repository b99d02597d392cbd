#pragma once

#include "ui/widgets/KnobWidget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace zelvane::ui::widgets
{
/** The sub oscillator's strip (96 x 420): title, a sine glyph and the LEVEL knob. The knob's
    context menu is the only editor of the sub's mode, wave, DCW depth and routing.

    Message thread only.
*/
class SubStrip : public juce::Component
{
public:
    static constexpr int width = 96;
    static constexpr int height = 420;

    explicit SubStrip (juce::AudioProcessorValueTreeState& tree);
    ~SubStrip() override;

    KnobWidget& getLevelKnob() noexcept { return *levelKnob; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState* tree;
    std::unique_ptr<KnobWidget> levelKnob;
    std::unique_ptr<juce::SliderParameterAttachment> levelAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubStrip)
};
} // namespace zelvane::ui::widgets
