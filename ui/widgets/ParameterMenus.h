#pragma once

#include "ui/widgets/ValueText.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Extra knob-menu items for parameters that have no control of their own: a float submenu
    (type a value, reset) and a choice submenu (one ticked item per choice). Every write is one
    host gesture. Message thread.

    The optional guard is the control that shows the menu. When given, actions and the value
    dialog do nothing once it is gone, and a dialog still open when it goes is closed unchanged:
    the controls live inside the editor, which the processor always outlives, so a live guard
    means a live parameter. */
namespace zelvane::ui::hidden
{

/** The parameter's value as text: the formatter's text when set, else 2 decimals; empty for a
    null parameter. */
juce::String currentValueText (juce::RangedAudioParameter* parameter,
                               const widgets::ValueFormatter& formatter);

/** Opens an asynchronous "Enter value" dialog prefilled with the current value text and returns
    at once. "OK" (or Return) writes the parsed value in one gesture; "Cancel", Escape, text that
    does not read as a number, or a guard gone in the meantime leave the parameter unchanged. */
void promptForFloatValue (juce::RangedAudioParameter* parameter, const juce::String& title,
                          widgets::ValueFormatter formatter, juce::Component* guard = nullptr);

/** Appends "label  ·  value" with the items "Type value…" and "Reset to default". Adds nothing
    when the tree has no parameter with this id. */
void addFloatSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& tree,
                      const juce::String& parameterId, const juce::String& label,
                      widgets::ValueFormatter formatter, juce::Component* guard = nullptr);

/** Appends "label  ·  current choice" with one item per choice, the current one ticked. Adds
    nothing unless the id names a choice parameter. */
void addChoiceSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& tree,
                       const juce::String& parameterId, const juce::String& label,
                       juce::Component* guard = nullptr);

} // namespace zelvane::ui::hidden
