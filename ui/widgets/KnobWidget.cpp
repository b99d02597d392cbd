/*
 * Extends the juce rotary slider with a draggable modulation ring, a typed-value field, a context
 * menu, drops of modulation sources and two highlights, the MIDI learn pulse and a timed flash.
 * Arrow keys, resets, pasted and typed values go through setValueAsGesture, while plain drags are
 * left to the slider. A ring drag bypasses the slider's value and talks to the owner's amount
 * handlers, bracketed by begin and end. Events mostly set flags and ask for a repaint; paint
 * gathers the flags into a KnobAppearance for paintKnob. One timer serves both highlights, and
 * updatePulseTimer decides how it runs.
 */
#include "ui/widgets/KnobWidget.h"

#include "dsp/ModulationTypes.h"
#include "ui/Palette.h"
#include "ui/widgets/ControlMenu.h"
#include "ui/widgets/ModulationTables.h"
#include "ui/widgets/ValueText.h"

#include <cmath>
#include <cstdio>

namespace zelvane::ui::widgets
{
namespace
{
// Rotary sweep: radians clockwise from twelve o'clock, 270 degrees through the top.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.75f;

// Measured to both sides of the ring's radius: on the small knob, with a 50 px ring, presses 20 to
// 30 px from the centre count as on it.
constexpr float ringHitTolerancePx = 5.0f;
constexpr double ringRatePerPx = 0.01;       // 100 px up raise the amount by 1
constexpr double ringFineRatePerPx = 0.0025; // with Shift: 400 px for 1
constexpr juce::uint32 flashDurationMs = 1000;
constexpr int pulseIntervalMs = 33;
// With a tick of 33 ms, 30 steps make one pulse last about a second.
constexpr float pulseStepPerTick = 1.0f / 30.0f;
// Values that went through float or a normalised range may miss the reference by a rounding error,
// so the comparison allows this much.
constexpr double referenceTolerance = 0.000001;

// Context-menu item ids.
constexpr int itemMidiLearn = 2;
constexpr int itemReset = 3;
constexpr int itemCopy = 4;
constexpr int itemPaste = 5;
constexpr int itemEnterValue = 6;
constexpr int itemReveal = 7;
constexpr int itemRemoveModulation = 8;
// Source ids start above the fixed ids, so the two ranges cannot meet. A new fixed command needs
// an id of 100 or less.
constexpr int itemAssignBase = 100; // source i + 1 is item 101 + i

/** Sources 1..7 can be dropped; 0 is "off". */
bool isDroppableSource (int source)
{
    return source > dsp::sourceOff && source < dsp::numModSources;
}

juce::String twoDecimals (double value)
{
    return juce::String (value, 2);
}

/** General notation, at most six significant digits: 0.5, 20000, 1.23457e+06. */
juce::String generalNotation (double value)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%g", value);
    return juce::String (buffer);
}
} // namespace

//==================================================================================================
KnobWidget::Geometry KnobWidget::geometryFor (int kind) noexcept
{
    // Values are in the order box, face, inner, ring. A kind without a case of its own gets the
    // default size, here and in componentSizeFor, so the two switches must be kept in step.
    switch (kind)
    {
        case small: return { 52.0f, 40.0f, 30.0f, 50.0f };
        case large: return { 64.0f, 52.0f, 42.0f, 62.0f };
        case hero:  return { 88.0f, 76.0f, 62.0f, 88.0f };
        default:    return { 56.0f, 44.0f, 34.0f, 54.0f };
    }
}

juce::Point<int> KnobWidget::componentSizeFor (int kind) noexcept
{
    // Each height is the kind's box plus two text rows of 22 px: 52 + 44 = 96 for small, 88 + 44 =
    // 132 for hero. A changed box in geometryFor needs the same change here, or the value row is
    // squeezed or left with a gap.
    switch (kind)
    {
        case small: return { 52, 96 };
        case large: return { 64, 108 };
        case hero:  return { 96, 132 };
        default:    return { 56, 100 };
    }
}

