/*
 * Shows one parameter as text and turns mouse, key, typed and dropped input into changes. Value
 * edits meet in writeNormalised, which clamps, snaps to a legal value and wraps the change in a
 * host gesture; the parameter's listener then triggers the repaint that shows the new text. Drops
 * take another path: they assign a modulation source, or call the chip's own drop handler, and
 * refreshSourceBar updates the cached bar colours that paint draws. attach must bind a parameter
 * before edits have an effect, and may be called again to rebind.
 */
#include "ui/widgets/ValueChip.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/TextStyle.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/ModulationTables.h"
#include "ui/widgets/ParameterChangeRelay.h"

#include "dsp/ModulationTypes.h"
#include "processor/ParameterTable.h"

#include <cmath>

namespace zelvane::ui::widgets
{
namespace
{
// Pixels of vertical travel that cover the whole normalised range: 40 px add 0.2, or 0.02 with
// Shift.
constexpr float dragPixelsForFullRange = 200.0f;
constexpr float fineDragPixelsForFullRange = 2000.0f;   // with Shift
constexpr float keyStep = 0.01f;
constexpr float fineKeyStep = 0.001f;                   // with Shift
constexpr float wheelStepPerDelta = 0.01f;
constexpr int textInset = 4;                             // the text area's inset at left and right
constexpr int captionGap = 8;                            // between caption and value text
constexpr float minimumShrunkHeight = 8.0f;
constexpr float shrinkStep = 0.5f;
constexpr float sourceBarHeight = 2.0f;

const char* const rateId = "lfo1Rate";
const char* const syncId = "lfo1Sync";

/** The characters a purely numeric value text is made of. */
bool isPurelyNumeric (const juce::String& text)
{
    return text.containsOnly ("0123456789-.eE ");
}

int valueTextWidth (const juce::Font& font, const juce::String& text)
{
    // Rounded up, so the comparisons with whole-pixel widths do not take a text for narrower than
    // it is.
    return (int) std::ceil (juce::GlyphArrangement::getStringWidth (font, text));
}
} // namespace

// A nested name for the relay, which the header can declare without its definition. The unique_ptr
// members need the full type when they are destroyed, so the constructors and the destructor stay
// in this source file.
class ValueChip::ParamListener : public ParameterChangeRelay
{
public:
    using ParameterChangeRelay::ParameterChangeRelay;
};

//==================================================================================================
ValueChip::ValueChip()
{
    setSize (defaultWidth, defaultHeight);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setHelpText ("Drag vertically, use arrow keys, or double-click to type a value.");
}

ValueChip::ValueChip (juce::AudioProcessorValueTreeState& treeToUse, const juce::String& id, const juce::String& captionText)
    : ValueChip()
{
    attach (treeToUse, id, captionText);
}

ValueChip::~ValueChip()
{
    // A drag cut short still closes its gesture, so the host never sees a begin without an end.
    endDragGesture();
    inlineEditor.close (false);
    // The relays' callbacks capture this and use members declared after them, such as
    // sourceBarColours. Left to the default reverse order, those members would be destroyed before
    // the relays.
    routeListener.reset();
    listener.reset();
}

void ValueChip::attach (juce::AudioProcessorValueTreeState& treeToUse, const juce::String& id, const juce::String& captionText)
{
    // The gesture has to end while parameter still points at the old binding, or the end call
    // would go to a parameter that never got the begin.
    endDragGesture();
    dragging = false;
    inlineEditor.close (false);

    if (listener != nullptr)
        listener->stopListening();

    if (routeListener != nullptr)
        routeListener->stopListening();

    tree = &treeToUse;
    parameterId = id;
    parameter = treeToUse.getParameter (id);
    caption = captionText;
    setTitle (caption.isNotEmpty() ? caption : id);

    if (listener == nullptr)
        listener = std::make_unique<ParamListener> ([this] { repaint(); });

    if (parameter != nullptr)
        listener->listenTo (*parameter);

    // A rate chip names the tempo division while the LFO is synced, so it follows the sync too.
    if (id == rateId)
        if (auto* sync = treeToUse.getParameter (syncId))
            listener->listenTo (*sync);

    // A destination's bar follows the slots, whoever changes them: the matrix page, a loaded
    // state or preset, the host.
    if (matrix::destinationForParameterId (id) > dsp::destOff)
    {
        if (routeListener == nullptr)
            routeListener = std::make_unique<ParamListener> ([this] { refreshSourceBar(); });

        for (int slot = 1; slot <= dsp::numModSlots; ++slot)
            for (auto part : { params::SlotPart::source, params::SlotPart::destination })
                if (auto* slotParameter = treeToUse.getParameter (params::slotParameterId (slot, part)))
                    routeListener->listenTo (*slotParameter);
    }

    // The relay reports changes, so the routes that already exist are read here once.
    sourceBarColours = currentSourceBarColours();
    repaint();
}

void ValueChip::setFormatter (ValueFormatter newFormatter)
{
    formatter = std::move (newFormatter);
    repaint();
}

//==================================================================================================
float ValueChip::normalisedValue() const
{
    // A damaged value (not finite) counts as the default, so a drag or a key can mend it.
    const auto value = parameter->getValue();
    return juce::jlimit (0.0f, 1.0f, std::isfinite (value) ? value : parameter->getDefaultValue());
}

double ValueChip::realValue() const
{
    if (parameter == nullptr)
        return 0.0;

    const auto normalised = normalisedValue();
    return parameter->convertFrom0to1 (normalised);   // snapped to a legal value
}

bool ValueChip::isSwitch() const
{
    return dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
}

// The first rule that applies wins: the caller's formatter, choice name, ON or OFF, tempo
// division, the unit's text, the parameter's own text, then two decimals. An own text that is only
// a number is passed over: "0.5" falls through and shows as "0.50".
juce::String ValueChip::getValueText() const
{
    if (parameter == nullptr)
        return {};

    const auto value = realValue();

    if (formatter)
        return formatter (value);

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return choice->getCurrentChoiceName();

    if (isSwitch())
        return parameter->getValue() >= 0.5f ? "ON" : "OFF";

    // The second sync choice means synced here; the division is looked up from the normalised
    // rate, not from the plain value.
    if (parameterId == rateId && tree != nullptr)
        if (auto* sync = dynamic_cast<juce::AudioParameterChoice*> (tree->getParameter (syncId)); sync != nullptr && sync->getIndex() == 1)
            return syncDivisionLabel (normalisedValue());

    if (const auto text = formatParameterValue (parameterId, value); text.isNotEmpty())
        return text;

    if (const auto own = parameter->getCurrentValueAsText(); own.isNotEmpty() && ! isPurelyNumeric (own))
        return own;

    return juce::String (value, 2);
}

int ValueChip::getPreferredWidth() const
{
    // Mirrors the layout in paint, so change the two together: 16 is both 4 px insets plus the 8
    // px caption gap, and 8 is the insets alone. With a 30 px caption and a 40 px value the result
    // is 88; paint then has 80 px for the 78 it needs, the 2 spare pixels coming from the last
    // term.
    const auto captionPart = caption.isEmpty() ? 8 : textWidthInStyle (TextStyle::label, caption) + 16;
    return captionPart + valueTextWidth (fontForStyle (TextStyle::value), getValueText()) + 2;
}

//==================================================================================================
void ValueChip::writeNormalised (float normalisedValue)
{
    // A non-finite input is dropped here, since jlimit lets NaN through.
    if (parameter == nullptr || ! std::isfinite (normalisedValue))
        return;

    const auto target = juce::jlimit (0.0f, 1.0f, normalisedValue);

    // What the parameter would hold: a choice or switch keeps its value for a step smaller than
    // one of its positions. The host is sent that value, never one the parameter cannot hold.
    const auto held = parameter->convertTo0to1 (parameter->convertFrom0to1 (target));
    // A NaN held by the parameter equals nothing, so a damaged value does get overwritten.
    if (juce::exactlyEqual (held, parameter->getValue()))
        return;

    // Inside a drag, many writes share one gesture, opened by the first that changes the value and
    // closed by endDragGesture. Other edits open and close their own.
    if (dragging)
    {
        if (! dragGestureOpen)
        {
            parameter->beginChangeGesture();
            dragGestureOpen = true;
        }

        parameter->setValueNotifyingHost (held);
        return;
    }

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (held);
    parameter->endChangeGesture();
}

void ValueChip::endDragGesture()
{
    if (dragGestureOpen && parameter != nullptr)
        parameter->endChangeGesture();

    // Clearing the flag makes a second call do nothing, so mouseUp, attach and the destructor can
    // call this without knowing whether a gesture is open.
    dragGestureOpen = false;
}

void ValueChip::nudge (float normalisedStep)
{
    if (parameter != nullptr)
        writeNormalised (normalisedValue() + normalisedStep);
}

void ValueChip::toggleSwitch()
{
    if (parameter != nullptr)
        writeNormalised (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
}

void ValueChip::stepChoice (int step)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
    if (choice == nullptr || choice->choices.isEmpty())
        return;

    const auto current = choice->getIndex();
    // Worked in indices because the normalised distance depends on the number of choices: with
    // five, index 1 to 2 is 0.25 to 0.5.
    const auto next = juce::jlimit (0, choice->choices.size() - 1, current + step);
    if (next == current)
        return;

    writeNormalised (parameter->convertTo0to1 ((float) next));
}

//==================================================================================================
void ValueChip::mouseEnter (const juce::MouseEvent&)
{
    hovering = true;
    repaint();
}

void ValueChip::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    repaint();
}

