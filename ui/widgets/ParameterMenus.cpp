/*
 * Builds popup submenus that show a parameter's present value and change it, either directly or
 * through a typed-value dialog. The menu functions look the parameter up, write its current text
 * into the submenu title and attach actions that run later, when an item is picked. Menu picks and
 * typed values all end in one helper that wraps the write in a host gesture. Because menus and
 * dialogs can outlast the control that opened them, each action carries a guard reference and
 * checks it before touching the parameter.
 */
#include "ui/widgets/ParameterMenus.h"

#include "ui/TextFieldDialog.h"

#include <cmath>

namespace zelvane::ui::hidden
{
namespace
{
const juce::String submenuSeparator = juce::String::fromUTF8 ("  \xc2\xb7  ");   // two spaces, middle dot, two spaces
const juce::String typeValueItem = juce::String::fromUTF8 ("Type value\xe2\x80\xa6");
const juce::String valueFieldName = "value";

constexpr int okResult = 1;
constexpr int cancelResult = 0;

/** One host gesture around one write, so automation records it and the edited flag follows;
    nothing at all when the value would stay (the ticked choice picked again, say). */
void writeInGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // A NaN would pass through the clamp below, so it is stopped here.
    if (! std::isfinite (normalisedValue))
        return;

    const auto target = juce::jlimit (0.0f, 1.0f, normalisedValue);

    // Tested before the gesture opens, so picking the present value sends the host no empty
    // gesture.
    if (juce::exactlyEqual (target, parameter.getValue()))
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (target);
    parameter.endChangeGesture();
}

/** Remembers whether a guard was given and whether it is still there. */
struct GuardRef
{
    // A null safe pointer alone is ambiguous: there was no guard, or the guard was deleted. The
    // flag taken here tells them apart, so without a guard isGone() stays false and the actions
    // still run.
    explicit GuardRef (juce::Component* guardComponent)
        : component (guardComponent), guarded (guardComponent != nullptr) {}

    bool isGone() const { return guarded && component == nullptr; }

    juce::Component::SafePointer<juce::Component> component;
    bool guarded;
};

/** The value-entry dialog. It lives on the desktop until its modal callback deletes it; when its
    guard goes first it ends itself unchanged. */
class FloatValuePrompt final : public TextFieldDialog,
                               private juce::ComponentListener
{
public:
    // The formatter is used only to prefill the field and is not kept. The parameter is held by
    // reference, so it must outlive the dialog or be protected by the guard.
    FloatValuePrompt (juce::RangedAudioParameter& parameterToEdit, const juce::String& title,
                      const widgets::ValueFormatter& formatter, juce::Component* guardComponent)
        : TextFieldDialog (title, "Enter value", guardComponent),
          parameter (parameterToEdit), guard (guardComponent)
    {
        addField (valueFieldName, currentValueText (&parameter, formatter), {});
        addButton ("OK", okResult, juce::KeyPress (juce::KeyPress::returnKey));
        addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

        if (auto* g = guard.component.getComponent())
            g->addComponentListener (this);
    }

    ~FloatValuePrompt() override
    {
        // The safe pointer is null when the guard was deleted first; componentBeingDeleted() has
        // already unregistered in that case.
        if (auto* g = guard.component.getComponent())
            g->removeComponentListener (this);
    }

    /** Writes the typed value, if it reads as one and the guard is still there. */
    void commit()
    {
        // Both tests are needed: the flag is set while the guard is still being destroyed, when
        // the safe pointer may not be null yet.
        if (guard.isGone() || guardDeleted)
            return;

        const auto& range = parameter.getNormalisableRange();

        // The text is read in the parameter's own units and normalised here. On a linear range of
        // 0 to 10, a typed 2.5 is written as 0.25.
        if (auto typed = widgets::parseTypedValue (getFieldText(), range.start, range.end))
            writeInGesture (parameter, range.convertTo0to1 (static_cast<float> (*typed)));
    }

    /** Gives the keys back to the control the dialog was opened from, when it is still there. */
    void returnKeyboardFocus()
    {
        if (auto* g = guard.component.getComponent(); g != nullptr && ! guardDeleted && g->isShowing())
            g->grabKeyboardFocus();
    }

private:
    void componentBeingDeleted (juce::Component& component) override
    {
        component.removeComponentListener (this);
        guardDeleted = true;

        // Passing false also counts a dialog that has another modal component on top of it. Ending
        // with cancelResult keeps the modal callback from calling commit(), and that callback then
        // deletes the dialog.
        if (isCurrentlyModal (false))
            exitModalState (cancelResult);
    }

    juce::RangedAudioParameter& parameter;
    GuardRef guard;
    bool guardDeleted = false;
};
} // namespace