KnobWidget::KnobWidget (int kind, bool isBipolar, bool routed)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      sizeKind (kind),
      bipolar (isBipolar),
      hasRouting (routed),
      valueFormatter (twoDecimals)
{
    setRotaryParameters (startAngle, endAngle, true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    const auto size = componentSizeFor (kind);
    // Runs resized() already during construction, which is harmless for the value field because
    // none is open yet.
    setSize (size.x, size.y);
}

KnobWidget::~KnobWidget()
{
    // Stopped first, so no tick reaches the knob while it is being taken apart.
    pulseTimer.stopTimer();

    // A ring drag cut short by destruction still closes its gesture, so the host never sees a
    // begin without an end.
    if (ringDragging)
        finishRingDrag();

    // Cancels rather than commits, so a half-typed value does not change the parameter when the
    // knob goes away.
    inlineEditor.close (false);
}

//==================================================================================================
void KnobWidget::setLabel (const juce::String& newLabel)
{
    label = newLabel;
    // The title is what accessibility clients read out; the caption is drawn from the label.
    setTitle (newLabel);
    repaint();
}

void KnobWidget::setTooltipText (const juce::String& text)
{
    setTooltip (text);
    setHelpText (text);
}

void KnobWidget::setValueFormatter (std::function<juce::String (double)> formatter)
{
    // An empty function is replaced by the two-decimal text, because valueTextFor calls the
    // formatter without checking it and calling an empty std::function throws.
    valueFormatter = formatter ? std::move (formatter) : std::function<juce::String (double)> (twoDecimals);
    repaint();
}

void KnobWidget::setExtraMenuItems (std::function<void (juce::PopupMenu&)> addItems)
{
    extraMenuItems = std::move (addItems);
}

void KnobWidget::setModulationSources (const juce::StringArray& names, std::function<void (int)> assign)
{
    // The position in the list fixes the number passed to assign: the first name reports 1, since
    // 0 stands for "off". The names must therefore be in source order, without an entry for "off".
    sourceNames = names;
    onAssignSource = std::move (assign);
}

void KnobWidget::setDropAssignHandler (std::function<bool (int)> handler)
{
    // The handler's return value tells itemDropped whether the assignment was made; on false the
    // knob does not take on a routing.
    onDropAssign = std::move (handler);
}

void KnobWidget::setModulationDescription (std::function<juce::String()> describe, std::function<void()> remove)
{
    // The description heads the context menu, and an empty one hides both the header and the
    // remove item. Neither appears unless modulation sources were set too.
    onDescribeModulation = std::move (describe);
    onRemoveModulation = std::move (remove);
}

void KnobWidget::setModulationAmountHandlers (std::function<float()> get,
                                              std::function<void()> begin,
                                              std::function<void (float)> set,
                                              std::function<void()> end)
{
    // The ring can be dragged only with both get and set present. The begin and end handlers are
    // optional, but belong together: one call of each surrounds a drag.
    getModAmount = std::move (get);
    beginModAmount = std::move (begin);
    setModAmount = std::move (set);
    endModAmount = std::move (end);
}

void KnobWidget::setMidiLearnHandler (std::function<void()> handler)
{
    onMidiLearn = std::move (handler);
}

void KnobWidget::setRevealHandler (std::function<void()> handler)
{
    onRevealInMatrix = std::move (handler);
}

void KnobWidget::setModulatable()
{
    modulatable = true;
    repaint();
}

void KnobWidget::setLearnArmed (bool armed)
{
    learnArmed = armed;

    if (! armed)
        pulsePhase = 0.0f;

    // Disarming does not simply stop the timer, since a flash may still be running and needs its
    // own wake-up.
    updatePulseTimer();
    repaint();
}

void KnobWidget::flashHighlight()
{
    flashing = true;
    // Calling this again during a flash moves the deadline, so the flash lasts its full time from
    // the latest call.
    flashUntilMs = juce::Time::getMillisecondCounter() + flashDurationMs;
    updatePulseTimer();
    repaint();
}

void KnobWidget::updatePulseTimer()
{
    // Learning takes precedence because its steady ticks repaint the knob anyway, and such a
    // repaint also ends a flash that has run out.
    if (learnArmed)
    {
        pulseTimer.startTimer (pulseIntervalMs);
    }
    else if (flashing)
    {
        // Nothing else repaints an idle knob, so the timer comes back once the flash is over.
        const auto now = juce::Time::getMillisecondCounter();
        // The extra millisecond puts the tick past the deadline, as the checks ask for a time
        // strictly later: with 400 ms left the timer waits 401. A deadline already passed gives
        // the shortest wait, 1 ms.
        pulseTimer.startTimer (flashUntilMs >= now ? (int) (flashUntilMs - now) + 1 : 1);
    }
    else
    {
        pulseTimer.stopTimer();
    }
}

void KnobWidget::setModulationPosition (double position)
{
    const auto clamped = juce::jlimit (0.0, 1.0, position);
    // Compared after clamping, so a position that stays beyond an end, say 1.2 and then 1.5,
    // causes no further repaint.
    if (juce::exactlyEqual (clamped, modulationPosition))
        return;

    modulationPosition = clamped;

    // The dot is drawn only with a routing.
    if (hasRouting)
        repaint (ringArea());
}

void KnobWidget::setHasRouting (bool routed)
{
    if (routed == hasRouting)
        return;

    hasRouting = routed;
    repaint (ringArea());
}

void KnobWidget::refreshModulationAmount()
{
    // The amount belongs to the owner and is fetched on demand, so the knob does not notice a
    // change by itself. It is compared with what paint last drew; an empty optional differs from
    // an amount of 0, so gaining or losing the amount arc repaints too.
    const auto amount = routedAmount();
    if (amount == shownAmount)
        return;

    shownAmount = amount;
    repaint (ringArea());
}

std::optional<float> KnobWidget::routedAmount() const
{
    if (hasRouting && getModAmount)
        return getModAmount();

    return std::nullopt;
}

juce::Rectangle<int> KnobWidget::ringArea() const
{
    // The ring's radius, plus the 2 px radius of the dot and half the widest amount stroke.
    constexpr float reachBeyondRingPx = 3.5f;
    // For the small knob at its own size the reach is 25 + 3.5 = 28.5 px around (26, 26). Rounded
    // outwards and cut to the component, that is 52 x 55 px, which leaves most of the text rows
    // out of the repaint.
    const auto l = layoutKnob (geometryFor (sizeKind), getWidth(), getHeight());
    const auto reach = l.ring * 0.5f + reachBeyondRingPx;

    return juce::Rectangle<float> (2.0f * reach, 2.0f * reach).withCentre (l.centre)
               .getSmallestIntegerContainer()
               .getIntersection (getLocalBounds());
}

//==================================================================================================
bool KnobWidget::isAtReference() const
{
    return isReferenceValue (getValue());
}

bool KnobWidget::isReferenceValue (double value) const
{
    // A bipolar knob refers to its centre, 0, whatever its default is; other knobs refer to the
    // default. resetToDefault goes to the default in both cases.
    const auto reference = bipolar ? 0.0 : getDoubleClickReturnValue();
    return std::abs (value - reference) < referenceTolerance;
}

juce::String KnobWidget::getValueText() const
{
    return valueTextFor (getValue());
}

juce::String KnobWidget::valueTextFor (double value) const
{
    // A bipolar knob at zero shows a dash instead of a number. enterEditMode passes this same text
    // on, and the field then opens on "0", which the knob shows as the same dash.
    if (bipolar && isReferenceValue (value))
        return juce::String::charToString ((juce::juce_wchar) 0x2014);

    return valueFormatter (value);
}

void KnobWidget::setValueAsGesture (double newValue)
{
    // Works out where the value would land before anything is sent. An up key at the maximum snaps
    // back to the current value and returns here, so no empty gesture reaches the listeners; NaN
    // and infinity are turned away as well.
    const auto target = getNormalisableRange().snapToLegalValue (snapValue (newValue, juce::Slider::notDragging));
    if (! std::isfinite (newValue) || juce::exactlyEqual (target, getValue()))
        return;

    // Sends the drag start now and the drag end when it goes out of scope. The synchronous
    // notification below makes the value change arrive between the two.
    const juce::Slider::ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

void KnobWidget::resetToDefault()
{
    setValueAsGesture (getDoubleClickReturnValue());
}

bool KnobWidget::isOnRing (juce::Point<float> position) const
{
    const auto l = layoutKnob (geometryFor (sizeKind), getWidth(), getHeight());
    return std::abs (position.getDistanceFrom (l.centre) - l.ring * 0.5f) <= ringHitTolerancePx;
}

void KnobWidget::updateVelocityModeFor (const juce::MouseEvent& e)
{
    // Velocity dragging itself stays off; no modifier swaps drag modes.
    setVelocityModeParameters (e.mods.isShiftDown() ? 0.1 : 1.0, 1, 0.0, false, juce::ModifierKeys::noModifiers);
}

void KnobWidget::finishRingDrag()
{
    // Cleared before the handler runs, so code called from there already finds the drag over.
    // mouseUp and the destructor both end a ring drag through here.
    ringDragging = false;

    if (endModAmount)
        endModAmount();
}

//==================================================================================================
void KnobWidget::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    repaint();
    juce::Slider::mouseEnter (e);
}

void KnobWidget::mouseExit (const juce::MouseEvent& e)
{
    hovered = false;
    repaint();
    juce::Slider::mouseExit (e);
}

void KnobWidget::mouseDown (const juce::MouseEvent& e)
{
    // The order of the tests decides what a press means: menu, reset, a press beside an open
    // field, ring, and finally the slider's own drag. The menu and reset branches leave the
    // pressed flag alone, so the knob does not light up for them.
    if (e.mods.isPopupMenu())
    {
        showContextMenu();
        return;
    }

    if (e.mods.isAltDown())
    {
        resetToDefault();
        return;
    }

    if (inlineEditor.isOpen())
    {
        juce::Slider::mouseDown (e);
        return;
    }

    // The slider is not told about a press on the ring, so its value stays put while the amount is
    // dragged. The flag set here makes mouseDrag and mouseUp keep to the same path until release,
    // even when the pointer leaves the ring.
    if (hasRouting && getModAmount && setModAmount && isOnRing (e.position))
    {
        pressed = true;
        ringDragging = true;
        ringDragStartAmount = juce::jlimit (-1.0f, 1.0f, getModAmount());
        ringDragStartY = juce::roundToInt (e.position.y);

        // Comes before the first new amount is set; finishRingDrag makes the matching end call.
        if (beginModAmount)
            beginModAmount();

        repaint();
        return;
    }

    pressed = true;
    repaint();
    updateVelocityModeFor (e);
    juce::Slider::mouseDown (e);
}

void KnobWidget::mouseDrag (const juce::MouseEvent& e)
{
    if (ringDragging)
    {
        const auto rate = e.mods.isShiftDown() ? ringFineRatePerPx : ringRatePerPx;
        // Computed from the press each time rather than step by step, so rounding does not add up.
        // From 0.2, 30 px up gives 0.5, or 0.275 with Shift; 100 px up would give 1.2 and is held
        // at 1, and the pointer must come back 20 px before the amount falls again.
        const auto amount = juce::jlimit (-1.0, 1.0, (double) ringDragStartAmount
                                                         + (double) (ringDragStartY - e.getPosition().y) * rate);
        if (setModAmount)
            setModAmount ((float) amount);

        repaint();
        return;
    }

    if (isEnabled())
    {
        updateVelocityModeFor (e);
        juce::Slider::mouseDrag (e);
    }
}

void KnobWidget::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;

    if (ringDragging)
    {
        // The slider saw no press for a ring drag, so it is not given the release either.
        finishRingDrag();
        repaint();
        return;
    }

    repaint();
    juce::Slider::mouseUp (e);
}

