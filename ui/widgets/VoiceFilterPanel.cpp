/*
 * Builds and lays out the filter section's controls, ties them to the parameter tree and keeps
 * their look in step with the section's on-off switch. The constructor creates the children, then
 * sizes the panel, which places them, then starts the timer. Each tick compares the switch's value
 * with a cached flag, and only a change dims or restores the controls and redraws the title. The
 * static text functions turn the knobs' plain values into display text.
 */
#include "ui/widgets/VoiceFilterPanel.h"

#include "ui/Painters.h"
#include "ui/widgets/SectionParts.h"

namespace zelvane::ui::widgets
{
namespace
{
constexpr int enablePollMs = 66;
constexpr int toggleGap = 4;

const juce::String modelId = "filterModel";
const juce::String enableId = "filterEnabled";

namespace bounds
{
// These areas are x, y, width, height in the panel's own pixels and assume its fixed 636 x 204
// size: envAmount, for one, ends at 108 + 96 = 204, right on the bottom edge.
const juce::Rectangle<int> enableChip   { 332, 26, 80, 44 };
const juce::Rectangle<int> modelToggle  { 116, 8, 188, 80 };
const juce::Rectangle<int> cutoff       { 454, 0, 52, 96 };
const juce::Rectangle<int> resonance    { 562, 0, 52, 96 };
const juce::Rectangle<int> response     { 8, 116, 188, 80 };
const juce::Rectangle<int> envelope     { 224, 116, 296, 80 };
// Wider than the knob's 52 px so its caption fits; the knob stays centred on x 588.
const juce::Rectangle<int> envAmount    { 554, 108, 68, 96 };
// The title in the top-left box; "BYPASSED" on the line below it, at the box's right end
// (beside the title it would run into it).
const juce::Rectangle<int> title        { 8, 8, 80, 80 };
const juce::Rectangle<int> bypassed     { 8, 58, 80, 14 };
} // namespace bounds

void placeIfPresent (juce::Component* child, juce::Rectangle<int> area)
{
    if (child != nullptr)
        child->setBounds (area);
}
} // namespace

//==================================================================================================
VoiceFilterPanel::VoiceFilterPanel (juce::AudioProcessorValueTreeState& treeToUse, ZelvaneAudioProcessor& processor)
    : enableSwitch (treeToUse.getRawParameterValue (enableId))
{
    responseStrip = std::make_unique<FilterResponseStrip> (treeToUse);
    envelopeRow = std::make_unique<AdsrRow> (treeToUse, "filterAttack", "filterDecay", "filterSustain", "filterRelease");
    envelopeRow->hideGraph();
    envelopeRow->setCaptions ("A", "D", "S", "R");
    addAndMakeVisible (*responseStrip);
    addAndMakeVisible (*envelopeRow);

    // A missing parameter gives a null pointer, which the cast passes on, and a parameter of
    // another type fails the cast; either way modelToggle stays null.
    if (auto* model = dynamic_cast<juce::AudioParameterChoice*> (treeToUse.getParameter (modelId)))
    {
        modelToggle = std::make_unique<SegToggle> (*model, juce::StringArray { "LADDER", "DIODE", "STATE", "PHASE" });
        modelToggle->setGap (toggleGap);
        addAndMakeVisible (*modelToggle);
    }

    enableChip = std::make_unique<ValueChip> (treeToUse, enableId, "ON");
    addAndMakeVisible (*enableChip);

    cutoffKnob = makeSectionKnob (*this, treeToUse, processor, "filterCutoff", "CUTOFF", false, cutoffText, cutoffAttachment);
    resonanceKnob = makeSectionKnob (*this, treeToUse, processor, "filterReso", "RESO", false, resonanceText, resonanceAttachment);
    envAmountKnob = makeSectionKnob (*this, treeToUse, processor, "filterEnvAmount", "ENV AMT", true, envAmountText, envAmountAttachment);

    // Calls resized() at once, which dereferences the strip, the envelope row and the chip, so
    // those three must exist by now.
    setSize (width, height);
    startTimer (enablePollMs);
    // Run once here so that a section that starts switched off is dimmed without waiting for the
    // first tick.
    refreshEnabledState();
}

VoiceFilterPanel::~VoiceFilterPanel()
{
    stopTimer();
}

//==================================================================================================
juce::String VoiceFilterPanel::cutoffText (double hertz)
{
    // From 1000 Hz up the text is in kHz with one decimal: 1500 gives "1.5 kHz", while 440 gives
    // "440 Hz".
    if (hertz >= 1000.0)
        return juce::String (hertz / 1000.0, 1) + " kHz";
    return juce::String (juce::roundToInt (hertz)) + " Hz";
}

juce::String VoiceFilterPanel::resonanceText (double amount)
{
    // Scales 0..1 to a whole percentage: 0.35 gives "35 %".
    return juce::String (juce::roundToInt (amount * 100.0)) + " %";
}

juce::String VoiceFilterPanel::envAmountText (double semitones)
{
    // The framework's number text, hyphen-minus and all, as the other signed knob texts.
    return (semitones > 0.0 ? "+" : "") + juce::String (semitones, 1) + " st";
}

//==================================================================================================
void VoiceFilterPanel::refreshEnabledState()
{
    const auto on = isSectionSwitchOn (enableSwitch);
    // The flag starts out true, so the constructor's call changes nothing when the switch is on;
    // later ticks also end here unless the switch has moved.
    if (on == enabled)
        return;

    enabled = on;

    // The chip stays bright: it is how the section is switched back on.
    for (auto* control : { static_cast<juce::Component*> (modelToggle.get()),
                           static_cast<juce::Component*> (cutoffKnob.get()),
                           static_cast<juce::Component*> (resonanceKnob.get()),
                           static_cast<juce::Component*> (responseStrip.get()),
                           static_cast<juce::Component*> (envelopeRow.get()),
                           static_cast<juce::Component*> (envAmountKnob.get()) })
        setSectionDimmed (control, ! on);

    // The panel's own paint() draws the title and "BYPASSED" from the flag, so it has to run
    // again.
    repaint();
}

void VoiceFilterPanel::paint (juce::Graphics& g)
{
    paintPanel (g, getLocalBounds());
    paintSectionTitle (g, "FILTER", bounds::title, ! enabled, bounds::bypassed);
}

void VoiceFilterPanel::resized()
{
    enableChip->setBounds (bounds::enableChip);
    placeIfPresent (modelToggle.get(), bounds::modelToggle);
    placeIfPresent (cutoffKnob.get(), bounds::cutoff);
    placeIfPresent (resonanceKnob.get(), bounds::resonance);
    responseStrip->setBounds (bounds::response);
    envelopeRow->setBounds (bounds::envelope);
    placeIfPresent (envAmountKnob.get(), bounds::envAmount);
}
} // namespace zelvane::ui::widgets
