/*
 * Lays out and paints one modulation slot and passes its user actions on through callbacks. The
 * child controls draw themselves, while the panel, slot number and dot are painted by the row, so
 * setters that affect them ask for a repaint. Painting and layout take their columns from the same
 * constants, which keeps the painted part lined up with the children. Mouse movement over the row
 * and its children goes through one nested listener, which the row attaches at the end of
 * construction and detaches before it is destroyed.
 */
#include "ui/widgets/RoutingRow.h"

#include "ui/Palette.h"
#include "ui/TextStyle.h"

namespace zelvane::ui::widgets
{
namespace
{
// Layout of a row, left to right inside the bounds reduced by `rowPadding` (pixels).
constexpr int rowPadding = 12;
// Used by the painted columns and by resized() alike, so changing this or dotWidth shifts the dot
// and all the child controls together.
constexpr int numberWidth = 44;
constexpr int dotWidth = 12;
constexpr int sourceWidth = 132;
constexpr int destinationWidth = 132;
constexpr int barSlotWidth = 272;
constexpr int cellWidth = 44;
constexpr int clearWidth = 44;
constexpr int gap = 8;
constexpr float dotDiameter = 8.0f;
constexpr float cornerRadius = 2.0f;

// Radio groups are local to the parent, so every row may use the same one.
constexpr int curveRadioGroup = 1;

const juce::String closeGlyph = juce::String::fromUTF8 ("\xe2\x9c\x95");  // U+2715

std::unique_ptr<RoutingRow::CurveCell> makeCurveCell (const char* text)
{
    // The cell toggles on click; in a radio group a click on the lit cell keeps it lit.
    auto cell = std::make_unique<RoutingRow::CurveCell> (text);
    // Lighting one cell turns the other off, provided both are children of the same row.
    cell->setRadioGroupId (curveRadioGroup);
    cell->setTitle (text);
    return cell;
}
} // namespace

void RoutingRow::HoverRelay::mouseEnter (const juce::MouseEvent&)
{
    // Tested on each event because calling an empty std::function throws; the owner may set or
    // clear onHover at any time.
    if (row.onHover)
        row.onHover();
}

void RoutingRow::HoverRelay::mouseMove (const juce::MouseEvent&)
{
    if (row.onHover)
        row.onHover();
}

//==================================================================================================
RoutingRow::RoutingRow()
{
    sourceButton.setWantsKeyboardFocus (true);
    sourceButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    sourceButton.setTitle ("Modulation source");
    sourceButton.setHelpText ("Choose the source for this modulation slot.");
    addAndMakeVisible (sourceButton);

    destinationBox.setWantsKeyboardFocus (true);
    destinationBox.setTooltip ("Choose modulation destination");
    addAndMakeVisible (destinationBox);

    amountBar.setTrackWidth (BipolarBar::defaultTrackWidth);
    addAndMakeVisible (amountBar);

    linCell = makeCurveCell ("LIN");
    expCell = makeCurveCell ("EXP");
    // LIN is the starting choice. No notification is sent, so this does not look like a click.
    linCell->setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (*linCell);
    addAndMakeVisible (*expCell);

    clearButton.setButtonText (closeGlyph);
    clearButton.setWantsKeyboardFocus (true);
    clearButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    clearButton.setTitle ("Clear modulation slot");
    clearButton.setTooltip ("Clear modulation slot");
    clearButton.setHelpText ("Remove the source, destination, and amount from this modulation slot.");
    // onClear is looked up at click time, so the owner can assign it after construction.
    clearButton.onClick = [this]
    {
        if (onClear)
            onClear();
    };
    addAndMakeVisible (clearButton);

    hoverRelay = std::make_unique<HoverRelay> (*this);
    // The true asks for events from nested children too; without it, moving over a button or the
    // bar would not be reported.
    addMouseListener (hoverRelay.get(), true);

    // Must follow the creation of both curve cells: the size change calls resized(), which
    // dereferences them.
    setSize (defaultWidth, defaultHeight);
}

RoutingRow::~RoutingRow()
{
    // Unregistered while the relay still exists, since the component keeps only a plain pointer to
    // it.
    removeMouseListener (hoverRelay.get());
}

//==================================================================================================
void RoutingRow::setEmpty (bool isEmpty)
{
    // The destination box, curve cells and clear button stay visible, so an empty slot can still
    // be given a destination. The amount is kept, not reset, and shows again when the slot is
    // filled.
    empty = isEmpty;
    sourceButton.setVisible (! empty);
    amountBar.setVisible (! empty);
    repaint();
}

void RoutingRow::setAmount (float newAmount)
{
    // Values outside the range are limited, so 1.5 becomes 1. NaN and infinities become 0, which
    // keeps them out of the bar and out of getAmount().
    amount = std::isfinite (newAmount) ? juce::jlimit (-1.0f, 1.0f, newAmount) : 0.0f;
    amountBar.setValue (amount);
    repaint();
}

void RoutingRow::setSourceText (const juce::String& text)
{
    sourceButton.setButtonText (text);
    repaint();
}

void RoutingRow::setSlotNumber (int number)
{
    slotNumber = number;
    repaint();
}

//==================================================================================================
juce::Rectangle<int> RoutingRow::numberColumn() const
{
    return getLocalBounds().reduced (rowPadding).removeFromLeft (numberWidth);
}

juce::Rectangle<int> RoutingRow::dotColumn() const
{
    // Skips the number column first: the inner area starts at x = 12, so the dot column covers 56
    // to 68.
    auto inner = getLocalBounds().reduced (rowPadding);
    inner.removeFromLeft (numberWidth);
    return inner.removeFromLeft (dotWidth);
}

void RoutingRow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette::panel);
    g.fillRoundedRectangle (bounds, cornerRadius);
    g.setColour (palette::line);
    // The half-pixel inset puts the one-pixel stroke on whole pixels instead of blurring it over
    // two. The lower limit of 0 keeps the size from going negative on a row less than a pixel wide
    // or high.
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                            juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f),
                            cornerRadius, 1.0f);

    g.setColour (palette::text);
    g.setFont (fontForStyle (TextStyle::label));
    // Pads with a zero, so slot 3 reads "03".
    g.drawText (juce::String::formatted ("%02d", slotNumber), numberColumn(), juce::Justification::centredLeft, true);

    if (! empty)
    {
        const auto dot = dotColumn().toFloat();
        g.setColour (palette::blue);
        // At the default height of 88 the dot is centred at (62, 44).
        g.fillEllipse (juce::Rectangle<float> (dotDiameter, dotDiameter).withCentre (dot.getCentre()));
    }
}

void RoutingRow::resized()
{
    // removeFromLeft cuts every width to what remains, so a narrow row loses its right end.
    auto inner = getLocalBounds().reduced (rowPadding);
    inner.removeFromLeft (numberWidth + dotWidth);
    sourceButton.setBounds (inner.removeFromLeft (sourceWidth));
    inner.removeFromLeft (gap);
    destinationBox.setBounds (inner.removeFromLeft (destinationWidth));
    inner.removeFromLeft (gap);

    const auto barSlot = inner.removeFromLeft (barSlotWidth);
    // The bar is centred in its slot and never made larger than the slot, so it shrinks when the
    // row is too narrow.
    amountBar.setBounds (barSlot.withSizeKeepingCentre (juce::jmin (BipolarBar::defaultWidth, barSlot.getWidth()),
                                                        juce::jmin (BipolarBar::defaultHeight, barSlot.getHeight())));
    inner.removeFromLeft (gap);
    linCell->setBounds (inner.removeFromLeft (cellWidth));
    expCell->setBounds (inner.removeFromLeft (cellWidth));
    inner.removeFromLeft (gap);
    clearButton.setBounds (inner.removeFromLeft (clearWidth));
}
} // namespace zelvane::ui::widgets
