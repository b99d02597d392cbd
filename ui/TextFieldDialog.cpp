#include "ui/TextFieldDialog.h"

#include "ui/KeyboardFocus.h"
#include "ui/WindowOwnership.h"

namespace zelvane::ui
{
TextFieldDialog::TextFieldDialog (const juce::String& title, const juce::String& message, juce::Component* ownerComponent)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon),
      owner (ownerComponent)
{
    setLookAndFeel (&look);
}

TextFieldDialog::~TextFieldDialog()
{
    // The look is a member: it goes before the window that refers to it.
    if (&getLookAndFeel() == &look)
        setLookAndFeel (nullptr);
}

void TextFieldDialog::addField (const juce::String& name, const juce::String& initialText, const juce::String& fieldLabel)
{
    jassert (fieldName.isEmpty());
    fieldName = name;

    // Set without the field's own change message, which would arrive a moment later and put
    // the initial text back over what the user has begun to type.
    addTextEditor (fieldName, {}, fieldLabel);
    getTextEditor (fieldName)->setText (initialText, false);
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
    openDialogField (getTextEditor (fieldName));
}

void TextFieldDialog::activeWindowStatusChanged()
{
    juce::AlertWindow::activeWindowStatusChanged();

    if (isActiveWindow())
        focusDialogField (getTextEditor (fieldName));
}

void TextFieldDialog::visibilityChanged()
{
    juce::AlertWindow::visibilityChanged();

    // Called before the window is mapped: the window manager sees the owner from the start.
    if (isVisible() && isOnDesktop())
        setOwnerWindow (*this, owner.getComponent());
}
} // namespace zelvane::ui
