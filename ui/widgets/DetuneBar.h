#pragma once

#include "ui/widgets/ChoiceDropdown.h"
#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/SegToggle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace zelvane::ui::widgets
{
class ParameterChangeRelay;

/** The strip between the oscillator cards (96 x 420): oscillator 2's detune and phase offset
    against oscillator 1, the detune mode (cents or Hz) and the phase mode.

    The DETUNE knob edits "osc2Detune" in cents mode and "osc2DetuneHz" in Hz mode. A click on the
    mode toggle carries the detune over into the other unit (one change gesture on the newly bound
    parameter); a mode change from anywhere else (a state or preset load, automation, the knob's
    menu) only rebinds the knob, so loaded values and the edited mark stay as they are.

    Message thread only; mode changes on other threads reach the bar through a posted rebinding
    that is dropped with the bar.
*/
class DetuneBar : public juce::Component
{
public:
    static constexpr int width = 96;
    static constexpr int height = 420;

    explicit DetuneBar (juce::AudioProcessorValueTreeState& tree);
    ~DetuneBar() override;

    /** Binds the DETUNE knob to the parameter the detune mode names. With convert set and another
        parameter bound before, the bound value is first carried over into the new parameter's
        unit, clamped to its range, in one change gesture (none when the value would not change).
        Nothing happens when that parameter is bound already; during a drag of the knob the move
        waits for the drag's end (without conversion). */
    void rebindDetuneKnob (bool convert);

    /** "osc2DetuneHz" when "detuneMode" is a choice set to any choice but the first, else
        "osc2Detune". */
    juce::String detuneParameterId() const;

    /** The detune bound now: empty before the first binding, then "osc2Detune" or "osc2DetuneHz". */
    const juce::String& getBoundDetuneId() const noexcept { return boundDetuneId; }

    /** Cents to Hz of a detune above a 440 Hz note: (2^(cents / 1200) - 1) * 440. */
    static float centsToHz (float cents) noexcept;
    /** Hz above a 440 Hz note to cents: 1200 * log2((hz + 440) / 440). */
    static float hzToCents (float hz) noexcept;

    // Knob texts; negative values carry an ASCII hyphen-minus.
    static juce::String formatDetuneCents (double cents);     // "+12 ct", "0 ct", "-7 ct"
    static juce::String formatDetuneHz (double hertz);        // "+2.5 Hz", "0.0 Hz", "-1.3 Hz"
    static juce::String formatPhaseOffset (double degrees);   // "+90°", "0°", "-45°"

    KnobWidget& getDetuneKnob() noexcept          { return *detuneKnob; }
    KnobWidget& getPhaseKnob() noexcept           { return *phaseKnob; }
    /** The mode toggle; null when "detuneMode" is not a choice parameter. */
    SegToggle* getModeToggle() noexcept           { return modeToggle.get(); }
    ChoiceDropdown& getPhaseModeDropdown() noexcept { return *phaseModeDropdown; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void carryDetuneOver (const juce::String& fromId, const juce::String& toId);

    juce::AudioProcessorValueTreeState* tree;
    std::unique_ptr<KnobWidget> detuneKnob;
    std::unique_ptr<KnobWidget> phaseKnob;
    std::unique_ptr<SegToggle> modeToggle;
    std::unique_ptr<ChoiceDropdown> phaseModeDropdown;
    // After the controls they bind, so they go first.
    std::unique_ptr<juce::SliderParameterAttachment> detuneAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> phaseAttachment;
    juce::String boundDetuneId;
    bool rebindAfterDrag = false;   // a mode change arrived while the DETUNE knob was dragged
    std::unique_ptr<ParameterChangeRelay> modeListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetuneBar)
};
} // namespace zelvane::ui::widgets
