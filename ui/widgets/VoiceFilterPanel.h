#pragma once

#include "ui/widgets/AdsrRow.h"
#include "ui/widgets/FilterResponseStrip.h"
#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/SegToggle.h"
#include "ui/widgets/ValueChip.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

class ZelvaneAudioProcessor;

namespace zelvane::ui::widgets
{
/** The filter panel of the main canvas (636 x 204): the model toggle, the on-off chip, the
    CUTOFF, RESO and ENV AMT knobs, the response display and the filter envelope's four knobs.

    Knobs reach their parameters through slider attachments and are wired to their matrix
    destinations; the toggle and the chip write their parameters themselves. While
    "filterEnabled" is off, every control but the chip is dimmed and the title reads
    "BYPASSED"; the switch is polled every 66 ms, so no callback arrives from other threads.

    Message thread only.
*/
class VoiceFilterPanel : public juce::Component,
                         private juce::Timer
{
public:
    static constexpr int width = 636;
    static constexpr int height = 204;

    /** The tree must be the processor's apvts or another that outlives the panel; the processor
        is used only to wire the knobs and is not kept. */
    VoiceFilterPanel (juce::AudioProcessorValueTreeState& tree, ZelvaneAudioProcessor& processor);
    ~VoiceFilterPanel() override;

    /** Dims or restores the section's controls when "filterEnabled" changed since the last call
        (on at and above 0.5); does nothing otherwise. Run at construction and every 66 ms. */
    void refreshEnabledState();

    bool isSectionEnabled() const noexcept          { return enabled; }

    /** Children, for the canvas's tests. Knobs and the toggle are null when their parameter is
        missing (the toggle also when "filterModel" is not a choice). */
    SegToggle* getModelToggle() const noexcept      { return modelToggle.get(); }
    ValueChip& getEnableChip() const noexcept       { return *enableChip; }
    KnobWidget* getCutoffKnob() const noexcept      { return cutoffKnob.get(); }
    KnobWidget* getResonanceKnob() const noexcept   { return resonanceKnob.get(); }
    KnobWidget* getEnvAmountKnob() const noexcept   { return envAmountKnob.get(); }
    FilterResponseStrip& getResponseStrip() const noexcept { return *responseStrip; }
    AdsrRow& getEnvelopeRow() const noexcept        { return *envelopeRow; }

    /** Value texts of the knobs, from the value in plain units. */
    static juce::String cutoffText (double hertz);
    static juce::String resonanceText (double amount);
    static juce::String envAmountText (double semitones);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { refreshEnabledState(); }

    const std::atomic<float>* enableSwitch;   // the switch's raw value, null when the tree has none
    std::unique_ptr<FilterResponseStrip> responseStrip;
    std::unique_ptr<AdsrRow> envelopeRow;
    std::unique_ptr<SegToggle> modelToggle;
    std::unique_ptr<ValueChip> enableChip;
    std::unique_ptr<KnobWidget> cutoffKnob, resonanceKnob, envAmountKnob;
    // After the knobs they bind, so they go first.
    std::unique_ptr<juce::SliderParameterAttachment> cutoffAttachment, resonanceAttachment, envAmountAttachment;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceFilterPanel)
};
} // namespace zelvane::ui::widgets