void ValueChip::mouseDown (const juce::MouseEvent& e)
{
    if (parameter == nullptr)
        return;

    if (e.mods.isAltDown())
    {
        writeNormalised (parameter->getDefaultValue());
    }
    else if (isSwitch())
    {
        grabKeyboardFocus();
        toggleSwitch();
    }
    else
    {
        grabKeyboardFocus();
        dragging = true;
        // The start point and value are frozen for the whole drag; each move is measured from
        // them, so rounding and snapping do not add up.
        dragStartPosition = e.getPosition();
        dragStartValue = normalisedValue();
        // The gesture begins with the first change the drag makes, so a click alone sends none.
    }

    repaint();
}

void ValueChip::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || parameter == nullptr)
        return;

    const auto pixelsForRange = e.mods.isShiftDown() ? fineDragPixelsForFullRange : dragPixelsForFullRange;
    // Up is a smaller y, so moving up raises the value: from 0.5, 40 px up gives 0.7, or 0.52 with
    // Shift. On a parameter with five choices the value stays put until about 25 px, half the 50
    // px between neighbours, because writeNormalised snaps the target.
    writeNormalised (dragStartValue + (float) (dragStartPosition.y - e.getPosition().y) / pixelsForRange);
}

void ValueChip::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    endDragGesture();
    repaint();
}

