#include "ui/KeyboardFocus.h"

namespace zelvane::ui
{
void returnKeyboardFocusFrom (juce::Component& field)
{
    if (! field.hasKeyboardFocus (true))
        return;

    for (auto* owner = field.getParentComponent(); owner != nullptr; owner = owner->getParentComponent())
    {
        if (owner->getWantsKeyboardFocus() && owner->isShowing() && owner->isEnabled())
        {
            owner->grabKeyboardFocus();
            break;
        }
    }

    // Still the field's while its window is not the active one: then nothing has the keyboard
    // until the user clicks, rather than a button.
    if (field.hasKeyboardFocus (true))
        field.giveAwayKeyboardFocus();
}

void focusDialogField (juce::Component* field)
{
    if (field == nullptr || field->hasKeyboardFocus (false) || ! field->isShowing())
        return;

    field->grabKeyboardFocus();
}

void openDialogField (juce::TextEditor* field)
{
    if (field == nullptr)
        return;

    // The framework's dialog fields select everything whenever they gain the keys, a window
    // switch included, so that the next key replaced what had been typed.
    field->setSelectAllWhenFocused (false);
    field->setHighlightedRegion ({ 0, field->getTotalNumChars() });
    focusDialogField (field);
}
} // namespace zelvane::ui
