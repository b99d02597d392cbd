#pragma once

#include "ui/UserFileChooser.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zelvane::ui
{
/** The standalone program's "Save current state..." and "Load a saved state..." (its frame's
    Options menu): the processor's whole state written to, or read from, a file the user names.
    The file boxes are UserFileChooser's (where the system offers no chooser of its own), which
    take the typed name, Return and Escape; their windows and messages belong to the owner's
    window, and the messages open over the editor inside that window, in its look. The last file
    used is kept under "lastStateFile" in the settings, as the frame does.

    A chosen file is read only when it is a regular file of at most maxStateBytes, so a named
    pipe, a device or a huge file never stalls the program nor fills its memory, and loaded only
    when it holds a state of this instrument; anything refused is said in a message, with the
    reason, and the current sound stays.

    Message thread. */
class StateFileDialogs
{
public:
    /** More than any state of this instrument (a few kB) can be. */
    static constexpr juce::int64 maxStateBytes = 4 * 1024 * 1024;

    /** The name the save box proposes when no state file was used before. */
    static constexpr const char* defaultStateFileName = "Zelvane.state";

    /** processor gives the processor at the time of use (the frame may make a new one);
        settings may be null. The owner and the settings outlive this object. */
    StateFileDialogs (std::function<juce::AudioProcessor*()> processor, juce::PropertySet* settings, juce::Component& owner);

    /** Closes every file box and message still open; answers after that are dropped. */
    ~StateFileDialogs();

    /** "Save current state...": asks for a file, then writes the state to it. */
    void askToSave();

    /** "Load a saved state...": asks for a file, then loads it. */
    void askToLoad();

    /** The file boxes' answers: write or load, a failure shown in a message. A state is
        written by writeUserFile: the earlier file stays whole when the write fails (a full disk),
        and the message says why. The file saved to becomes the last one; one not written does
        not. */
    void saveTo (const juce::File& file);
    void loadFrom (const juce::File& file);

private:
    void choose (UserFileChooser::Mode mode, const juce::String& title, std::function<void (const juce::File&)> chosen);
    /** Where a box opens: the last file used while its folder is there, else the documents folder
        (the home folder where there is none), with the default name proposed for a save. */
    juce::File startFor (UserFileChooser::Mode mode) const;
    void showFailure (const juce::String& title, const juce::String& text);

    std::function<juce::AudioProcessor*()> getProcessor;
    juce::PropertySet* settings;
    juce::Component& owner;
    std::unique_ptr<juce::FileChooser> systemChooser;
    std::unique_ptr<UserFileChooser> ownChooser;
    juce::ScopedMessageBox message;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StateFileDialogs)
    JUCE_DECLARE_NON_COPYABLE (StateFileDialogs)
};
} // namespace zelvane::ui
