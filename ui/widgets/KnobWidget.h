#pragma once

#include "ui/widgets/InlineValueEditor.h"
#include "ui/widgets/KnobPainter.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <optional>

namespace zelvane::ui::widgets
{
/** The rotary control of the section panels.

    A juce::Slider that its panel binds to one parameter with the framework's slider attachment.
    The knob paints itself completely, shows the modulation routed to its parameter as a ring
    that can be dragged, accepts modulation sources dropped onto it, and offers a context menu,
    an inline value editor, a pulsing MIDI-learn state and a short highlight flash.

    The knob knows neither the processor nor the matrix: modulation and MIDI learn reach it
    through the callbacks the wiring installs (zelvane::ui::matrix::wireKnob).

    Every value change the knob makes by itself (keys, resets, paste, typed values) is framed by
    the slider's drag notifications, so the attachment writes it inside a change gesture.

    Message thread only.
*/
class KnobWidget : public juce::Slider,
                   public juce::DragAndDropTarget
{
public:
    enum SizeKind : int
    {
        small = 0,
        standard = 1,
        large = 2,
        hero = 3
    };

    /** Diameters {box, face, inner, ring} of the knob's parts in logical pixels. */
    using Geometry = KnobGeometry;

    /** Geometry of a size kind; any value other than 0, 2 and 3 gives the standard one. */
    static Geometry geometryFor (int sizeKind) noexcept;

    /** Component size (width, height) of a size kind. */
    static juce::Point<int> componentSizeFor (int sizeKind) noexcept;

    KnobWidget (int sizeKind, bool bipolar, bool hasRouting);
    ~KnobWidget() override;

    //==============================================================================================
    void setLabel (const juce::String& newLabel);
    void setTooltipText (const juce::String& text);
    /** Text of the value in plain units; an empty function restores the two-decimal default. */
    void setValueFormatter (std::function<juce::String (double)> formatter);
    void setExtraMenuItems (std::function<void (juce::PopupMenu&)> addItems);
    /** Names of sources 1..n for the "Modulate from" submenu, and what choosing one does. */
    void setModulationSources (const juce::StringArray& names, std::function<void (int)> assign);
    /** Called with a dropped source 1..7; returns true when it was assigned. */
    void setDropAssignHandler (std::function<bool (int)> handler);
    void setModulationDescription (std::function<juce::String()> describe, std::function<void()> remove);
    /** Ring-drag callbacks: amount read (-1..1), drag begin, new amount, drag end. */
    void setModulationAmountHandlers (std::function<float()> get,
                                      std::function<void()> begin,
                                      std::function<void (float)> set,
                                      std::function<void()> end);
    void setMidiLearnHandler (std::function<void()> handler);
    void setRevealHandler (std::function<void()> handler);
    void setModulatable();
    void setLearnArmed (bool armed);
    /** Highlights the knob for one second. */
    void flashHighlight();
    /** Live modulation as a position on the ring, 0..1 (0.5 = none). Repaints the ring only
        when the dot moves; the ring refresh calls it on every tick. */
    void setModulationPosition (double position);
    /** Shows or hides the ring; repaints only on a change. */
    void setHasRouting (bool routed);
    /** Reads the routed slot's amount again and repaints the ring when it differs from the
        amount shown, so that an amount changed elsewhere (the matrix page, the host) shows. */
    void refreshModulationAmount();

    //==============================================================================================
    int getSizeKind() const noexcept                  { return sizeKind; }
    bool isBipolar() const noexcept                   { return bipolar; }
    bool getHasRouting() const noexcept               { return hasRouting; }
    bool isModulatable() const noexcept               { return modulatable; }
    bool isLearnArmed() const noexcept                { return learnArmed; }
    bool isFlashing() const noexcept                  { return flashing; }
    bool isRingDragging() const noexcept              { return ringDragging; }
    bool isDropHovering() const noexcept              { return dropHovering; }
    float getPulsePhase() const noexcept              { return pulsePhase; }
    double getModulationPosition() const noexcept     { return modulationPosition; }
    const juce::String& getLabel() const noexcept     { return label; }
    /** The open inline value editor, or null. */
    juce::TextEditor* getInlineEditor() const noexcept { return inlineEditor.get(); }
    /** The value text as painted: "—" for a bipolar knob at zero, else the formatter's text. */
    juce::String getValueText() const;
    /** True when the value sits at its reference (zero when bipolar, else the default). */
    bool isAtReference() const;

    //==============================================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** Source index carried by a drag description: an integer as it stands, a source
        identifier string as its index, anything else 0. */
    static int sourceFromDragDescription (const juce::var& description);

private:
    friend struct KnobWidgetTestAccess;

    class PulseTimer : public juce::Timer
    {
    public:
        explicit PulseTimer (KnobWidget& owner) : knob (owner) {}
        void timerCallback() override;

    private:
        KnobWidget& knob;
    };

    void enterEditMode();
    void commitEdit (bool apply);
    /** Where the inline editor sits: over the value row, inset 2 px at each side; on a knob
        whose value row is lower than the field's text needs, raised over the caption. */
    juce::Rectangle<int> inlineEditorBounds() const;
    /** Whether a value is the reference isAtReference compares with. */
    bool isReferenceValue (double value) const;
    /** The value text the knob paints for a value. */
    juce::String valueTextFor (double value) const;
    void showContextMenu();
    /** The context menu as showContextMenu presents it. */
    juce::PopupMenu createContextMenu();
    void handleMenuResult (int itemId);
    /** What the shown menu calls with the chosen item; does nothing once the knob is gone. */
    std::function<void (int)> menuResultCallback();

    /** Sets the slider value inside a drag notification, so the attachment frames the write
        in a change gesture. Does nothing when the value would not change. */
    void setValueAsGesture (double newValue);
    void resetToDefault();
    bool isOnRing (juce::Point<float> position) const;
    void updateVelocityModeFor (const juce::MouseEvent&);
    void finishRingDrag();
    /** The routed slot's amount as the amount arc draws it; none without a routing. */
    std::optional<float> routedAmount() const;
    /** What the ring, its amount arc and its dot may cover, in the knob's own pixels. */
    juce::Rectangle<int> ringArea() const;
    /** Runs the pulse timer while a learn is pending, or once more at the end of a flash. */
    void updatePulseTimer();

    int sizeKind;
    bool bipolar;
    bool hasRouting;
    bool hovered = false;
    bool pressed = false;
    bool ringDragging = false;
    bool learnArmed = false;
    bool modulatable = false;
    bool dropHovering = false;
    bool flashing = false;
    juce::uint32 flashUntilMs = 0;
    float pulsePhase = 0.0f;
    float ringDragStartAmount = 0.0f;
    int ringDragStartY = 0;
    double modulationPosition = 0.0;
    std::optional<float> shownAmount;   // the amount last painted or refreshed
    juce::String label;
    std::function<juce::String (double)> valueFormatter;
    std::function<void (juce::PopupMenu&)> extraMenuItems;
    std::function<bool (int)> onDropAssign;
    juce::StringArray sourceNames;
    std::function<void (int)> onAssignSource;
    std::function<juce::String()> onDescribeModulation;
    std::function<void()> onRemoveModulation;
    std::function<float()> getModAmount;
    std::function<void()> beginModAmount;
    std::function<void (float)> setModAmount;
    std::function<void()> endModAmount;
    std::function<void()> onMidiLearn;
    std::function<void()> onRevealInMatrix;
    InlineValueEditor inlineEditor { *this };
    PulseTimer pulseTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobWidget)
};
} // namespace zelvane::ui::widgets