void KnobWidget::mouseDoubleClick (const juce::MouseEvent&)
{
    // The base class is not called, as its own answer to a double click is to return to the
    // default value. Here that is left to Alt-click and the menu.
    enterEditMode();
}

//==================================================================================================
bool KnobWidget::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    // Tested before the modifiers, so Return and Space open the field with or without them.
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
    {
        enterEditMode();
        return true;
    }

    const auto mods = key.getModifiers();
    // Returning false hands the key on to the parent components, which keeps shortcuts built on
    // the arrow keys working while a knob has the focus.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    auto step = getInterval();
    // A continuous range has no interval, so a key press moves by a hundredth of the range: 0.01
    // on 0..1.
    if (juce::exactlyEqual (step, 0.0))
        step = (getMaximum() - getMinimum()) / 100.0;

    double change = 0.0;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        change = step;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        change = -step;

    if (juce::exactlyEqual (change, 0.0))
        return false;

    // At either end of the range nothing changes, yet the key still counts as used and does not
    // travel on to the parents.
    setValueAsGesture (getValue() + change);
    return true;
}

void KnobWidget::focusGained (FocusChangeType)
{
    // While the value field is open the keys are the field's. A window that gets the keyboard
    // back hands it to the component that had it before: the knob, when a click on the menu that
    // opened the field took the keyboard away from the window.
    if (auto* field = inlineEditor.get())
        field->grabKeyboardFocus();

    repaint();
}

