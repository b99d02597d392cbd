/*
 * Builds one oscillator's card and keeps its wave cells in step with the wave parameter. A click
 * runs selectWave(), which writes the parameter and then relights the cells; changes made
 * elsewhere arrive through waveListener and end in the same refreshWaveCells(), so the parameter
 * decides which cell is lit. The three knobs come from one helper that binds each to its parameter
 * and registers it with the matrix. Children must exist before the constructor's setSize(), since
 * resized() uses them without null checks.
 */
#include "ui/widgets/OscCard.h"

#include "processor/ParameterTable.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/widgets/ModulationWiring.h"
#include "ui/widgets/PanelText.h"
#include "ui/widgets/ParameterChangeRelay.h"
#include "ui/widgets/ValueText.h"

#include <atomic>

namespace zelvane::ui::widgets
{
namespace
{
// Child bounds in the card's own coordinates.
const juce::Rectangle<int> titleArea     { 8, 8, 80, 80 };
const juce::Rectangle<int> displayArea   { 116, 8, 188, 80 };
const juce::Rectangle<int> envelopeArea  { 8, 224, 404, 80 };

// Wave cells in two columns (even, odd indices) and four rows.
constexpr int cellColumnX[] { 324, 376 };
// With the second column at x 376, a cell wider than 44 px would pass the card's right edge at
// 420.
constexpr int cellRowY[] { 0, 52, 108, 160 };

// The knob row: three 132 px cells with 12 px gaps across the card, a knob centred in each.
constexpr int knobCellWidth = 132;
constexpr int knobCellGap = 12;
constexpr int knobRowY = 324;

// Three cells and two gaps fill the card exactly: 3 * 132 + 2 * 12 = 420. Column 1 starts at 144,
// so a knob 60 px wide would sit at x 144 + 36 = 180.
juce::Rectangle<int> knobBounds (int column)
{
    const auto size = KnobWidget::componentSizeFor (KnobWidget::small);
    const auto cellX = column * (knobCellWidth + knobCellGap);
    return { cellX + (knobCellWidth - size.x) / 2, knobRowY, size.x, size.y };
}

/** A small unipolar knob with its caption, tooltip and value text, bound and wired to the
    matrix as the destination its parameter answers to. */
std::unique_ptr<KnobWidget> makeDestinationKnob (juce::Component& owner, ZelvaneAudioProcessor& processor,
                                                 const juce::String& parameterId, const juce::String& caption,
                                                 const juce::String& tooltip, ValueFormatter formatter,
                                                 std::unique_ptr<juce::SliderParameterAttachment>& attachment)
{
    auto knob = std::make_unique<KnobWidget> (KnobWidget::small, false, false);
    knob->setLabel (caption);
    knob->setValueFormatter (std::move (formatter));
    knob->setTooltipText (tooltip);
    owner.addAndMakeVisible (*knob);

    // Handed out through the reference because the card must keep it and destroy it before the
    // knob. A missing parameter leaves it null and the knob unbound.
    if (auto* parameter = processor.apvts.getParameter (parameterId))
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *knob, processor.apvts.undoManager);

    // Registry entries are found by knob, so the DRIFT knobs of two cards keep one each. The
    // callbacks installed here hold a pointer to the processor, which must outlive the knob.
    if (const auto* row = params::findParameter (parameterId))
        matrix::wireKnob (*knob, processor, parameterId, row->destination);

    return knob;
}
} // namespace

//==================================================================================================
class OscCard::WaveListener : public ParameterChangeRelay
{
public:
    using ParameterChangeRelay::ParameterChangeRelay;
};

int OscCard::nextRadioGroupId()
{
    static std::atomic<int> counter { 4000 };
    return ++counter;
}

// selectWave() and refreshWaveCells() use the cell index itself as the choice index, so cells 0 to
// 7 must keep mapping to equal wave numbers here.
int OscCard::waveForCell (int cellIndex) noexcept
{
    return juce::isPositiveAndBelow (cellIndex, 7) ? cellIndex : 7;
}

