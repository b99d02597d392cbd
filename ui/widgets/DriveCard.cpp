#include "ui/widgets/DriveCard.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/widgets/SectionParts.h"

namespace zelvane::ui::widgets
{
namespace
{
constexpr int enablePollMs = 66;
constexpr int toggleGap = 4;

const juce::String modeId = "driveMode";
const juce::String enableId = "driveEnabled";

// The top row: the toggle from x 8, the chip right-aligned at x 196, sharing 188 px.
constexpr int rowLeft = 8;
constexpr int rowRight = 196;
constexpr int rowWidth = rowRight - rowLeft;
constexpr int chipMinimumWidth = 52;
constexpr int rowY = 44;             // the toggle and the chip share one row under the title
constexpr int rowHeight = 44;
// A knob's full 96 px height, so its value row is not cut, ending at the card's bottom edge as
// the other lower-row knobs do; wider than its 52 px so the caption fits, centred on x 102.
const juce::Rectangle<int> amountBounds { 68, 108, 68, 96 };
// The title and "BYPASSED" share the band above the row, at its left and right ends.
const juce::Rectangle<int> titleArea { 8, 8, 80, 36 };
const juce::Rectangle<int> bypassedArea { rowLeft, 8, rowWidth, 36 };

// The accent bar along the left edge, 14 px short of each end.
constexpr float barX = 3.0f;
constexpr float barWidth = 2.0f;
constexpr float barInset = 14.0f;
constexpr float barCorner = 1.0f;
constexpr float barAlphaOn = 0.95f;
constexpr float barAlphaOff = 0.35f;
} // namespace

//==================================================================================================
DriveCard::DriveCard (juce::AudioProcessorValueTreeState& treeToUse, ZelvaneAudioProcessor& processor)
    : enableSwitch (treeToUse.getRawParameterValue (enableId))
{
    if (auto* mode = dynamic_cast<juce::AudioParameterChoice*> (treeToUse.getParameter (modeId)))
    {
        modeToggle = std::make_unique<SegToggle> (*mode, juce::StringArray { "SOFT", "DIODE", "FOLD" });
        modeToggle->setGap (toggleGap);
        addAndMakeVisible (*modeToggle);
    }

    enableChip = std::make_unique<ValueChip> (treeToUse, enableId, "ON");
    addAndMakeVisible (*enableChip);

    amountKnob = makeSectionKnob (*this, treeToUse, processor, "drive", "AMOUNT", false, amountText, amountAttachment);

    setSize (width, height);
    startTimer (enablePollMs);
    refreshEnabledState();
}

DriveCard::~DriveCard()
{
    stopTimer();
}

juce::String DriveCard::amountText (double decibels)
{
    return juce::String (decibels, 1) + " dB";
}

//==================================================================================================
void DriveCard::refreshEnabledState()
{
    const auto on = isSectionSwitchOn (enableSwitch);
    if (on == enabled)
        return;

    enabled = on;
    setSectionDimmed (modeToggle.get(), ! on);
    setSectionDimmed (amountKnob.get(), ! on);

    // "ON" and "OFF" differ in width, and the chip is as wide as its text.
    resized();
    repaint();
}

void DriveCard::paint (juce::Graphics& g)
{
    paintPanel (g, getLocalBounds());

    const auto barHeight = juce::jmax (static_cast<float> (getHeight()) - 2.0f * barInset, 0.0f);
    g.setColour (palette::orange.withAlpha (enabled ? barAlphaOn : barAlphaOff));
    g.fillRoundedRectangle (barX, barInset, barWidth, barHeight, barCorner);

    paintSectionTitle (g, "DRIVE", titleArea, ! enabled, bypassedArea);
}

void DriveCard::resized()
{
    const auto chipWidth = juce::jmax (chipMinimumWidth, enableChip->getPreferredWidth());
    const auto chipRoom = juce::jmin (chipWidth, rowWidth);

    // Right-aligned while it fits; a wider chip is centred on the row.
    enableChip->setBounds (rowRight - chipRoom + (chipRoom - chipWidth) / 2, rowY, chipWidth, rowHeight);

    if (modeToggle != nullptr)
        modeToggle->setBounds (rowLeft, rowY, juce::jmax (0, rowWidth - chipRoom - toggleGap), rowHeight);

    if (amountKnob != nullptr)
        amountKnob->setBounds (amountBounds);
}
} // namespace zelvane::ui::widgets
