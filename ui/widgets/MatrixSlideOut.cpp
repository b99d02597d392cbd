/*
 * Builds the modulation matrix page and keeps its rows in step with the processor's parameter
 * tree. The constructor makes each slot's row, binds it to its parameters and fills it once. From
 * then on a click or pick changes a parameter, that parameter's listener posts a refresh, and
 * refreshSlot reads the whole slot back into its row. Showing a value never writes it back,
 * because refreshSlot sets the controls without notification. Slot indices start at 0 here, while
 * the parameter ids count from 1.
 */
#include "ui/widgets/MatrixSlideOut.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/TextSetup.h"
#include "ui/TextStyle.h"
#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/ModulationTables.h"
#include "ui/widgets/ModulationWiring.h"

namespace zelvane::ui::widgets
{
namespace
{
using Part = params::SlotPart;

// Page layout in pixels: margin on every side, header height, gap under the header, row
// height and the gap between rows (16 + 44 + 8 + 4 x 88 + 3 x 8 + 16 = 460).
constexpr int pageMargin = 16;
constexpr int headerHeight = 44;
constexpr int closeButtonSize = 44;
constexpr int headerGap = 8;
// The header states the total of 460 as a plain number, so a change to these sizes or to the row's
// own default height needs defaultHeight changed with it.
constexpr int rowHeight = RoutingRow::defaultHeight;
constexpr int rowGap = 8;

const juce::String closeGlyph = juce::String::fromUTF8 ("\xe2\x9c\x95");  // U+2715
const juce::String emptyDestinationText = "--";

/** Sets a parameter to a normalised value as one change gesture; sends nothing when the
    parameter already holds that (snapped) value. */
void writeAsGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    const auto target = juce::jlimit (0.0f, 1.0f, normalisedValue);
    // Comparing in plain units treats two normalised values on the same step as equal: with five
    // choices, 0.5 and 0.52 both mean index 2, so nothing is sent.
    if (juce::exactlyEqual (parameter.convertFrom0to1 (parameter.getValue()), parameter.convertFrom0to1 (target)))
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (target);
    parameter.endChangeGesture();
}

/** Current index of a choice parameter, 0 when it is missing or no choice. */
int indexOrZero (juce::RangedAudioParameter* parameter)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return juce::jmax (0, choice->getIndex());

    return 0;
}
} // namespace

//==================================================================================================
MatrixSlideOut::ParamListener::ParamListener (juce::AudioProcessorParameter& parameterToWatch,
                                              std::function<void()> functionToPost)
    : ParameterChangeRelay (std::move (functionToPost))
{
    listenTo (parameterToWatch);
}

//==================================================================================================
MatrixSlideOut::MatrixSlideOut (ZelvaneAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    setupCaptionLabel (title, "MODULATION MATRIX", fontForStyle (TextStyle::section), palette::text);
    addAndMakeVisible (title);

    closeButton.setButtonText (closeGlyph);
    closeButton.setWantsKeyboardFocus (true);
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.setTitle ("Close modulation matrix");
    closeButton.setTooltip ("Close modulation matrix");
    closeButton.setHelpText ("Close the modulation matrix.");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    for (int i = 0; i < numSlots; ++i)
    {
        // The order matters: wireSlot needs the row and slider made by buildSlot, and refreshSlot
        // runs last so that an empty slot's box shows the dashes instead of the attached value.
        buildSlot (i);
        wireSlot (i);
        refreshSlot (i);
    }

    // Setting the size calls resized, which dereferences every row, so this waits until all slots
    // are built.
    setSize (defaultWidth, defaultHeight);
}

// Members are destroyed in reverse order of declaration: listeners, then attachments, then sliders
// and rows. The attachments refer to those controls, so the header must keep declaring the
// controls first.
MatrixSlideOut::~MatrixSlideOut() = default;

RoutingRow& MatrixSlideOut::getRow (int slotIndex) const
{
    jassert (slotIndex >= 0 && slotIndex < numSlots);
    // In a release build a bad index gives the nearest row. The row must already exist, so
    // buildSlot has to come first.
    return *rows[(size_t) juce::jlimit (0, numSlots - 1, slotIndex)];
}

juce::RangedAudioParameter* MatrixSlideOut::slotParameter (int i, params::SlotPart part) const
{
    return processor.apvts.getParameter (params::slotParameterId (i + 1, part));
}

