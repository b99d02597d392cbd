/*
 * Builds the detune and phase strip and lets one knob serve two detune parameters. The mode toggle
 * and the mode listener both end in rebindDetuneKnob, which compares the wanted parameter with
 * boundDetuneId, converts the value if asked, drops the old attachment and makes the new one, in
 * that order. A switch that arrives during a drag is parked in rebindAfterDrag and picked up by
 * the knob's onDragEnd. The phase knob and the phase mode dropdown keep the binding they get at
 * construction.
 */
#include "ui/widgets/DetuneBar.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/widgets/PanelText.h"
#include "ui/widgets/ParameterChangeRelay.h"
#include "ui/widgets/ParameterMenus.h"

#include <cmath>
#include <utility>

namespace zelvane::ui::widgets
{
namespace
{
const juce::String modeId = "detuneMode";
const juce::String centsId = "osc2Detune";
const juce::String hertzId = "osc2DetuneHz";
const juce::String phaseId = "osc2PhaseOffset";
const juce::String phaseModeId = "phaseMode";

// Cents and Hz only correspond at a given pitch, so both conversions must use this same note;
// otherwise switching units back and forth would shift the detune.
constexpr float referenceHz = 440.0f;

const juce::Rectangle<int> modeToggleArea     { 8, 60, 80, 28 };
const juce::Rectangle<int> detuneKnobArea     { 0, 108, 96, 96 };
const juce::Rectangle<int> phaseKnobArea      { 0, 216, 96, 96 };
const juce::Rectangle<int> phaseModeArea      { 8, 384, 80, 28 };
const juce::Rectangle<int> titleArea          { 0, 0, 96, 22 };
const juce::Rectangle<int> phaseModeTitleArea { 0, 354, 96, 22 };
// Runs from the top of the detune knob (y 108) to the bottom of the phase knob (216 + 96 = 312),
// so it has to move with those two areas.
const juce::Rectangle<float> linkBarArea      { 47.5f, 108.0f, 2.0f, 204.0f };
constexpr float linkBarCorner = 1.0f;
constexpr float linkBarAlpha = 0.4f;

/** A whole number with an explicit plus above zero and the unit after it. */
juce::String signedWhole (double value, const juce::String& unit)
{
    // The sign is chosen from the rounded number: 0.4 gives "0", not "+0". Negative numbers bring
    // their own minus.
    const auto n = juce::roundToInt (value);
    return (n > 0 ? "+" : "") + juce::String (n) + unit;
}

std::unique_ptr<KnobWidget> makeBipolarKnob (const juce::String& caption, const juce::String& tooltip)
{
    auto knob = std::make_unique<KnobWidget> (KnobWidget::small, true, false);
    knob->setLabel (caption);
    knob->setTooltipText (tooltip);
    return knob;
}
} // namespace

DetuneBar::DetuneBar (juce::AudioProcessorValueTreeState& parameterTree)
    : tree (&parameterTree)
{
    detuneKnob = makeBipolarKnob ("DETUNE", "Oscillator 2 pitch offset relative to oscillator 1.");
    detuneKnob->setExtraMenuItems ([this] (juce::PopupMenu& menu)
    {
        hidden::addChoiceSubmenu (menu, *tree, modeId, "Detune mode", detuneKnob.get());
    });
    detuneKnob->onDragEnd = [this]
    {
        // Runs after the attachment has closed the drag's gesture.
        if (std::exchange (rebindAfterDrag, false))
            rebindDetuneKnob (false);
    };
    addAndMakeVisible (*detuneKnob);

    phaseKnob = makeBipolarKnob ("PHASE", "Oscillator 2 phase offset relative to oscillator 1.");
    phaseKnob->setValueFormatter (formatPhaseOffset);
    phaseKnob->setExtraMenuItems ([this] (juce::PopupMenu& menu)
    {
        hidden::addChoiceSubmenu (menu, *tree, phaseModeId, "Phase mode", phaseKnob.get());
    });
    addAndMakeVisible (*phaseKnob);

    if (auto* phase = tree->getParameter (phaseId))
        phaseAttachment = std::make_unique<juce::SliderParameterAttachment> (*phase, *phaseKnob, tree->undoManager);

    // Null when the parameter is missing or no choice. The bar then has no toggle and no listener,
    // and the detune knob stays on cents.
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (tree->getParameter (modeId));

    if (mode != nullptr)
    {
        // The captions follow the choice order: index 0 is cents, as detuneParameterId assumes.
        modeToggle = std::make_unique<SegToggle> (*mode, juce::StringArray { "CT", "HZ" });
        // Only this click carries the detune over into the other unit.
        modeToggle->onChange = [this] (int) { rebindDetuneKnob (true); };
        addAndMakeVisible (*modeToggle);
    }

    phaseModeDropdown = std::make_unique<ChoiceDropdown> (*tree, phaseModeId, "Phase mode");
    phaseModeDropdown->setJustification (juce::Justification::centred);
    addAndMakeVisible (*phaseModeDropdown);

    // Loads and automation of the mode only move the knob to the other parameter: converting
    // then would overwrite the value that came with them.
    modeListener = std::make_unique<ParameterChangeRelay> ([this] { rebindDetuneKnob (false); });
    if (mode != nullptr)
        modeListener->listenTo (*mode);

    // Nothing is bound yet, so this picks up whichever mode the tree already holds, without
    // touching a value.
    rebindDetuneKnob (false);
    // Comes last because it leads to resized(), which dereferences both knobs and the dropdown.
    setSize (width, height);
}

DetuneBar::~DetuneBar()
{
    // The listener goes first, so that no mode change can bind the knob again while the
    // attachments are being taken down.
    modeListener.reset();
    phaseAttachment.reset();
    detuneAttachment.reset();
}

juce::String DetuneBar::detuneParameterId() const
{
    const auto* mode = dynamic_cast<juce::AudioParameterChoice*> (tree->getParameter (modeId));
    return mode != nullptr && mode->getIndex() != 0 ? hertzId : centsId;
}

void DetuneBar::rebindDetuneKnob (bool convert)
{
    const auto target = detuneParameterId();

    // A mode click can arrive here twice, through the toggle and through the listener; the later
    // call finds the target bound and stops. Without an attachment the binding is tried again.
    if (target == boundDetuneId && detuneAttachment != nullptr)
        return;

    // Replacing the attachment in the middle of a knob drag would leave the host a gesture that
    // never ends; the move waits for the drag's end instead.
    if (detuneAttachment != nullptr && detuneKnob->getThumbBeingDragged() >= 0)
    {
        rebindAfterDrag = true;
        return;
    }

    // Must run while boundDetuneId still names the old parameter, and before the new attachment
    // exists, since that sets the knob from the parameter's value when it is created.
    if (convert && boundDetuneId.isNotEmpty())
        carryDetuneOver (boundDetuneId, target);

    boundDetuneId = target;
    detuneKnob->setValueFormatter (target == hertzId ? formatDetuneHz : formatDetuneCents);

    // The old attachment goes before the new one sets the knob's range: it would otherwise write
    // the knob's value, clamped to the new range, into the parameter it leaves.
    detuneAttachment.reset();

    if (auto* parameter = tree->getParameter (target))
        detuneAttachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *detuneKnob, tree->undoManager);
}

