/*
 * Supplies the pieces that section panels share: a ready-bound knob, dimming, the reading of an
 * on-off switch and the painted title. Apart from the knob and the attachment handed to the
 * caller, nothing here keeps state, so a panel reads its switch and passes the result on to the
 * dimming and title functions itself.
 */
#include "ui/widgets/SectionParts.h"

#include "processor/ParameterTable.h"
#include "ui/Palette.h"
#include "ui/TextStyle.h"
#include "ui/widgets/ModulationWiring.h"
#include "ui/widgets/PanelText.h"

namespace zelvane::ui::widgets
{
namespace
{
constexpr float dimmedAlpha = 0.4f;
constexpr float switchOnThreshold = 0.5f;
} // namespace

std::unique_ptr<KnobWidget> makeSectionKnob (juce::Component& panel,
                                             juce::AudioProcessorValueTreeState& tree,
                                             ZelvaneAudioProcessor& processor,
                                             const juce::String& parameterId,
                                             const juce::String& caption,
                                             bool bipolar,
                                             ValueFormatter formatter,
                                             std::unique_ptr<juce::SliderParameterAttachment>& attachment)
{
    // Dropped first, since an old attachment may still refer to an earlier knob; it also leaves
    // the caller's pointer empty on the early return.
    attachment.reset();

    auto* parameter = tree.getParameter (parameterId);
    if (parameter == nullptr)
        return nullptr;

    auto knob = std::make_unique<KnobWidget> (KnobWidget::small, bipolar, false);
    knob->setLabel (caption);
    knob->setValueFormatter (std::move (formatter));
    panel.addAndMakeVisible (*knob);

    // Binding sets the slider's range and loads the present value. The attachment refers to the
    // knob object itself, which stays at the same address when the unique pointer is returned.
    attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *knob, tree.undoManager);

    // A parameter missing from the table, or one whose destination is 0 or less, gets a knob
    // without modulation wiring.
    if (const auto* row = params::findParameter (parameterId); row != nullptr && row->destination > 0)
        matrix::wireKnob (*knob, processor, parameterId, row->destination);

    return knob;
}

void setSectionDimmed (juce::Component* control, bool dimmed)
{
    // Only the opacity changes; a dimmed control still takes mouse and keyboard input.
    if (control != nullptr)
        control->setAlpha (dimmed ? dimmedAlpha : 1.0f);
}
bool isSectionSwitchOn (const std::atomic<float>* switchValue) noexcept
{
    return switchValue == nullptr || switchValue->load() >= switchOnThreshold;
}

void paintSectionTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<int> titleArea,
                        bool bypassed, juce::Rectangle<int> bypassedArea)
{
    drawPanelText (g, title, TextStyle::section, palette::textBright, titleArea, juce::Justification::centredLeft);

    if (bypassed)
        drawPanelText (g, "BYPASSED", TextStyle::label, palette::textDisabled, bypassedArea, juce::Justification::centredRight);
}
} // namespace zelvane::ui::widgets