void KnobWidget::focusLost (FocusChangeType)
{
    repaint();
}

void KnobWidget::resized()
{
    juce::Slider::resized();
    inlineEditor.setBounds (inlineEditorBounds());
}

juce::Rectangle<int> KnobWidget::inlineEditorBounds() const
{
    const auto h = getHeight();
    const auto knobSide = juce::jmin (h, (int) geometryFor (sizeKind).box);
    const auto caption = juce::jmin (knobTextRowHeight, h - knobSide);
    const auto valueRowTop = knobSide + caption;

    // The value row, where there is one of a full text row. A knob lower than its square and two
    // text rows (the envelope rows' 80 px) has a value row of a few pixels, in which a field would
    // hide its digits: there the field is a text row high, or at least as high as its text needs,
    // and rises from the knob's bottom edge over the caption. Never outside the knob.
    const auto height = juce::jmin (h, juce::jmax (InlineValueEditor::minimumHeight(),
                                                   juce::jmin (knobTextRowHeight, h - knobSide)));
    // With a 56 px box and a field of 22 px, a height of 100 px puts the top at 78, right on the
    // value row. At 80 px the second limit wins, and the field covers 58 to 80.
    return { 2, juce::jmin (valueRowTop, h - height), getWidth() - 4, height };
}

//==================================================================================================
void KnobWidget::enterEditMode()
{
    // Opening again would close the current field without committing and lose what was typed.
    if (inlineEditor.isOpen())
        return;

    // The field opens on the text the knob shows, so it holds no more digits than the display
    // and the musician edits what they read.
    const auto text = InlineValueEditor::textForShownValue (getValue(), getMinimum(), getMaximum(),
                                                            [this] (double value) { return valueTextFor (value); });

    // Text that cannot be read as a value leaves the knob as it was. Text committed untouched does
    // not get this far: the editor drops it, so opening and leaving the field does not nudge the
    // value by the rounding of its display.
    inlineEditor.openForValueText (text, inlineEditorBounds(), [this] (const juce::String& typed)
    {
        if (const auto value = parseTypedValue (typed, getMinimum(), getMaximum()))
            setValueAsGesture (*value);
    });
}

