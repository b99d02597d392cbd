#pragma once

#include "ui/LookAndFeel.h"
#include "ui/TextFieldDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zelvane::ui
{
/** The window in which the user picks a file to open or names one to save, where the system
    offers no file chooser of its own: the framework's file browser in its dialog box, with the
    keys in its name field. It serves the preset files and the program's saved states.

    The framework's own box leaves the keys with the window itself when the window manager
    activates it: typing goes nowhere, and once the name field is clicked it keeps Escape from
    the Cancel button. Here:
    - the name field has the keys as soon as the window shows, and again whenever the window
      becomes the active one, keeping what was typed;
    - the folder's list, which arrives from a thread a moment later, leaves the name field alone;
    - Return in the name field opens (or saves) the file named there at once, a name with a
      folder in it ("sub/name.xml") or a full path included; a folder named there is browsed;
    - Escape cancels with one press wherever the keys are, the folder box's text included;
    - the button holding the keys shows it, and Return presses that button (Cancel cancels);
    - "New Folder" asks for the name in the program's own dialog, the keys in its field;
    - the question before a file is replaced, and every message, are drawn in the editor's look;
    - the window belongs to its owner's window.

    A socket or a block device is no folder here, though juce::File::isDirectory says so.

    Message thread. */
class UserFileChooser
{
public:
    enum class Mode
    {
        open,   ///< an existing file
        save    ///< any name; a file that exists is replaced only after the user agrees
    };

    /** A chooser of single files matching pattern (e.g. "*.xml"; empty for any), starting at
        start (a folder, or a file whose folder is shown and whose name is proposed). Its window
        belongs to owner's window; owner may be null (the active window is taken). */
    UserFileChooser (const juce::String& title, const juce::File& start, const juce::String& pattern,
                     Mode mode = Mode::open, juce::Component* owner = nullptr);

    /** Closes the window if it is still open; its answer is then dropped. */
    ~UserFileChooser();

    /** Shows the window, modal, in the middle of the screen. When it closes, whenFinished gets
        the file chosen, or juce::File() when the user cancelled. Called once. */
    void launch (std::function<void (const juce::File&)> whenFinished);

    /** For tests: the window while it is open, and its name field. */
    juce::Component* getWindow() const noexcept;
    juce::TextEditor* getNameField() const;

private:
    class Window;
    class EscapeKey;

    void finish (int result);
    void returnInNameField();
    void cancel();
    void askForNewFolder();
    void createFolder (const juce::String& typedName);
    void closeNewFolderDialog();

    Mode mode;
    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    LookAndFeel look;
    std::unique_ptr<EscapeKey> escapeKey;
    std::unique_ptr<Window> window;
    std::unique_ptr<TextFieldDialog> newFolderDialog;
    juce::ScopedMessageBox message;
    std::function<void (const juce::File&)> onFinished;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UserFileChooser)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserFileChooser)
};
} // namespace zelvane::ui
