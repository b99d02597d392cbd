#pragma once

#include "ui/widgets/BipolarBar.h"
#include "ui/widgets/SegToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace zelvane::ui::widgets
{
/** One slot of the modulation-matrix page: slot number, activity dot, source button,
    destination box, amount bar, LIN and EXP curve cells and a clear button.

    The row holds no parameter: its owner binds the destination box, fills the row through the
    setters and answers the buttons. Message thread only.
*/
class RoutingRow : public juce::Component
{
public:
    static constexpr int defaultWidth = 704;
    static constexpr int defaultHeight = 88;

    /** The LIN and EXP cells: segment cells in one radio group of the row. */
    using CurveCell = SegCell;

    RoutingRow();
    ~RoutingRow() override;

    /** Called by the clear button. */
    std::function<void()> onClear;
    /** Called on mouse entry and every mouse movement anywhere over the row or its children. */
    std::function<void()> onHover;

    /** True while the slot's source is off: hides the source button, the bar and the dot. */
    void setEmpty (bool isEmpty);
    /** Amount shown, -1..1 (clamped). */
    void setAmount (float newAmount);
    /** Text of the source button (the source tag). */
    void setSourceText (const juce::String& text);
    /** Slot number 1..4, painted as two digits. */
    void setSlotNumber (int number);

    bool isEmpty() const noexcept       { return empty; }
    float getAmount() const noexcept    { return amount; }
    int getSlotNumber() const noexcept  { return slotNumber; }

    juce::TextButton& getSourceButton() noexcept    { return sourceButton; }
    juce::ComboBox& getDestinationBox() noexcept    { return destinationBox; }
    BipolarBar& getAmountBar() noexcept             { return amountBar; }
    CurveCell& getLinCell() noexcept                { return *linCell; }
    CurveCell& getExpCell() noexcept                { return *expCell; }
    juce::TextButton& getClearButton() noexcept     { return clearButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** Reports entry and movement over the row and all its children through onHover. */
    class HoverRelay : public juce::MouseListener
    {
    public:
        explicit HoverRelay (RoutingRow& owner) : row (owner) {}
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseMove (const juce::MouseEvent&) override;

    private:
        RoutingRow& row;
    };

    /** The number column and the dot column of the inner area. */
    juce::Rectangle<int> numberColumn() const;
    juce::Rectangle<int> dotColumn() const;

    int slotNumber = 1;
    bool empty = true;
    float amount = 0.0f;
    juce::TextButton sourceButton;
    juce::ComboBox destinationBox;
    BipolarBar amountBar;
    std::unique_ptr<CurveCell> linCell, expCell;
    juce::TextButton clearButton;
    std::unique_ptr<HoverRelay> hoverRelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingRow)
};
} // namespace zelvane::ui::widgets
