#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::test
{
/** The modal window in front, if any: an alert, a file box or a box opened inside one. */
juce::Component* frontModal();

/** The window in front if it is an alert window (a message, a question or a name box). */
juce::AlertWindow* frontAlert();

/** The window in front if it is the program's own file box. */
juce::FileChooserDialogBox* frontChooser();

/** An alert window's message: the framework keeps it, after the title, as the description. */
juce::String messageOf (const juce::AlertWindow& alert);

/** Whether no window is modal, for waiting until the last one has closed. */
bool noneOpen();

/** The first text button with this text anywhere inside the component, or nullptr. */
juce::TextButton* findButton (juce::Component& parent, const juce::String& text);

/** Closes every window that is still modal, the one in front first, and waits until they are
    gone. Message thread. */
void closeWhatIsOpen();
} // namespace zelvane::test
