/*
 * Builds the strip's two controls at fixed positions and binds them to their parameters. The
 * constructor creates the children first and sets the size last, because the size change runs
 * resized(), which places them. Without a choice parameter for the colour there is no toggle, and
 * without a level parameter the knob is shown unbound.
 */
#include "ui/widgets/NoiseStrip.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/widgets/PanelText.h"
#include "ui/widgets/ParameterMenus.h"
#include "ui/widgets/ValueText.h"

namespace zelvane::ui::widgets
{
namespace
{
const juce::Rectangle<int> colourToggleArea { 8, 116, 188, 80 };
// Centred across the strip: (204 - 52) / 2 = 76.
const juce::Rectangle<int> levelKnobArea    { 76, 270, 52, 96 };
const juce::Rectangle<int> titleArea        { 8, 8, 80, 80 };
const juce::Rectangle<int> typeArea         { 116, 8, 80, 80 };
constexpr int colourCellGap = 4;
} // namespace

NoiseStrip::NoiseStrip (juce::AudioProcessorValueTreeState& parameterTree)
    : tree (&parameterTree)
{
    if (auto* colour = dynamic_cast<juce::AudioParameterChoice*> (tree->getParameter ("noiseColour")))
    {
        colourToggle = std::make_unique<SegToggle> (*colour, juce::StringArray { "WHITE", "PINK", "BROWN" });
        colourToggle->setGap (colourCellGap);
        addAndMakeVisible (*colourToggle);
    }

    levelKnob = std::make_unique<KnobWidget> (KnobWidget::small, false, false);
    levelKnob->setLabel ("LEVEL");
    levelKnob->setTooltipText ("Noise source level into the filter and amp envelope.");
    // The strip owns the knob that holds this callback, so the captured pointer stays valid as
    // long as the callback does.
    levelKnob->setExtraMenuItems ([this] (juce::PopupMenu& menu)
    {
        hidden::addFloatSubmenu (menu, *tree, "noiseRouting", "Noise routing", formatPercent, levelKnob.get());
    });
    addAndMakeVisible (*levelKnob);

    if (auto* level = tree->getParameter ("noiseLevel"))
        levelAttachment = std::make_unique<juce::SliderParameterAttachment> (*level, *levelKnob, tree->undoManager);

    setSize (width, height);
}

NoiseStrip::~NoiseStrip()
{
    // The attachment removes itself from the knob's listeners when destroyed, so it must go while
    // the knob still exists.
    levelAttachment.reset();
}

void NoiseStrip::paint (juce::Graphics& g)
{
    paintPanel (g, getLocalBounds());
    drawPanelText (g, "NOISE", TextStyle::section, palette::text, titleArea, juce::Justification::centredLeft);
    drawPanelText (g, "TYPE", TextStyle::small, palette::textDim, typeArea, juce::Justification::centredLeft);
}

void NoiseStrip::resized()
{
    if (colourToggle != nullptr)
        colourToggle->setBounds (colourToggleArea);

    levelKnob->setBounds (levelKnobArea);
}
} // namespace zelvane::ui::widgets