void ValueChip::mouseDoubleClick (const juce::MouseEvent&)
{
    if (parameter != nullptr)
        beginInlineEdit();
}

void ValueChip::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (parameter != nullptr)
        nudge (wheel.deltaY * wheelStepPerDelta);
}

void ValueChip::focusGained (FocusChangeType)
{
    repaint();
}

void ValueChip::focusLost (FocusChangeType)
{
    repaint();
}

//==================================================================================================
bool ValueChip::keyPressed (const juce::KeyPress& key)
{
    // Returning false leaves the key to the parent components; a handled key returns true, even
    // when the value is already at its limit.
    if (parameter == nullptr)
        return false;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::returnKey)
    {
        beginInlineEdit();
        return true;
    }

    if (code == juce::KeyPress::spaceKey)
    {
        if (isSwitch())
        {
            toggleSwitch();
            repaint();
        }
        else
        {
            beginInlineEdit();
        }
        return true;
    }

    const auto up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const auto down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;
    if (! up && ! down)
        return false;

    // Choices step by index, since a small nudge can snap back: in a list of five, 0.25 + 0.01 is
    // still index 1.
    if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr)
        stepChoice (up ? 1 : -1);
    else
        nudge ((up ? 1.0f : -1.0f) * (key.getModifiers().isShiftDown() ? fineKeyStep : keyStep));

    repaint();
    return true;
}

//==================================================================================================
juce::Rectangle<int> ValueChip::inlineEditorBounds() const
{
    return { textInset, 2, getWidth() - 2 * textInset, getHeight() - 4 };
}

void ValueChip::beginInlineEdit()
{
    // The editor opens on the snapped plain value and hands the typed text to commitInlineEdit.
    // The callback captures this, which holds because the editor is a member of the chip.
    inlineEditor.openForValue (realValue(), inlineEditorBounds(),
                               [this] (const juce::String& typed) { commitInlineEdit (typed); });
}

void ValueChip::commitInlineEdit (const juce::String& typedText)
{
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    // The text is read in plain units and limited to the parameter's range. Text without a usable
    // number gives no value, and the parameter is left alone.
    if (const auto typed = parseTypedValue (typedText.trim(), range.start, range.end))
        writeNormalised (range.convertTo0to1 ((float) *typed));
}

void ValueChip::resized()
{
    inlineEditor.setBounds (inlineEditorBounds());
}

