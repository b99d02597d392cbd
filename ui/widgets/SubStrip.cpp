/*
 * Builds and draws a fixed vertical strip: painted text rows and a sine glyph, with one knob as
 * its child component. The constructor creates the knob, fills its context menu, ties it to the
 * "subLevel" parameter and sets the size, which in turn runs the layout. The painted parts sit at
 * constant positions and read no parameter.
 */
#include "ui/widgets/SubStrip.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/widgets/PanelText.h"
#include "ui/widgets/ParameterMenus.h"
#include "ui/widgets/ValueText.h"

#include <cmath>

namespace zelvane::ui::widgets
{
namespace
{
const juce::Rectangle<int> levelKnobArea { 0, 324, 96, 96 };
const juce::Rectangle<int> titleArea     { 8, 0, 80, 22 };
const juce::Rectangle<int> waveArea      { 8, 22, 80, 22 };
const juce::Rectangle<int> octaveArea    { 8, 44, 80, 22 };

// The sine glyph: one cycle from (16, 210), 64 px long, 23 segments, peaks 0.35 of 22 px.
constexpr float glyphStartX = 16.0f;
constexpr float glyphCentreY = 210.0f;
constexpr float glyphLength = 64.0f;
constexpr float glyphAmplitude = 22.0f * 0.35f;
constexpr int glyphSegments = 23;
constexpr float glyphStrokePx = 1.5f;
} // namespace

SubStrip::SubStrip (juce::AudioProcessorValueTreeState& parameterTree)
    : tree (&parameterTree)
{
    levelKnob = std::make_unique<KnobWidget> (KnobWidget::small, false, false);
    levelKnob->setLabel ("LEVEL");
    levelKnob->setTooltipText ("Fixed sine sub oscillator one octave below the played note.");
    levelKnob->setExtraMenuItems ([this] (juce::PopupMenu& menu)
    {
        auto* guard = levelKnob.get();
        hidden::addChoiceSubmenu (menu, *tree, "subMode", "Sub mode", guard);
        hidden::addChoiceSubmenu (menu, *tree, "subWave", "Sub wave", guard);
        hidden::addFloatSubmenu (menu, *tree, "subDcwDepth", "Sub DCW", formatPercent, guard);
        hidden::addChoiceSubmenu (menu, *tree, "subRouting", "Sub routing", guard);
    });
    addAndMakeVisible (*levelKnob);

    // An id the tree does not hold gives null, and the knob then stays visible without driving a
    // parameter.
    if (auto* level = tree->getParameter ("subLevel"))
        levelAttachment = std::make_unique<juce::SliderParameterAttachment> (*level, *levelKnob, tree->undoManager);

    // Must stay after the knob is created: setSize calls resized at once, which dereferences
    // levelKnob.
    setSize (width, height);
}

SubStrip::~SubStrip()
{
    // The attachment refers to the knob, so it has to go first, whatever order the members are
    // declared in.
    levelAttachment.reset();
}

void SubStrip::paint (juce::Graphics& g)
{
    paintPanel (g, getLocalBounds());
    drawPanelText (g, "SUB", TextStyle::section, palette::text, titleArea, juce::Justification::centredLeft);
    drawPanelText (g, "SINE", TextStyle::label, palette::textBright, waveArea, juce::Justification::centredLeft);
    drawPanelText (g, "-1 OCT", TextStyle::small, palette::textDim, octaveArea, juce::Justification::centredLeft);

    juce::Path sine;
    sine.startNewSubPath (glyphStartX, glyphCentreY);

    for (int i = 1; i <= glyphSegments; ++i)
    {
        const auto t = (float) i / (float) glyphSegments;
        // Screen y grows downwards, so subtracting makes the first half cycle rise. The last step
        // has t = 1 and ends at x = 80, back on the centre line.
        sine.lineTo (glyphStartX + glyphLength * t,
                     glyphCentreY - glyphAmplitude * std::sin (juce::MathConstants<float>::twoPi * t));
    }

    g.setColour (palette::accent);
    g.strokePath (sine, juce::PathStrokeType (glyphStrokePx, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void SubStrip::resized()
{
    levelKnob->setBounds (levelKnobArea);
}
} // namespace zelvane::ui::widgets
