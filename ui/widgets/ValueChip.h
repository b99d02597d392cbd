#pragma once

#include "ui/widgets/InlineValueEditor.h"
#include "ui/widgets/ValueText.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace zelvane::ui::widgets
{
/** The compact numeric control: a small captioned box that shows one parameter's value as text
    and edits it by vertical drag, mouse wheel, arrow keys or typing. A switch parameter flips on
    a click or Space; a choice parameter steps with the arrows. A modulation source dropped on it
    is assigned to the parameter's destination in the chip's own tree, and a bar along the chip's
    bottom edge shows, in their colours, the sources that the matrix slots route to it.

    The chip writes its parameter itself, without an attachment: each click, key press, wheel
    step, drag or typed entry is one change gesture, and nothing is sent when the value would
    not change. Message thread only; the parameter listener may be called on any thread and only
    schedules a repaint.
*/
class ValueChip : public juce::Component,
                  public juce::DragAndDropTarget
{
public:
    static constexpr int defaultWidth = 87;
    static constexpr int defaultHeight = 44;

    /** Called with the text of a dropped description; when set, it takes every drop in place
        of the modulation assignment, the drop counts as a success, and the source bar shows
        the source dropped last instead of the slots' routes. */
    std::function<void (const juce::String&)> onSourceDropped;

    /** Unattached: no parameter, no text; mouse and keys are ignored and drops fail. */
    ValueChip();
    ValueChip (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& caption);
    ~ValueChip() override;

    /** Binds the chip to a parameter of the tree (the tree must outlive the chip), replacing an
        earlier binding. An id the tree does not hold leaves the chip unattached. */
    void attach (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& caption);

    /** Text of the real value (plain units); an empty function restores the chip's own rules. */
    void setFormatter (ValueFormatter newFormatter);

    /** The value as the chip shows it; empty when unattached. */
    juce::String getValueText() const;

    /** Width in pixels that shows the caption and the current value text side by side. */
    int getPreferredWidth() const;

    juce::RangedAudioParameter* getParameter() const noexcept   { return parameter; }
    /** The source bar's colours from left to right, one per live slot that routes a source to
        the parameter's destination, in slot order; empty when there is no bar. */
    const juce::Array<juce::Colour>& getSourceBarColours() const noexcept { return sourceBarColours; }
    bool isDragging() const noexcept                             { return dragging; }
    bool isDropHovering() const noexcept                         { return dropHovering; }
    juce::TextEditor* getInlineEditor() const noexcept           { return inlineEditor.get(); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    class ParamListener;

    void beginInlineEdit();
    void commitInlineEdit (const juce::String& typedText);
    /** Moves the normalised value by a step, clamped to 0..1, in one gesture. */
    void nudge (float normalisedStep);
    void toggleSwitch();
    /** Moves a choice by one index; stops at the ends. */
    void stepChoice (int step);

    /** Writes a normalised value (clamped to 0..1) in one gesture of its own, or inside the
        drag's gesture while dragging; nothing when the parameter would keep its value. */
    void writeNormalised (float normalisedValue);
    void endDragGesture();
    /** The parameter's value clamped to 0..1; needs a parameter. */
    float normalisedValue() const;
    /** The value in plain units, snapped to a legal value; 0 without a parameter. */
    double realValue() const;
    bool isSwitch() const;
    juce::Rectangle<int> inlineEditorBounds() const;

    /** Reads the routes again; repaints the bar when they changed. */
    void refreshSourceBar();
    juce::Array<juce::Colour> currentSourceBarColours() const;
    juce::Rectangle<float> sourceBarArea() const;

    juce::String caption;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::String parameterId;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<ParamListener> listener;
    std::unique_ptr<ParamListener> routeListener;   // the slots' sources and destinations
    ValueFormatter formatter;
    InlineValueEditor inlineEditor { *this };
    bool dragging = false;
    bool hovering = false;
    bool dropHovering = false;
    bool dragGestureOpen = false;
    juce::Point<int> dragStartPosition;
    float dragStartValue = 0.0f;
    juce::String droppedSource;   // kept only for a chip with a drop handler of its own
    juce::Array<juce::Colour> sourceBarColours;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueChip)
};
} // namespace zelvane::ui::widgets