//==================================================================================================
void MatrixSlideOut::buildSlot (int i)
{
    auto row = std::make_unique<RoutingRow>();
    row->setSlotNumber (i + 1);
    row->repaint();

    row->onHover = [this, i] { highlightDestination (i); };
    row->getSourceButton().onClick = [this, i] { showSourceMenu (i, getRow (i)); };

    if (auto* destination = dynamic_cast<juce::AudioParameterChoice*> (slotParameter (i, Part::destination)))
    {
        auto& box = row->getDestinationBox();
        box.clear (juce::dontSendNotification);
        // Ids are the choice index plus 1, as JUCE keeps id 0 for no selection; refreshSlot
        // selects by the same rule, so choice 3 has id 4.
        for (int choice = 0; choice < destination->choices.size(); ++choice)
            if (destination->choices[choice].isNotEmpty())
                box.addItem (destination->choices[choice], choice + 1);
    }

    // The slider stays invisible: it gives the amount attachment in wireSlot a control to bind to,
    // while the row's bar gets its value from refreshSlot.
    auto slider = std::make_unique<juce::Slider>();
    slider->setRange (-1.0, 1.0, 0.0);
    addChildComponent (*slider);
    amountSliders[(size_t) i] = std::move (slider);

    row->getLinCell().onClick = [this, i] { setCurveLin (i); };
    row->getExpCell().onClick = [this, i] { setCurveExp (i); };
    row->onClear = [this, i] { clearSlot (i); };

    addAndMakeVisible (*row);
    rows[(size_t) i] = std::move (row);
}

void MatrixSlideOut::wireSlot (int i)
{
    const auto slot = (size_t) i;
    auto* undoManager = processor.apvts.undoManager;
    // The listeners drop queued calls when they go, and the weak reference covers the rest.
    auto refresh = [page = juce::Component::SafePointer<MatrixSlideOut> (this), i]
    {
        if (page != nullptr)
            page->refreshSlot (i);
    };

    auto& box = rows[slot]->getDestinationBox();
    if (auto* destination = slotParameter (i, Part::destination))
    {
        destinationAttachments[slot] = std::make_unique<juce::ComboBoxParameterAttachment> (*destination, box, undoManager);
        destinationListeners[slot] = std::make_unique<ParamListener> (*destination, refresh);

        // A pick in the box of an empty slot is stored, then the box shows "--" again at once,
        // also when the pick left the parameter as it was.
        box.onChange = [this, i] { refreshSlot (i); };
    }

    if (auto* amount = slotParameter (i, Part::amount))
    {
        amountAttachments[slot] = std::make_unique<juce::SliderParameterAttachment> (*amount, *amountSliders[slot], undoManager);
        amountListeners[slot] = std::make_unique<ParamListener> (*amount, refresh);
    }

    // Source and curve have no attachment. Their clicks write the parameter directly, and these
    // listeners bring the result back to the row.
    if (auto* source = slotParameter (i, Part::source))
        sourceListeners[slot] = std::make_unique<ParamListener> (*source, refresh);

    if (auto* curve = slotParameter (i, Part::curve))
        curveListeners[slot] = std::make_unique<ParamListener> (*curve, refresh);
}

// Reads all four parameters whichever one changed, so repeated or late calls do no harm. A
// notification from the box would run its onChange and so this method again, which is why none is
// sent.
void MatrixSlideOut::refreshSlot (int i)
{
    auto& row = getRow (i);

    const auto source = indexOrZero (slotParameter (i, Part::source));
    const auto& tags = matrix::sourceTags;
    row.setSourceText (tags.isEmpty() ? juce::String() : tags[juce::jlimit (0, tags.size() - 1, source)]);

    const auto empty = source == 0;
    row.setEmpty (empty);

    auto& box = row.getDestinationBox();
    if (empty)
    {
        // Only the box shows nothing; the destination parameter keeps its value.
        box.setText (emptyDestinationText, juce::dontSendNotification);
    }
    else if (auto* destination = dynamic_cast<juce::AudioParameterChoice*> (slotParameter (i, Part::destination)))
    {
        box.setSelectedId (destination->getIndex() + 1, juce::dontSendNotification);
    }

    auto amount = 0.0f;
    if (auto* parameter = slotParameter (i, Part::amount))
        amount = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));
    // The finite check is needed because NaN passes through jlimit unchanged; such an amount is
    // shown as 0.
    row.setAmount (std::isfinite (amount) ? juce::jlimit (-1.0f, 1.0f, amount) : 0.0f);

    const auto curve = indexOrZero (slotParameter (i, Part::curve));
    // A missing curve parameter reads as 0 and lights LIN, and an index above 1 lights neither
    // cell.
    row.getLinCell().setToggleState (curve == 0, juce::dontSendNotification);
    row.getExpCell().setToggleState (curve == 1, juce::dontSendNotification);

    row.repaint();
    repaint();
}

//==================================================================================================
juce::PopupMenu MatrixSlideOut::createSourceMenu (int i)
{
    juce::PopupMenu menu;
    auto* source = dynamic_cast<juce::AudioParameterChoice*> (slotParameter (i, Part::source));
    if (source == nullptr)
        return menu;

    const auto current = source->getIndex();
    for (int tag = 0; tag < matrix::sourceTags.size(); ++tag)
        menu.addItem (tag + 1, matrix::sourceTags[tag], true, tag == current);

    return menu;
}