void DetuneBar::carryDetuneOver (const juce::String& fromId, const juce::String& toId)
{
    auto* from = tree->getParameter (fromId);
    auto* to = tree->getParameter (toId);

    if (from == nullptr || to == nullptr)
        return;

    // getValue() is normalised, while the formulas need cents or Hz.
    const auto value = from->convertFrom0to1 (from->getValue());
    float converted = 0.0f;

    if (fromId == centsId && toId == hertzId)
        converted = centsToHz (value);
    else if (fromId == hertzId && toId == centsId)
        converted = hzToCents (value);
    else
        return;

    // At -440 Hz the logarithm's argument is zero and below that negative, which gives minus
    // infinity or NaN; neither may reach the host.
    if (! std::isfinite (converted))
        return;

    const auto& range = to->getNormalisableRange();
    // Snapping comes first, so that the comparison below sees the value the parameter would really
    // take. 100 cents, for example, become about 26.2 Hz before snapping.
    const auto target = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (converted)));

    if (juce::exactlyEqual (target, to->getValue()))
        return;

    to->beginChangeGesture();
    to->setValueNotifyingHost (target);
    to->endChangeGesture();
}

float DetuneBar::centsToHz (float cents) noexcept
{
    // An octave up, 1200 cents, gives (2 - 1) * 440 = 440 Hz; an octave down gives (0.5 - 1) * 440
    // = -220 Hz. Equal steps in cents are therefore unequal steps in Hz.
    return (std::exp2 (cents / 1200.0f) - 1.0f) * referenceHz;
}

float DetuneBar::hzToCents (float hz) noexcept
{
    // Exact inverse of centsToHz apart from rounding: -220 Hz gives 1200 * log2(0.5) = -1200
    // cents. Needs hz above -440 for a finite result.
    return 1200.0f * std::log2 ((hz + referenceHz) / referenceHz);
}

juce::String DetuneBar::formatDetuneCents (double cents)
{
    return signedWhole (cents, " ct");
}

juce::String DetuneBar::formatDetuneHz (double hertz)
{
    auto text = juce::String (hertz, 1);

    // The sign follows the text as shown: anything that shows as zero has none.
    if (text.removeCharacters ("+-.0").isEmpty())
        return "0.0 Hz";

    return (hertz > 0.0 ? "+" : "") + text + " Hz";
}

juce::String DetuneBar::formatPhaseOffset (double degrees)
{
    // The bytes are not ASCII, so they need fromUTF8 rather than the plain juce::String
    // constructor.
    return signedWhole (degrees, juce::String::fromUTF8 ("\xc2\xb0"));
}

void DetuneBar::paint (juce::Graphics& g)
{
    paintPanel (g, getLocalBounds());
    drawPanelText (g, "OSC LINK", TextStyle::caption, palette::text, titleArea, juce::Justification::centred);
    drawPanelText (g, "PHASE MODE", TextStyle::caption, palette::text, phaseModeTitleArea, juce::Justification::centred);

    // Child components are drawn after this, so the bar shows only where the knobs leave it
    // uncovered.
    g.setColour (palette::line.withAlpha (linkBarAlpha));
    g.fillRoundedRectangle (linkBarArea, linkBarCorner);
}

void DetuneBar::resized()
{
    if (modeToggle != nullptr)
        modeToggle->setBounds (modeToggleArea);

    detuneKnob->setBounds (detuneKnobArea);
    phaseKnob->setBounds (phaseKnobArea);
    phaseModeDropdown->setBounds (phaseModeArea);
}
} // namespace zelvane::ui::widgets
