#include "ui/widgets/SourceChip.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/TextStyle.h"
#include "ui/widgets/ControlMenu.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/ModulationTables.h"

namespace zelvane::ui::widgets
{
namespace
{
constexpr float dotX = 8.0f;
constexpr float dotDiameter = 10.0f;
constexpr float gripDotDiameter = 3.0f;
constexpr float gripPitch = 5.0f;
constexpr int sideInset = 8;        // from each side to the dot and to the grip
constexpr int gripWidth = 16;       // room kept at the right for the grip
constexpr int labelGap = 18;        // the dot's room at the left, when there is width for it
constexpr int labelGripGap = 16;    // between the label's end and the grip
} // namespace

SourceChip::SourceChip (juce::String sourceId, juce::String labelText)
    : id (std::move (sourceId)),
      label (std::move (labelText)),
      colour (matrix::sourceColourForId (id))
{
    setSize (defaultWidth, defaultHeight);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setTitle (label);
    setHelpText ("Drag to a destination, or press Return to choose a modulation destination.");
}

void SourceChip::setTree (juce::AudioProcessorValueTreeState* treeToAssignIn)
{
    tree = treeToAssignIn;
}

//==================================================================================================
void SourceChip::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SourceChip::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    pressed = false;
    repaint();
}

void SourceChip::mouseDown (const juce::MouseEvent&)
{
    grabKeyboardFocus();
    dragStarted = false;
    pressed = true;
    repaint();
}

void SourceChip::mouseDrag (const juce::MouseEvent&)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive())
        return;

    dragStarted = true;
    // No image of its own: the framework shows a snapshot of the chip.
    container->startDragging (juce::var (id), this, juce::ScaledImage(), false);
}

void SourceChip::mouseUp (const juce::MouseEvent& e)
{
    if (! dragStarted && ! e.mouseWasDraggedSinceMouseDown())
        showAssignMenu();

    dragStarted = false;
    pressed = false;
    repaint();
}

bool SourceChip::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code != juce::KeyPress::returnKey && code != juce::KeyPress::spaceKey)
        return false;

    showAssignMenu();
    return true;
}

//==================================================================================================
juce::PopupMenu SourceChip::createAssignMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Assign " + label);

    for (const auto& row : matrix::assignMenuDestinations)
        menu.addItem (row.itemId, row.text, true, false);

    return menu;
}

void SourceChip::showAssignMenu()
{
    if (tree == nullptr)
        return;

    showMenuAt (*this, createAssignMenu(), &SourceChip::onAssignMenuResult);
}

void SourceChip::onAssignMenuResult (int itemId)
{
    if (tree == nullptr || itemId == 0)
        return;

    int destination = dsp::destOff;
    for (const auto& row : matrix::assignMenuDestinations)
        if (row.itemId == itemId)
            destination = row.destination;

    // The tree form refuses an unknown source or destination, so an odd id changes nothing.
    matrix::assignSource (*tree, matrix::sourceIndexForId (id), destination);
}

//==================================================================================================
void SourceChip::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    paintControlFill (g, getLocalBounds().toFloat(), hovered, pressed, false, hasKeyboardFocus (false), isEnabled());

    const auto midY = (float) h * 0.5f;
    g.setColour (colour);
    g.fillEllipse (dotX, midY - dotDiameter * 0.5f, dotDiameter, dotDiameter);

    // The grip sits at the right; the label starts after the dot's room, less when the chip is narrow.
    const auto gripX = juce::jmax (juce::jmax (w - sideInset, 0) - gripWidth, 0);
    const auto labelStart = juce::jmin (gripX, labelGap);

    g.setColour (hovered || pressed ? colour : palette::text);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            g.fillEllipse ((float) gripX + gripPitch * (float) column, midY - 4.0f + gripPitch * (float) row,
                           gripDotDiameter, gripDotDiameter);

    // A label cut down to less than its ellipsis would run into the grip: then none is drawn.
    const juce::Rectangle<int> labelArea (labelStart + sideInset, 0, juce::jmax (gripX - labelStart - labelGripGap, 0), h);
    if (labelArea.getWidth() < textWidthInStyle (TextStyle::chip, "..."))
        return;

    g.setColour (palette::textBright);
    g.setFont (fontForStyle (TextStyle::chip));
    g.drawText (applyStyleCase (label, TextStyle::chip), labelArea, juce::Justification::centredLeft, true);
}
} // namespace zelvane::ui::widgets