void KnobWidget::commitEdit (bool apply)
{
    inlineEditor.close (apply);
}

//==================================================================================================
juce::PopupMenu KnobWidget::createContextMenu()
{
    juce::PopupMenu menu;

    const auto offersSources = ! sourceNames.isEmpty() && onAssignSource != nullptr;
    const auto description = onDescribeModulation ? onDescribeModulation() : juce::String();
    // The header and the remove item depend on the source list as well, so a knob without sources
    // shows neither even when a description exists.
    const auto describes = offersSources && description.isNotEmpty();

    if (describes)
        menu.addSectionHeader (description);

    if (offersSources)
    {
        juce::PopupMenu sources;
        for (int i = 0; i < sourceNames.size(); ++i)
            sources.addItem (itemAssignBase + 1 + i, sourceNames[i], true, false);

        menu.addSubMenu (juce::String::fromUTF8 ("Modulate from \xe2\x96\xb8"), sources);
    }

    if (describes)
    {
        if (onRemoveModulation)
            menu.addItem (itemRemoveModulation, "Remove modulation");

        menu.addSeparator();
    }

    if (onMidiLearn)
        menu.addItem (itemMidiLearn, learnArmed ? "Cancel MIDI learn" : "MIDI learn");

    menu.addItem (itemReset, "Reset to default");
    menu.addItem (itemCopy, "Copy value");
    menu.addItem (itemPaste, "Paste value");
    menu.addItem (itemEnterValue, "Enter value...");

    if (onRevealInMatrix)
    {
        menu.addSeparator();
        menu.addItem (itemReveal, "Reveal in matrix");
    }

    if (extraMenuItems)
    {
        menu.addSeparator();
        // The result handler acts on ids alone, so items added here must keep clear of 2..8 and of
        // the source ids, or choosing them would run one of the knob's own commands.
        extraMenuItems (menu);
    }

    return menu;
}

void KnobWidget::showContextMenu()
{
    showMenuAt (*this, createContextMenu(), &KnobWidget::handleMenuResult);
}

std::function<void (int)> KnobWidget::menuResultCallback()
{
    return guardedMenuResult (*this, &KnobWidget::handleMenuResult);
}