void MatrixSlideOut::showSourceMenu (int i, RoutingRow& row)
{
    auto menu = createSourceMenu (i);
    if (menu.getNumItems() == 0)
        return;

    auto& button = row.getSourceButton();
    // The call returns at once and the choice arrives later. The deletion check closes the menu if
    // its button goes, and the weak pointer covers a page that is gone by then.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button).withDeletionCheck (button),
                        [page = juce::Component::SafePointer<MatrixSlideOut> (this), i] (int itemId)
                        {
                            if (page != nullptr)
                                page->handleSourceMenuResult (i, itemId);
                        });
}

void MatrixSlideOut::handleSourceMenuResult (int i, int itemId)
{
    auto* source = dynamic_cast<juce::AudioParameterChoice*> (slotParameter (i, Part::source));
    if (source == nullptr || itemId <= 0 || itemId > matrix::sourceTags.size())
        return;

    const auto numChoices = source->choices.size();
    if (numChoices < 2)
        return;

    // Choices are spread evenly over 0..1: with five of them, item 3 is index 2 and writes 2 / 4 =
    // 0.5. A single choice would divide by 0, hence the return above.
    writeAsGesture (*source, (float) (itemId - 1) / (float) (numChoices - 1));
}

void MatrixSlideOut::clearSlot (int i)
{
    // Destination and curve keep their values. Turning the source off is enough to make
    // refreshSlot show the slot as empty.
    if (auto* source = slotParameter (i, Part::source))
        writeAsGesture (*source, 0.0f);

    // Normalised 0 is the bottom of the range, not a zero amount. Over a range of -1..1, plain 0
    // is 0.5 normalised, so it has to be converted.
    if (auto* amount = slotParameter (i, Part::amount))
        writeAsGesture (*amount, amount->convertTo0to1 (amount->getNormalisableRange().snapToLegalValue (0.0f)));
}

void MatrixSlideOut::setCurveLin (int i)
{
    auto* curve = dynamic_cast<juce::AudioParameterChoice*> (slotParameter (i, Part::curve));
    if (curve != nullptr && curve->getIndex() != 0)
        writeAsGesture (*curve, curve->convertTo0to1 (0.0f));
}

void MatrixSlideOut::setCurveExp (int i)
{
    auto* curve = dynamic_cast<juce::AudioParameterChoice*> (slotParameter (i, Part::curve));
    // Index 1 normalises to 1.0 with two choices but to 0.5 with three, so the parameter converts
    // it.
    if (curve != nullptr && curve->getIndex() != 1)
        writeAsGesture (*curve, curve->convertTo0to1 (1.0f));
}

// Goes by the destination alone, so a row whose source is off still flashes the knobs of its
// stored destination. Index 0, which also stands for a missing parameter, flashes nothing.
void MatrixSlideOut::highlightDestination (int i)
{
    const auto destination = indexOrZero (slotParameter (i, Part::destination));
    if (destination <= 0)
        return;

    matrix::pruneKnobRegistry();

    // Only the knobs of this page's own processor: another plug-in instance in the same process
    // has knobs with the same destinations.
    for (const auto& entry : matrix::knobRegistry())
        if (entry.processor == &processor && entry.destination == destination)
            if (auto* knob = dynamic_cast<KnobWidget*> (entry.knob.get()))
                knob->flashHighlight();

    matrix::routeHoverHook (processor) (destination);
}

//==================================================================================================
void MatrixSlideOut::paint (juce::Graphics& g)
{
    paintPanel (g, getLocalBounds());
}

void MatrixSlideOut::resized()
{
    // removeFromTop cuts every height to what remains, so a short page loses its last rows.
    auto area = getLocalBounds().reduced (pageMargin);

    auto header = area.removeFromTop (headerHeight);
    const auto closeSlot = header.removeFromRight (closeButtonSize);
    closeButton.setBounds (closeSlot.withSizeKeepingCentre (juce::jmin (closeButtonSize, closeSlot.getWidth()),
                                                            juce::jmin (closeButtonSize, closeSlot.getHeight())));
    title.setBounds (header);

    // At the default height the first row starts at 16 + 44 + 8 = 68 and the others follow every
    // 96 pixels, so the fourth ends at 444, just above the bottom margin.
    area.removeFromTop (headerGap);
    for (int i = 0; i < numSlots; ++i)
    {
        if (i > 0)
            area.removeFromTop (rowGap);

        getRow (i).setBounds (area.removeFromTop (rowHeight));
    }
}
} // namespace zelvane::ui::widgets
