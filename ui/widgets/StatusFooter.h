#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zelvane::ui::widgets
{
/** The bar along the bottom of the editor, 1284 x 96 logical pixels: the MATRIX toggle, the
    routing summary, the voice count, the CPU load with the sample rate, and the status word, in
    five captioned columns on the twelve-column grid.

    It reads nothing by itself: the editor stores every figure in it from its timer, and each
    setter repaints only when its value changes.

    Message thread only. */
class StatusFooter : public juce::Component
{
public:
    StatusFooter();
    ~StatusFooter() override;

    /** Called after a click on MATRIX flipped the matrix flag (the flag is already flipped). */
    std::function<void()> onMatrixToggle;

    /** The routing summary, shown upper-cased. */
    void setRoutingText (const juce::String& text);

    /** Whether the modulation-matrix page is shown; the MATRIX button follows without calling
        onMatrixToggle. */
    void setMatrixActive (bool active);

    /** Sounding voices; 0 is drawn dimmed. */
    void setVoiceCount (int count);

    /** Hz; shown in kHz. A rate that is not a finite positive number shows as 0. */
    void setSampleRate (double rate);

    /** Percent of real time; 20 or more is drawn as a warning. Not finite shows as 0. */
    void setCpuLoad (float percent);

    const juce::String& getRoutingText() const noexcept { return routingText; }
    bool isMatrixActive() const noexcept { return matrixActive; }
    int getVoiceCount() const noexcept { return voiceCount; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getCpuLoad() const noexcept { return cpuLoad; }

    /** "48 kHz", "44.1 kHz": whole kilohertz without decimals, else one decimal. Pure. */
    static juce::String formatSampleRate (double rate);

    /** "CPU 12.3%". Pure. */
    static juce::String formatCpuLoad (float percent);

    /** The routing summary for n active modulation routings: "No modulations active",
        "1 modulation active", "2 modulations active", ... Pure. */
    static juce::String routingTextFor (int activeRoutings);

    /** The load from which the CPU figure turns amber, percent. */
    static constexpr float cpuWarningPercent = 20.0f;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The MATRIX toggle: the shared control fill with its caption centred. */
    class FooterButton : public juce::Button
    {
    public:
        explicit FooterButton (const juce::String& name) : juce::Button (name) {}
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    /** For tests: the MATRIX button. */
    FooterButton& getMatrixButton() noexcept { return matrixButton; }

private:
    double sampleRate = 48000.0;
    int voiceCount = 1;
    float cpuLoad = 0.0f;
    bool matrixActive = false;
    juce::String routingText { "LFO ready" };
    FooterButton matrixButton { "MATRIX" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusFooter)
};
} // namespace zelvane::ui::widgets
