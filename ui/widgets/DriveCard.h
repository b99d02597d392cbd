#pragma once

#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/SegToggle.h"
#include "ui/widgets/ValueChip.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

class ZelvaneAudioProcessor;

namespace zelvane::ui::widgets
{
/** The drive card of the main canvas (204 x 204): the mode toggle, the on-off chip and the
    AMOUNT knob, with an orange accent bar along its left edge.

    While "driveEnabled" is off, the toggle and the knob are dimmed, the bar fades and the title
    reads "BYPASSED"; the switch is polled every 66 ms. The chip is as wide as its caption and
    value need (at least 52 px) and right-aligned at x 196; the toggle takes the room left of it,
    less a 4 px gap. Toggle and chip share one row under the title.

    Message thread only.
*/
class DriveCard : public juce::Component,
                  private juce::Timer
{
public:
    static constexpr int width = 204;
    static constexpr int height = 204;

    /** The tree must outlive the card; the processor only wires the knob and is not kept. */
    DriveCard (juce::AudioProcessorValueTreeState& tree, ZelvaneAudioProcessor& processor);
    ~DriveCard() override;

    /** Dims or restores the section's controls when "driveEnabled" changed since the last call;
        does nothing otherwise. Run at construction and every 66 ms. */
    void refreshEnabledState();

    bool isSectionEnabled() const noexcept        { return enabled; }

    SegToggle* getModeToggle() const noexcept     { return modeToggle.get(); }
    ValueChip& getEnableChip() const noexcept     { return *enableChip; }
    KnobWidget* getAmountKnob() const noexcept    { return amountKnob.get(); }

    /** Value text of the AMOUNT knob, from the drive in dB. */
    static juce::String amountText (double decibels);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { refreshEnabledState(); }

    const std::atomic<float>* enableSwitch;   // the switch's raw value, null when the tree has none
    std::unique_ptr<SegToggle> modeToggle;
    std::unique_ptr<ValueChip> enableChip;
    std::unique_ptr<KnobWidget> amountKnob;
    std::unique_ptr<juce::SliderParameterAttachment> amountAttachment;  // after its knob, so it goes first
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveCard)
};
} // namespace zelvane::ui::widgets
