#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::ui::widgets
{
/** A small button-like control that stands for one modulation source.

    Dragging it starts a drag whose description is the source identifier ("lfo1" and so on);
    knobs and value chips take the drop and assign the source themselves. A click without
    movement, or Return or Space while it has focus, opens a menu of destinations; a choice
    there assigns the source through the tree form of zelvane::ui::matrix::assignSource, on the
    tree the chip was given (its own processor's), and nothing else.

    Dragging needs a juce::DragAndDropContainer among its ancestors (the editor). Message thread
    only.
*/
class SourceChip : public juce::Component
{
public:
    static constexpr int defaultWidth = 156;
    static constexpr int defaultHeight = 44;

    /** sourceId: "velocity", "key", "modwheel", "aftertouch", "lfo1", "dcw1Env" or "dcw2Env";
        label: the text shown, upper-cased, and in the menu header. */
    SourceChip (juce::String sourceId, juce::String labelText);

    /** The tree menu choices write to; null (the default) offers no menu. The tree must
        outlive the chip. */
    void setTree (juce::AudioProcessorValueTreeState* treeToAssignIn);

    const juce::String& getSourceId() const noexcept  { return id; }
    const juce::String& getLabel() const noexcept     { return label; }
    juce::Colour getColour() const noexcept           { return colour; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    friend struct SourceChipTestAccess;

    void showAssignMenu();
    /** The assign menu as showAssignMenu presents it. */
    juce::PopupMenu createAssignMenu() const;
    /** Applies a menu choice; 0 (dismissed) or an unknown id changes nothing. */
    void onAssignMenuResult (int itemId);

    juce::String id;
    juce::String label;
    juce::Colour colour;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    bool dragStarted = false;
    bool hovered = false;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceChip)
};
} // namespace zelvane::ui::widgets
