#pragma once

#include "ui/widgets/AdsrRow.h"
#include "ui/widgets/DcwVisualiser.h"
#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/WaveCell.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <memory>

class ZelvaneAudioProcessor;

namespace zelvane::ui::widgets
{
/** The panel of one oscillator (420 x 420): its title, DCW display, eight wave cells, DCW
    envelope row and the DCW, VOLUME and DRIFT knobs.

    Knobs reach their parameters through slider attachments and are wired to the modulation
    matrix. A wave-cell click writes the wave parameter in one change gesture; the cells light
    from the parameter, so a wave without a cell ("pwm") lights none. Both cards' DRIFT knobs
    edit the one shared drift parameter.

    Message thread only; changes of the wave parameter on other threads (automation) reach the
    cells through a posted refresh that is dropped with the card.
*/
class OscCard : public juce::Component
{
public:
    static constexpr int numWaveCells = 8;
    static constexpr int width = 420;
    static constexpr int height = 420;

    /** Card of oscillator 1 or 2 of this processor. */
    OscCard (ZelvaneAudioProcessor& processor, int oscillatorNumber);
    ~OscCard() override;

    /** Lights the cell of the wave parameter's current choice, none when no cell shows it. */
    void refreshWaveCells();

    /** What a click on cell 0..7 does: writes its wave in one change gesture, nothing when that
        wave is already chosen or the wave parameter is missing. */
    void selectWave (int cellIndex);

    /** Wave shown by a cell: cells 0..6 show waves 0..6, every other index wave 7. */
    static int waveForCell (int cellIndex) noexcept;

    /** A new radio group for a card's cells: 4001 for the first card of the program, then one
        more for each card built; never reused. */
    static int nextRadioGroupId();

    int getOscillatorNumber() const noexcept           { return oscillator; }
    int getRadioGroupId() const noexcept               { return radioGroup; }
    WaveCell& getWaveCell (int index)                  { return *waveCells[(size_t) juce::jlimit (0, numWaveCells - 1, index)]; }
    DcwVisualiser& getDcwDisplay() noexcept            { return *dcwDisplay; }
    AdsrRow& getEnvelopeRow() noexcept                 { return *envelopeRow; }
    KnobWidget& getDcwKnob() noexcept                  { return *dcwKnob; }
    KnobWidget& getVolumeKnob() noexcept               { return *volumeKnob; }
    KnobWidget& getDriftKnob() noexcept                { return *driftKnob; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class WaveListener;

    juce::AudioParameterChoice* waveParameter() const;

    juce::AudioProcessorValueTreeState* tree;
    int oscillator;
    juce::String prefix;
    int radioGroup;
    std::unique_ptr<DcwVisualiser> dcwDisplay;
    std::array<std::unique_ptr<WaveCell>, numWaveCells> waveCells;
    std::unique_ptr<WaveListener> waveListener;
    std::unique_ptr<AdsrRow> envelopeRow;
    std::unique_ptr<KnobWidget> dcwKnob, volumeKnob, driftKnob;
    // After the knobs they bind, so they go first.
    std::unique_ptr<juce::SliderParameterAttachment> dcwAttachment, volumeAttachment, driftAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscCard)
};
} // namespace zelvane::ui::widgets
