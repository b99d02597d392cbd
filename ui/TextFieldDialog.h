#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::ui
{
/** A modal alert window that asks for one line of text, its keyboard focus in that text field.

    A window manager activates a new window a moment after it appears, and the framework then
    gives the window's keys to its first focusable component, a button of the alert window: what
    the user types would go nowhere, and Return would press that button. So whenever this window
    becomes the active one, the field takes the keys, its text all selected, so that typing
    replaces it.

    The owner adds the field and the buttons (after its look, which the field's font comes
    from), shows it with show() and deletes it in (or after) the modal callback. Message thread. */
class TextFieldDialog : public juce::AlertWindow
{
public:
    TextFieldDialog (const juce::String& title, const juce::String& message);

    /** Adds the text field, named name, holding initialText under the label fieldLabel (none
        when empty). Called once. */
    void addField (const juce::String& name, const juce::String& initialText, const juce::String& fieldLabel);

    /** The field's text. */
    juce::String getFieldText() const;

    /** Enters the modal state, the callback called with the button's result when it ends (the
        dialog is not deleted by the framework), and puts the keys into the field. */
    void show (juce::ModalComponentManager::Callback* callback);

protected:
    void activeWindowStatusChanged() override;

private:
    void focusField();

    juce::String fieldName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextFieldDialog)
};
} // namespace zelvane::ui
