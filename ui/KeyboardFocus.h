#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::ui
{
/** Hands the keyboard from a text field that is about to close to the nearest component around
    it that takes the keyboard itself: the knob or value chip that opened it, else the editor.
    Left to the framework, a field removed while it has the focus passes it to the first control
    its parent holds, such as the preset strip's previous arrow, which the next Return would then
    press. Call it before the field is removed; it does nothing when the field no longer has the
    focus (a click elsewhere, which committed it, took the focus where the user wanted it).
    When no such component can take the keyboard now, the field just gives it up. Message thread. */
void returnKeyboardFocusFrom (juce::Component& field);

/** Puts the keys into a dialog's text field, unless it has them or is not on the screen: what a
    dialog with one field to type into does whenever its window becomes the active one. A window
    manager activates a new window a moment after it appears, and the framework then gives the
    window's keys to the window itself or to its first button, where typing goes nowhere. The
    field's text, caret and selection stay as they were. Message thread. */
void focusDialogField (juce::Component* field);

/** What a dialog does with its text field as it opens: all of the text selected, so that typing
    replaces it, and the keys in the field. From then on the field never selects its text by
    itself: when the keys come back to it (the user switched to another window and back) what
    was typed, the caret and the selection stay as they were. Message thread. */
void openDialogField (juce::TextEditor* field);
} // namespace zelvane::ui
