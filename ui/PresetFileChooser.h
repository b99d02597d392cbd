#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zelvane::ui
{
/** The window in which the user picks a preset file to open, where the system offers no file
    chooser of its own: the framework's file browser in its dialog box, with the keys in its name
    field.

    The framework's own box leaves the keys with the window itself when the window manager
    activates it: typing goes nowhere, and once the name field is clicked it keeps Escape from
    the Cancel button. Here the name field takes the keys whenever the window becomes the active
    one, Return opens the file named in it (once it exists), and Escape cancels from the field
    as from anywhere else in the window.

    Message thread. */
class PresetFileChooser
{
public:
    /** A chooser of single files matching pattern (e.g. "*.xml"), starting in folder. */
    PresetFileChooser (const juce::String& title, const juce::File& folder, const juce::String& pattern);

    /** Closes the window if it is still open; its answer is then dropped. */
    ~PresetFileChooser();

    /** Shows the window, modal, in the middle of the screen. When it closes, whenFinished gets
        the file chosen, or juce::File() when the user cancelled. Called once. */
    void launch (std::function<void (const juce::File&)> whenFinished);

private:
    class Window;

    void finish (int result);
    juce::TextEditor* getNameField() const;

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    std::unique_ptr<Window> window;
    std::function<void (const juce::File&)> onFinished;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetFileChooser)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetFileChooser)
};
} // namespace zelvane::ui
