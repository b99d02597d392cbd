#pragma once

#include "ui/views/PresetNavStrip.h"
#include "ui/widgets/InlineValueEditor.h"
#include "ui/widgets/ParameterChangeRelay.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/ValueChip.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class ZelvaneAudioProcessor;

namespace zelvane::ui
{
/** The bar across the top of the editor, 1284 × 96 logical pixels: the logo, the preset strip,
    the octave stepper under VOICE, the glide chip under GLIDE, the LEGATO toggle, the tempo
    display, the settings (gear) button and the master level chip under MASTER, on the
    twelve-column grid. Column 8 stays empty: the CPU load is the footer's.

    It works on the processor's parameter tree only: the octave stepper and the tempo entry write
    their parameters in one change gesture each, the chips and the toggle are bound to theirs,
    and parameter changes (from any thread) reach the octave label and the tempo display through
    change relays that refresh them on the message thread. The editor's 50 ms timer calls
    refreshSyncDisplay.

    Message thread only. */
class Header : public juce::Component
{
public:
    //==============================================================================
    /** One of the octave stepper's chips, "−1" or "+1". Focusable, no tooltip. */
    class StepChip : public juce::Button
    {
    public:
        explicit StepChip (const juce::String& chipText);
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    /** The gear button that opens the settings page. */
    class SettingsButton : public juce::Button
    {
    public:
        SettingsButton();
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    /** The tempo in BPM (always 40 to 240), bright while LFO tempo sync is on and dimmed while it
        is off. When editable, a double-click opens an inline entry of digits and a point: Return
        or focus loss writes the typed tempo (clamped to 40 to 240) to "lfoSyncBpm" in one change
        gesture, Escape cancels, empty text writes nothing. */
    class TransportBpmDisplay : public juce::Component,
                                public juce::SettableTooltipClient
    {
    public:
        /** The tree must outlive the display. */
        explicit TransportBpmDisplay (juce::AudioProcessorValueTreeState& tree);

        /** BPM, clamped to 40 to 240; a value that is not a finite number is ignored. */
        void setBpm (double newBpm);
        void setSyncActive (bool active);
        void setEditable (bool canEdit);

        double getBpm() const noexcept               { return bpm; }
        bool isSyncActive() const noexcept           { return syncActive; }
        bool isEditable() const noexcept             { return editable; }
        bool isEditing() const noexcept              { return editor.isOpen(); }
        juce::TextEditor* getEditor() const noexcept { return editor.get(); }

        /** Closes an open entry; with apply, the typed tempo is written and shown first. Nothing
            happens while no entry is open. */
        void commitEdit (bool apply);

        /** "120", "128.5", "133.333" from 100 up (at most six significant digits), "95.5" and
            "40.0" below it. Pure. */
        static juce::String formatBpm (double bpm);

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

    private:
        void beginEdit();
        void applyTypedTempo (const juce::String& typedText);
        juce::Rectangle<int> editorBounds() const;

        juce::AudioProcessorValueTreeState& tree;
        bool editable = false;
        bool syncActive = false;
        double bpm = 120.0;
        widgets::InlineValueEditor editor { *this };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportBpmDisplay)
    };

    //==============================================================================
    /** The processor must outlive the header. The header is not sized by itself. */
    explicit Header (ZelvaneAudioProcessor& processor);
    ~Header() override;

    /** The strip's previous and next arrows and its BROWSE button, and the gear button; each is
        called only when it holds a target. */
    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onBrowse;
    std::function<void()> onSettings;

    /** The preset number (1-based) and total, and the name, shown by the strip. */
    void setPresetNumber (int number, int total);
    void setPresetName (const juce::String& name);

    /** Re-reads the sync switch and the tempo: the host's tempo while the host reports one, else
        "lfoSyncBpm", else 120. */
    void refreshSyncDisplay();

    /** Re-reads "octave" into the octave label. */
    void refreshOctaveLabel();

    /** Moves "octave" by delta choices, clamped to its ends, in one change gesture; nothing is
        sent when it would stay where it is. */
    void stepOctave (int delta);

    /** "OCT −2" … "OCT 0" … "OCT +2" for choice indices 0 … 4 (U+2212 as the minus sign). */
    static juce::String octaveLabelText (int choiceIndex);

    /** The master chip's text for a level in dB: "−∞ dB" at or below −59.5, else one decimal
        in the framework's plain number text ("-6.0 dB", "6.0 dB"). */
    static juce::String masterLevelText (double decibels);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    ZelvaneAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;

    // The parameters the header reads, looked up once; null when the tree lacks one (or it is
    // not a choice where a choice is needed).
    juce::AudioParameterChoice* octaveParameter = nullptr;
    juce::AudioParameterChoice* syncParameter = nullptr;
    std::atomic<float>* syncTempoValue = nullptr;

public:
    /** Public so that the editor binds its file actions and writes number, total and name. */
    widgets::PresetNavStrip presetStrip;

    StepChip octaveDownChip;
    StepChip octaveUpChip { "+1" };
    juce::Label octaveLabel;
    widgets::ValueChip glideChip;
    widgets::TabButton legatoTab { "LEGATO" };
    TransportBpmDisplay bpmDisplay { tree };
    widgets::ValueChip masterChip;
    SettingsButton gearButton;

private:
    // After the controls they bind, so destroyed first.
    std::unique_ptr<juce::ButtonParameterAttachment> legatoAttachment;
    std::unique_ptr<widgets::ParameterChangeRelay> octaveListener;
    std::unique_ptr<widgets::ParameterChangeRelay> syncListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};
} // namespace zelvane::ui