void KnobWidget::handleMenuResult (int itemId)
{
    // Checked against the current number of names: with seven of them, ids 101 to 107 give sources
    // 1 to 7.
    if (itemId > itemAssignBase && itemId <= itemAssignBase + sourceNames.size())
    {
        if (onAssignSource)
            onAssignSource (itemId - itemAssignBase);

        // Set at once, so the ring shows without waiting for the owner to call setHasRouting.
        hasRouting = true;
        repaint();
        return;
    }

    switch (itemId)
    {
        case itemMidiLearn:
            if (onMidiLearn)
                onMidiLearn();
            break;

        case itemReset:
            resetToDefault();
            break;

        case itemCopy:
            // Copies the bare number, not the shown text, so a bipolar knob at zero copies "0" and
            // not its dash.
            juce::SystemClipboard::copyTextToClipboard (generalNotation (getValue()));
            break;

        case itemPaste:
            if (const auto pasted = parseTypedValue (juce::SystemClipboard::getTextFromClipboard(),
                                                     getMinimum(), getMaximum()))
                setValueAsGesture (*pasted);
            break;

        case itemEnterValue:
            enterEditMode();
            break;

        case itemReveal:
            if (onRevealInMatrix)
                onRevealInMatrix();
            break;

        case itemRemoveModulation:
            if (onRemoveModulation)
            {
                onRemoveModulation();
                hasRouting = false;
                repaint();
            }
            break;

        default:
            break;
    }
}

//==================================================================================================
int KnobWidget::sourceFromDragDescription (const juce::var& description)
{
    // A drag carries a source either as its number or as its text id. Other kinds of description
    // give 0, "off", which isDroppableSource refuses.
    if (description.isInt() || description.isInt64())
        return (int) description;

    if (description.isString())
        return matrix::sourceIndexForId (description.toString());

    return 0;
}

bool KnobWidget::isInterestedInDragSource (const SourceDetails& details)
{
    const auto source = sourceFromDragDescription (details.description);
    return modulatable && isDroppableSource (source);
}

void KnobWidget::itemDragEnter (const SourceDetails&)
{
    dropHovering = true;
    repaint();
}

void KnobWidget::itemDragExit (const SourceDetails&)
{
    dropHovering = false;
    repaint();
}

void KnobWidget::itemDropped (const SourceDetails& details)
{
    // A drop is not followed by itemDragExit, so the drop highlight has to be cleared here.
    dropHovering = false;
    const auto source = sourceFromDragDescription (details.description);

    // The source is tested before the handler is called, and the routing is shown only when the
    // handler accepts it. A refused drop leaves an existing routing as it was.
    if (onDropAssign && isDroppableSource (source) && onDropAssign (source))
        hasRouting = true;

    repaint();
}

//==================================================================================================
void KnobWidget::PulseTimer::timerCallback()
{
    if (knob.learnArmed)
    {
        knob.pulsePhase += pulseStepPerTick;
        // Subtracting 1 instead of restarting at 0 keeps the overshoot, so the pulse runs on
        // without a jump.
        if (knob.pulsePhase > 1.0f)
            knob.pulsePhase -= 1.0f;

        knob.repaint();
        return;
    }

    // Waiting for the end of a flash: the next paint ends it.
    if (knob.flashing && juce::Time::getMillisecondCounter() > knob.flashUntilMs)
    {
        stopTimer();
        knob.repaint();
        return;
    }

    // Reached when the tick came before the deadline, for instance after a rounded wait, or when
    // another repaint has already ended the flash. The timer is then set for the time left, or
    // stopped.
    knob.updatePulseTimer();
}

//==================================================================================================
void KnobWidget::paint (juce::Graphics& g)
{
    // The flash ends at the first repaint after its deadline, which the pulse timer asks for.
    if (flashing && juce::Time::getMillisecondCounter() > flashUntilMs)
        flashing = false;

    KnobAppearance look;
    look.geometry = geometryFor (sizeKind);
    look.bipolar = bipolar;
    look.hasRouting = hasRouting;
    look.hovered = hovered;
    look.pressed = pressed;
    look.ringDragging = ringDragging;
    look.learnArmed = learnArmed;
    look.dropHovering = dropHovering;
    look.flashing = flashing;
    look.enabled = isEnabled();
    // Asks about the knob alone, not its children, so the focus frame goes out while the value
    // field has the keyboard.
    look.focused = hasKeyboardFocus (false);
    look.pulsePhase = pulsePhase;
    look.modulationPosition = modulationPosition;
    look.modulationAmount = routedAmount();
    // Remembers what this paint draws, which lets refreshModulationAmount skip a repaint for an
    // unchanged amount.
    shownAmount = look.modulationAmount;
    // Goes through the slider's own mapping, so a skewed range places the pointer where dragging
    // expects it.
    look.valueProportion = (float) valueToProportionOfLength (getValue());
    look.caption = label;
    look.valueText = getValueText();
    look.valueAtReference = isAtReference();

    paintKnob (g, getWidth(), getHeight(), look);
}
} // namespace zelvane::ui::widgets
