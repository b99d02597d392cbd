#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <optional>

namespace zelvane::ui::widgets
{
/** The small text editor that a control opens over itself to take a typed value: the knob over
    its value row, the value chip over its whole face.

    It is a member of its host control. Return and focus loss commit (the typed text goes to the
    commit handler, which reads and writes the value), Escape cancels; either way the editor
    closes. The owning pointer is cleared before the editor is deleted, so a focus-loss call that
    the deletion itself fires finds no editor and does nothing. The text editor reports its keys
    and focus loss through posted messages; those are dropped once the editor or its host is gone.

    Message thread only.
*/
class InlineValueEditor
{
public:
    /** Receives the typed text when an edit commits. */
    using CommitHandler = std::function<void (const juce::String& typedText)>;

    explicit InlineValueEditor (juce::Component& hostControl);
    /** Deletes an open editor without committing. */
    ~InlineValueEditor();

    /** The text a value opens with: at most six significant digits and no trailing zeros
        ("20000", "0.35", "-6"), the sign the keyboard's hyphen-minus, minus zero as "0"; an
        empty text for a value that is not a finite number. It reads back through
        parseTypedValue. Pure. */
    static juce::String textForValue (double value);

    /** The text a field opens on for a control that shows textShownFor (value): that shown text
        itself when parseTypedValue reads all of its digits back, within the range, to a value the
        control shows the same way ("+8 ct", "1.23 kHz", "35%"); otherwise the shortest plain
        number that does ("0" for a dash at zero, "-90" for minus infinity, "1" for a division
        name); otherwise textForValue (value). So the field never opens on more digits than the
        value's display holds, and a commit of its text moves the value by no more than the
        display rounds away. Pure. */
    static juce::String textForShownValue (double value, double minimum, double maximum,
                                           const std::function<juce::String (double)>& textShownFor);

    /** The least height, in the host's pixels, of a field that shows its whole text: the text
        height and the focused outline above and below it. */
    static int minimumHeight();

    /** Opens a new editor over the host at the given bounds (sizes clamped at 0), showing the
        text all selected with the caret at its start (so a text longer than the field shows its
        beginning), and gives it keyboard focus. An editor already open is closed first,
        unchanged. The host is repainted when the editor closes. */
    void open (const juce::String& text, juce::Rectangle<int> bounds, CommitHandler onCommit);

    /** Opens the editor on textForValue (value). That text is the value rounded for reading, so
        a commit of it untouched goes nowhere: written back, it would move the value a little and
        mark the sound as edited. */
    void openForValue (double value, juce::Rectangle<int> bounds, CommitHandler onCommit);

    /** Opens the editor on a text that stands for the current value (textForValue or
        textForShownValue): a commit of it untouched goes nowhere, as with openForValue. */
    void openForValueText (const juce::String& valueText, juce::Rectangle<int> bounds, CommitHandler onCommit);

    /** Closes the open editor: with apply, its text goes to the commit handler first. When the
        editor has the keyboard, the host gets it back, or, when the host takes no keyboard, the
        nearest component around it that does (returnKeyboardFocusFrom). */
    void close (bool apply);

    bool isOpen() const noexcept             { return editor != nullptr; }
    juce::TextEditor* get() const noexcept   { return editor.get(); }

    /** Moves the open editor, when there is one (sizes clamped at 0). */
    void setBounds (juce::Rectangle<int> bounds);

private:
    juce::Component& host;
    std::unique_ptr<juce::TextEditor> editor;
    std::optional<juce::String> roundedValueText;   // set while opened by openForValue
    CommitHandler commitHandler;

    JUCE_DECLARE_NON_COPYABLE (InlineValueEditor)
};
} // namespace zelvane::ui::widgets