juce::String currentValueText (juce::RangedAudioParameter* parameter, const widgets::ValueFormatter& formatter)
{
    if (parameter == nullptr)
        return {};

    // getValue() is normalised, so it is converted to real units before formatting.
    const double value = parameter->convertFrom0to1 (parameter->getValue());
    return formatter ? formatter (value) : juce::String (value, 2);
}

void promptForFloatValue (juce::RangedAudioParameter* parameter, const juce::String& title,
                          widgets::ValueFormatter formatter, juce::Component* guard)
{
    if (parameter == nullptr)
        return;

    auto* dialog = new FloatValuePrompt (*parameter, title, formatter, guard);
    juce::Component::SafePointer<FloatValuePrompt> safeDialog (dialog);

    dialog->show (juce::ModalCallbackFunction::create ([safeDialog] (int result)
    {
        // The callback owns the deletion. The safe pointer makes it do nothing if the dialog has
        // already been destroyed some other way.
        if (auto* prompt = safeDialog.getComponent())
        {
            if (result == okResult)
                prompt->commit();

            prompt->returnKeyboardFocus();
            delete prompt;
        }
    }));
}

void addFloatSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& tree,
                      const juce::String& parameterId, const juce::String& label,
                      widgets::ValueFormatter formatter, juce::Component* guard)
{
    auto* parameter = tree.getParameter (parameterId);

    if (parameter == nullptr)
        return;

    // Captured by value in both actions, so each has its own safe pointer to test when it is
    // finally picked.
    const GuardRef guardRef (guard);

    juce::PopupMenu submenu;
    submenu.addItem (typeValueItem, [parameter, label, formatter, guardRef]
    {
        if (! guardRef.isGone())
            promptForFloatValue (parameter, label, formatter, guardRef.component.getComponent());
    });
    submenu.addItem ("Reset to default", [parameter, guardRef]
    {
        // getDefaultValue() is already normalised and needs no range conversion.
        if (! guardRef.isGone())
            writeInGesture (*parameter, parameter->getDefaultValue());
    });

    menu.addSubMenu (label + submenuSeparator + currentValueText (parameter, formatter), submenu);
}

void addChoiceSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& tree,
                       const juce::String& parameterId, const juce::String& label, juce::Component* guard)
{
    // The cast yields null both for an unknown id and for a parameter of another type, so one test
    // covers both.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId));

    if (choice == nullptr)
        return;

    const GuardRef guardRef (guard);
    const int numChoices = choice->choices.size();
    const int current = choice->getIndex();

    juce::PopupMenu submenu;

    for (int index = 0; index < numChoices; ++index)
    {
        submenu.addItem (choice->choices[index], true, index == current, [choice, index, numChoices, guardRef]
        {
            // With a single choice the division below would be by zero, and there is nothing to
            // switch to anyway.
            if (numChoices < 2 || guardRef.isGone())
                return;

            // Choices are spread evenly over 0..1: with five choices, index 3 is written as 3 / 4
            // = 0.75.
            writeInGesture (*choice, static_cast<float> (index) / static_cast<float> (numChoices - 1));
        });
    }

    const auto currentName = juce::isPositiveAndBelow (current, numChoices) ? choice->choices[current] : juce::String();
    menu.addSubMenu (label + submenuSeparator + currentName, submenu);
}

} // namespace zelvane::ui::hidden
