#pragma once

#include "presets/PresetActions.h"
#include "ui/TextFieldDialog.h"
#include "ui/UserFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zelvane::ui
{
/** The windows around the editor's preset file actions: the "Save preset" name dialog, the
    question before a save replaces another preset's file, the file chooser of "load from file",
    and the message that tells the user why something failed.

    The editor owns one and binds the preset strip's save, save-as, load-from-file and
    reveal-folder callbacks to it. Whatever it opened closes when it is deleted, and an answer
    that arrives after that is dropped (every callback holds a weak reference).

    Message thread. */
class PresetFileDialogs
{
public:
    /** Dialogs take the parent's look; messages are placed over it. The parent and the actions
        outlive this object. */
    PresetFileDialogs (juce::Component& parent, presets::PresetActions& actions);

    /** Closes every dialog, question, message and file chooser still open. */
    ~PresetFileDialogs();

    /** Saves under the current name. Over the current preset's own file, or where there is no
        file, it saves at once; over another preset's file it asks first, as saveAsNamed does. A
        failure is shown. */
    void save();

    /** Asks for a name in the "Save preset" dialog, then saves under it. */
    void saveAs();

    /** Lets the user choose a preset file and loads it. */
    void loadFromFile();

    /** Shows the user preset folder in the system's file browser; a failure is shown. */
    void revealFolder();

    /** The name dialog's answer: a blank name does nothing; a name whose file belongs to another
        preset asks first; then saves. */
    void saveAsNamed (const juce::String& name);

    /** The file chooser's answer: loads the file, or shows why it was not loaded. */
    void loadChosenFile (const juce::File& file);

    /** For tests: the name dialog while it is open. */
    juce::AlertWindow* getSaveDialog() const noexcept { return saveDialog.get(); }

private:
    void askBeforeReplacing (const juce::String& name);
    void saveWithoutAsking (const juce::String& name);
    void showFailure (const juce::String& title, const juce::Result& result);
    void closeSaveDialog();

    juce::Component& parent;
    presets::PresetActions& actions;
    std::unique_ptr<TextFieldDialog> saveDialog;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<UserFileChooser> ownChooser;
    juce::ScopedMessageBox question;
    juce::ScopedMessageBox message;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetFileDialogs)
    JUCE_DECLARE_NON_COPYABLE (PresetFileDialogs)
};
} // namespace zelvane::ui
