#pragma once

#include "dsp/ModulationTypes.h"
#include "processor/ParameterTable.h"
#include "ui/widgets/ParameterChangeRelay.h"
#include "ui/widgets/RoutingRow.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <memory>

class ZelvaneAudioProcessor;

namespace zelvane::ui::widgets
{
/** The modulation-matrix page: the four modulation slots of the sound as four rows.

    Each row shows the slot's source tag (a menu changes or turns off the source), its
    destination (a drop-down bound to "modNDest"), its amount as a bar, its curve as LIN and EXP
    cells and a clear button. Hovering a row flashes the knobs of its destination.

    The page keeps no values of its own: it reads "modNSource", "modNDest", "modNAmount" and
    "matrixNCurve" of its processor's tree and writes them inside change gestures, one per user
    action, and nothing when a value would not change. Parameter changes from any thread reach
    it as posted refreshes, which do nothing once the page is gone.

    Built complete by its constructor; 1284 x 460 is the size its layout fills exactly.
    Message thread only.
*/
class MatrixSlideOut : public juce::Component
{
public:
    static constexpr int defaultWidth = 1284;
    static constexpr int defaultHeight = 460;
    static constexpr int numSlots = dsp::numModSlots;

    explicit MatrixSlideOut (ZelvaneAudioProcessor& processor);
    ~MatrixSlideOut() override;

    /** Called by the close button. */
    std::function<void()> onClose;

    /** Row of slot index 0..3. */
    RoutingRow& getRow (int slotIndex) const;
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Label& getTitleLabel() noexcept { return title; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    friend struct MatrixSlideOutTestAccess;

    /** Runs its function on the message thread after changes of one parameter, which may come
        from any thread. Posting neither allocates nor locks, changes before the call are handled
        once, and destroying the listener drops a call still queued. */
    struct ParamListener : public ParameterChangeRelay
    {
        ParamListener (juce::AudioProcessorParameter& parameterToWatch, std::function<void()> functionToPost);
    };

    void buildSlot (int i);
    void wireSlot (int i);
    void refreshSlot (int i);
    void showSourceMenu (int i, RoutingRow& row);
    /** The source menu of a slot: one item per source tag, id = source index + 1, the current
        source ticked. Empty when the slot has no source parameter. */
    juce::PopupMenu createSourceMenu (int i);
    /** What choosing a source menu item does (0: dismissed). */
    void handleSourceMenuResult (int i, int itemId);
    void clearSlot (int i);
    void setCurveLin (int i);
    void setCurveExp (int i);
    void highlightDestination (int i);

    /** A parameter of slot index i, null when the tree does not hold it. */
    juce::RangedAudioParameter* slotParameter (int i, params::SlotPart part) const;

    ZelvaneAudioProcessor& processor;
    juce::Label title;
    juce::TextButton closeButton;
    std::array<std::unique_ptr<RoutingRow>, numSlots> rows;
    std::array<std::unique_ptr<juce::Slider>, numSlots> amountSliders;
    std::array<std::unique_ptr<juce::ComboBoxParameterAttachment>, numSlots> destinationAttachments;
    std::array<std::unique_ptr<juce::SliderParameterAttachment>, numSlots> amountAttachments;
    std::array<std::unique_ptr<ParamListener>, numSlots> sourceListeners, destinationListeners,
                                                         amountListeners, curveListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixSlideOut)
};
} // namespace zelvane::ui::widgets
