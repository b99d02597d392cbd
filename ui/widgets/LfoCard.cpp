/*
 * Builds the LFO card's controls over the "lfo1" parameters, places them at fixed pixel positions
 * and turns rate and depth values into display text. The constructor creates the children and
 * sizes the card last, which leads into resized(). The toggles and knobs may be null and are
 * checked before use, while the source chip and preview strip are created unconditionally and used
 * without a check. The RATE text depends on two parameters, so the sync toggle also repaints the
 * RATE knob.
 */
#include "ui/widgets/LfoCard.h"

#include "ui/Painters.h"
#include "ui/widgets/SectionParts.h"
#include "ui/widgets/ValueText.h"

namespace zelvane::ui::widgets
{
namespace
{
constexpr int toggleGap = 4;
constexpr int syncIndex = 1;             // "lfo1Sync": 0 free, 1 sync
constexpr double oneDecimalFromHz = 10.0;

// Named once because the constructor binds controls to these ids and rateText looks the same
// parameters up again.
const juce::String rateId = "lfo1Rate";
const juce::String syncId = "lfo1Sync";

namespace bounds
{
// Right edge at x 412, grown leftwards from 80 px: at 80 the chip's dot and grip leave its
// label no room.
const juce::Rectangle<int> sourceChip  { 320, 8, 92, 80 };
const juce::Rectangle<int> shape       { 116, 8, 188, 80 };
const juce::Rectangle<int> preview     { 116, 116, 80, 80 };
// Ends at y 196 (152 + 44), level with the preview (116 + 80), which leaves 8 px to the card's
// lower edge at 204.
const juce::Rectangle<int> sync        { 8, 152, 80, 44 };
const juce::Rectangle<int> rate        { 238, 108, 52, 96 };
const juce::Rectangle<int> depth       { 346, 108, 52, 96 };
const juce::Rectangle<int> title       { 8, 8, 80, 80 };
} // namespace bounds

std::unique_ptr<SegToggle> makeToggle (juce::Component& card, juce::AudioProcessorValueTreeState& tree,
                                       const juce::String& parameterId, const juce::StringArray& labels)
{
    // The cast gives null both for an unknown id and for a parameter that is not a choice, so
    // either case leaves the card without this toggle.
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId));
    if (parameter == nullptr)
        return nullptr;

    auto toggle = std::make_unique<SegToggle> (*parameter, labels);
    toggle->setGap (toggleGap);
    // Adding a child does not transfer ownership; the returned pointer must be kept for as long as
    // the toggle is to show.
    card.addAndMakeVisible (*toggle);
    return toggle;
}
} // namespace

//==================================================================================================
LfoCard::LfoCard (juce::AudioProcessorValueTreeState& treeToUse, ZelvaneAudioProcessor& processor)
    : tree (&treeToUse)
{
    sourceChip = std::make_unique<SourceChip> ("lfo1", "LFO");
    sourceChip->setTree (&treeToUse);
    addAndMakeVisible (*sourceChip);

    previewStrip = std::make_unique<LfoPreviewStrip> (treeToUse);
    addAndMakeVisible (*previewStrip);

    shapeToggle = makeToggle (*this, treeToUse, "lfo1Shape", { "SIN", "TRI", "SQR", "S&H" });
    syncToggle = makeToggle (*this, treeToUse, syncId, { "FREE", "SYNC" });

    // The formatter captures the tree pointer itself, not the card, so it relies only on the tree
    // outliving the knob.
    const auto* constTree = tree;
    rateKnob = makeSectionKnob (*this, treeToUse, processor, rateId, "RATE", false,
                                [constTree] (double hertz) { return rateText (*constTree, hertz); },
                                rateAttachment);
    depthKnob = makeSectionKnob (*this, treeToUse, processor, "lfo1Depth", "DEPTH", false, depthText, depthAttachment);

    // A click on FREE/SYNC changes what the RATE text says for the same knob position.
    if (syncToggle != nullptr)
        syncToggle->onChange = [this] (int)
        {
            if (rateKnob != nullptr)
                rateKnob->repaint();
        };

    // Must stay last: the size change calls resized() at once, which dereferences the chip and the
    // preview and places only the children that exist by then.
    setSize (width, height);
}

LfoCard::~LfoCard() = default;

//==================================================================================================
juce::String LfoCard::rateText (const juce::AudioProcessorValueTreeState& tree, double hertz)
{
    const auto* sync = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (syncId));
    const auto* rate = tree.getParameter (rateId);

    if (sync != nullptr && sync->getIndex() == syncIndex && rate != nullptr)
    {
        const auto& range = rate->getNormalisableRange();
        // The division is chosen by knob position, not by frequency, so the rate is converted back
        // to 0..1 of the parameter's range. Snapping first brings the value onto a legal step
        // inside that range before the conversion.
        return syncDivisionLabel (range.convertTo0to1 (range.snapToLegalValue (static_cast<float> (hertz))));
    }

    // The unrounded rate selects the decimals: 2.5 gives "2.50 Hz" and 12.34 gives "12.3 Hz".
    return juce::String (hertz, hertz >= oneDecimalFromHz ? 1 : 2) + " Hz";
}

juce::String LfoCard::depthText (double depth)
{
    // Rounds to whole percent, so 0.374 reads "37 %".
    return juce::String (juce::roundToInt (depth * 100.0)) + " %";
}

//==================================================================================================
void LfoCard::paint (juce::Graphics& g)
{
    paintPanel (g, getLocalBounds());
    paintSectionTitle (g, "LFO", bounds::title, false, {});
}

void LfoCard::resized()
{
    sourceChip->setBounds (bounds::sourceChip);

    if (shapeToggle != nullptr)
        shapeToggle->setBounds (bounds::shape);

    previewStrip->setBounds (bounds::preview);

    if (syncToggle != nullptr)
        syncToggle->setBounds (bounds::sync);

    // One knob without the other would stand alone in a two-knob row.
    if (rateKnob != nullptr && depthKnob != nullptr)
    {
        rateKnob->setBounds (bounds::rate);
        depthKnob->setBounds (bounds::depth);
    }
}
} // namespace zelvane::ui::widgets
