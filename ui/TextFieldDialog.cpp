#include "ui/TextFieldDialog.h"

#include "ui/KeyboardFocus.h"

namespace zelvane::ui
{
TextFieldDialog::TextFieldDialog (const juce::String& title, const juce::String& message)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon)
{
}

void TextFieldDialog::addField (const juce::String& name, const juce::String& initialText, const juce::String& fieldLabel)
{
    jassert (fieldName.isEmpty());
    fieldName = name;
    addTextEditor (fieldName, initialText, fieldLabel);
}

juce::String TextFieldDialog::getFieldText() const
{
    return getTextEditorContents (fieldName);
}

void TextFieldDialog::show (juce::ModalComponentManager::Callback* callback)
{
    enterModalState (true, callback, false);

    // Without a window manager the window is active at once; with one, activeWindowStatusChanged
    // follows when it activates the window.
    focusField();
}

void TextFieldDialog::activeWindowStatusChanged()
{
    juce::AlertWindow::activeWindowStatusChanged();

    if (isActiveWindow())
        focusField();
}

void TextFieldDialog::focusField()
{
    // The alert window's field selects all its text when it gains the focus.
    focusDialogField (getTextEditor (fieldName));
}
} // namespace zelvane::ui