//==================================================================================================
void ValueChip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    paintControlFill (g, bounds.toFloat(), hovering || dropHovering, dragging, false, hasKeyboardFocus (false), isEnabled());

    if (dropHovering)
    {
        g.setColour (palette::accentTint);
        g.fillRoundedRectangle (bounds.toFloat(), 2.0f);
        g.setColour (palette::blue);
        g.drawRoundedRectangle (bounds.toFloat().reduced (0.5f), 2.0f, 1.5f);
    }

    if (! inlineEditor.isOpen())
    {
        auto area = bounds.reduced (textInset, 0);
        const auto valueText = getValueText();
        auto valueFont = fontForStyle (TextStyle::value);
        const auto captionWidth = textWidthInStyle (TextStyle::label, caption);
        const auto valueWidth = valueTextWidth (valueFont, valueText);

        // The caption is shown only when both texts fit whole. At the default width of 87 the area
        // is 79 px: a 30 px value with a 35 px caption needs 73 and fits, while a 40 px value
        // needs 83 and is drawn alone.
        if (caption.isNotEmpty() && valueWidth + captionGap + captionWidth <= area.getWidth())
        {
            const auto captionArea = area.removeFromLeft (juce::jmin (captionWidth + captionGap, area.getWidth()));
            g.setColour (palette::text);
            g.setFont (fontForStyle (TextStyle::label));
            g.drawText (applyStyleCase (caption, TextStyle::label), captionArea, juce::Justification::centredLeft, true);
        }
        else
        {
            // Alone, a value too wide for the chip shrinks, down to 8 px, before it is cut.
            auto height = valueFont.getHeight();
            while (valueTextWidth (valueFont, valueText) > area.getWidth() && height > minimumShrunkHeight)
            {
                height = juce::jlimit (0.1f, 10000.0f, height - shrinkStep);
                valueFont.setHeight (height);
            }
        }

        g.setColour (isEnabled() ? palette::textBright : palette::textDisabled);
        g.setFont (valueFont);
        g.drawText (valueText, area, juce::Justification::centredLeft, true);
    }

    // One equal part of the bar per route, in slot order.
    const auto bar = sourceBarArea();
    const auto parts = (float) sourceBarColours.size();

    for (int i = 0; i < sourceBarColours.size(); ++i)
    {
        // Both edges are computed from the full width, so neighbours share an edge and rounding
        // leaves no gap: at width 87, three routes end at 29.67, 57.33 and 85. With no routes the
        // loop does not run, so there is no division by zero.
        const auto left = bar.getX() + bar.getWidth() * (float) i / parts;
        const auto right = bar.getX() + bar.getWidth() * (float) (i + 1) / parts;
        g.setColour (sourceBarColours.getReference (i));
        g.fillRect (juce::Rectangle<float> (left, bar.getY(), right - left, bar.getHeight()));
    }
}

//==================================================================================================
juce::Rectangle<float> ValueChip::sourceBarArea() const
{
    return { 2.0f, (float) getHeight() - sourceBarHeight, (float) getWidth() - 4.0f, sourceBarHeight };
}

juce::Array<juce::Colour> ValueChip::currentSourceBarColours() const
{
    juce::Array<juce::Colour> colours;

    if (onSourceDropped)
    {
        if (droppedSource.isNotEmpty())
            colours.add (matrix::sourceColourForId (droppedSource));

        return colours;
    }

    const auto destination = matrix::destinationForParameterId (parameterId);
    if (tree == nullptr || destination <= dsp::destOff)
        return colours;

    for (int slot = 1; slot <= dsp::numModSlots; ++slot)
    {
        const auto source = matrix::choiceIndexOf (*tree, params::slotParameterId (slot, params::SlotPart::source));
        const auto slotDestination = matrix::choiceIndexOf (*tree, params::slotParameterId (slot, params::SlotPart::destination));

        // Slots with no source are skipped even when they name this destination. One source routed
        // here by two slots adds its colour twice, since the parts stand for slots and not for
        // sources.
        if (source > dsp::sourceOff && slotDestination == destination)
            colours.add (matrix::sourceColourForIndex (source));
    }

    return colours;
}

void ValueChip::refreshSourceBar()
{
    auto colours = currentSourceBarColours();
    if (colours == sourceBarColours)
        return;

    sourceBarColours = std::move (colours);
    repaint (sourceBarArea().getSmallestIntegerContainer());
}

//==================================================================================================
bool ValueChip::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().isNotEmpty();
}

void ValueChip::itemDragEnter (const SourceDetails&)
{
    dropHovering = true;
    repaint();
}

void ValueChip::itemDragExit (const SourceDetails&)
{
    dropHovering = false;
    repaint();
}

void ValueChip::itemDropped (const SourceDetails& details)
{
    // A drop may come without an itemDragExit, so the hover state is cleared here too.
    dropHovering = false;
    bool success = false;
    juce::String source;

    if (! details.description.isVoid())
    {
        source = details.description.toString();

        if (onSourceDropped)
        {
            onSourceDropped (source);
            success = true;
        }
        else if (tree != nullptr)
        {
            // Only into this chip's own tree; a parameter that is no destination refuses.
            success = matrix::assignSource (*tree, matrix::sourceIndexForId (source),
                                            matrix::destinationForParameterId (parameterId));
        }
    }

    // The assignment shows through the slots; only a drop handler's choice is kept here.
    droppedSource = success && onSourceDropped ? source : juce::String();
    // Has to follow the update of droppedSource, which currentSourceBarColours reads when there is
    // a drop handler. For a slot assignment it updates the bar without waiting for the relay.
    refreshSourceBar();
    repaint();
}
} // namespace zelvane::ui::widgets