OscCard::OscCard (ZelvaneAudioProcessor& processor, int oscillatorNumber)
    : tree (&processor.apvts),
      oscillator (oscillatorNumber),
      prefix ("osc" + juce::String (oscillatorNumber)),
      radioGroup (nextRadioGroupId())
{
    dcwDisplay = std::make_unique<DcwVisualiser> (*tree, oscillator);
    addAndMakeVisible (*dcwDisplay);

    for (int index = 0; index < numWaveCells; ++index)
    {
        auto cell = std::make_unique<WaveCell> (waveForCell (index));
        cell->setRadioGroupId (radioGroup, juce::dontSendNotification);
        cell->onClick = [this, index] { selectWave (index); };
        addAndMakeVisible (*cell);
        waveCells[(size_t) index] = std::move (cell);
    }

    envelopeRow = std::make_unique<AdsrRow> (*tree, prefix + "DcwAttack", prefix + "DcwDecay",
                                             prefix + "DcwSustain", prefix + "DcwRelease");
    envelopeRow->setCaptions ("A", "D", "S", "R");
    envelopeRow->useCompactGraph();
    addAndMakeVisible (*envelopeRow);

    dcwKnob = makeDestinationKnob (*this, processor, prefix + "DcwDepth", "DCW",
                                   "Phase distortion amount for this oscillator.", formatPercent, dcwAttachment);
    volumeKnob = makeDestinationKnob (*this, processor, prefix + "Level", "VOLUME",
                                      "Oscillator level into the main filter.", {}, volumeAttachment);
    driftKnob = makeDestinationKnob (*this, processor, "oscDrift", "DRIFT",
                                     "Shared drift amount for both oscillators.", formatPercent, driftAttachment);

    waveListener = std::make_unique<WaveListener> ([this] { refreshWaveCells(); });
    if (auto* parameter = tree->getParameter (prefix + "Wave"))
        waveListener->listenTo (*parameter);

    // Lights the wave already chosen when the card is built, without waiting for a change.
    refreshWaveCells();
    setSize (width, height);
}

OscCard::~OscCard()
{
    // No refresh may reach the cells while they go.
    waveListener.reset();
}

// Null when the parameter is missing or not a choice; both callers check for it.
juce::AudioParameterChoice* OscCard::waveParameter() const
{
    return dynamic_cast<juce::AudioParameterChoice*> (tree->getParameter (prefix + "Wave"));
}

void OscCard::refreshWaveCells()
{
    const auto* parameter = waveParameter();
    const auto current = parameter != nullptr ? parameter->getIndex() : 0;

    // An index of 8 or more matches no cell and leaves all dark. A notifying toggle would count as
    // a click and run selectWave(), so a display update could write the parameter.
    for (int index = 0; index < numWaveCells; ++index)
        waveCells[(size_t) index]->setToggleState (current == index, juce::dontSendNotification);
}

void OscCard::selectWave (int cellIndex)
{
    auto* parameter = waveParameter();

    if (parameter == nullptr || parameter->getIndex() == cellIndex)
        return;

    const auto& range = parameter->getNormalisableRange();
    // The parameter is set on a 0 to 1 scale: with nine choices, cell 6 becomes 6 / 8 = 0.75.
    const auto target = range.convertTo0to1 (range.snapToLegalValue ((float) cellIndex));

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (target);
    parameter->endChangeGesture();

    // Show the choice now rather than on the posted refresh.
    refreshWaveCells();
}

void OscCard::paint (juce::Graphics& g)
{
    paintPanel (g, getLocalBounds());
    drawPanelText (g, "OSC " + juce::String (oscillator), TextStyle::section, palette::text,
                   titleArea, juce::Justification::centredLeft);
}

void OscCard::resized()
{
    dcwDisplay->setBounds (displayArea);

    // Even indices fall in the left column, odd ones in the right: cell 5 gets column 1 and row 5
    // / 2 = 2, hence x 376, y 108.
    for (int index = 0; index < numWaveCells; ++index)
        waveCells[(size_t) index]->setBounds (cellColumnX[index % 2], cellRowY[index / 2], WaveCell::size, WaveCell::size);

    envelopeRow->setBounds (envelopeArea);
    dcwKnob->setBounds (knobBounds (0));
    volumeKnob->setBounds (knobBounds (1));
    driftKnob->setBounds (knobBounds (2));
}
} // namespace zelvane::ui::widgets
