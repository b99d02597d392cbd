#pragma once

#include "ui/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::ui
{
/** A modal alert window that asks for one line of text, its keyboard focus in that text field.

    A window manager activates a new window a moment after it appears, and the framework then
    gives the window's keys to its first focusable component, a button of the alert window: what
    the user types would go nowhere, and Return would press that button. So whenever this window
    becomes the active one, the field takes the keys. Its text is all selected once, as it opens,
    so that typing replaces it; after a switch to another window and back, what was typed, the
    caret and the selection stay as they were.

    Its window belongs to the owner's window (see setOwnerWindow), or to the window that was
    active when it opened. It is drawn in the editor's look unless the owner sets another; among
    the rest, the button that holds the keys (after Tab) shows it.

    The owner adds the field and the buttons (after its look, which the field's font comes
    from), shows it with show() and deletes it in (or after) the modal callback. Message thread. */
class TextFieldDialog : public juce::AlertWindow
{
public:
    /** owner may be null; when it is deleted first, the window that is active as the dialog
        shows is taken instead. */
    TextFieldDialog (const juce::String& title, const juce::String& message, juce::Component* owner = nullptr);
    ~TextFieldDialog() override;

    /** Adds the text field, named name, holding initialText under the label fieldLabel (none
        when empty). Called once. */
    void addField (const juce::String& name, const juce::String& initialText, const juce::String& fieldLabel);

    /** The field's text. */
    juce::String getFieldText() const;

    /** Enters the modal state, the callback called with the button's result when it ends (the
        dialog is not deleted by the framework), and puts the keys into the field, its text all
        selected. */
    void show (juce::ModalComponentManager::Callback* callback);

protected:
    void activeWindowStatusChanged() override;
    void visibilityChanged() override;

private:
    LookAndFeel look;
    juce::String fieldName;
    juce::Component::SafePointer<juce::Component> owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextFieldDialog)
};
} // namespace zelvane::ui
