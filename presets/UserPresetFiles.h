#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace zelvane::presets
{
/** The program's own folder in the user's configuration folder (on Linux ~/.config/Zelvane, or
    $XDG_CONFIG_HOME/Zelvane). It holds the settings file and the user preset folder. Not created.
    Any thread. */
juce::File getProductDataFolder();

/** The user preset folder, "User" inside getProductDataFolder. Not created. Any thread. */
juce::File getUserPresetFolder();

/** The file name (without ".xml") for a preset name: trimmed; "preset" when nothing is left;
    letters and digits of any script, the space, "-", "." and "_" kept and every other character
    (path separators, colons, quotes, control characters, symbols) replaced by "_"; then every
    leading "." replaced by "_" too, so that no preset becomes a hidden file (which the file
    chooser does not list) and "." or ".." never name a folder. Pure. */
juce::String sanitisePresetFileName (const juce::String& presetName);

/** A name as a message to the user shows it: a name longer than maxNameLengthInMessages
    characters keeps its start and its end (where the extension is) around a "…" in the middle,
    so that a message box holding it stays narrower than the smallest editor window. Pure. */
juce::String nameForMessage (const juce::String& name);

/** A file's full path as a message shows it: each folder and the file name as nameForMessage
    has them. Pure. */
juce::String pathForMessage (const juce::File& file);

/** The most characters of a name that a message shows: 48 of the message font's widest Latin
    letter are 600 px wide, and a box holding them stays narrower than the smallest editor window
    (999 px). */
constexpr int maxNameLengthInMessages = 48;

/** A preset file read back and checked. */
struct PresetFileContent
{
    /** Ok, or the reason the file was refused, in words for the user. */
    juce::Result result = juce::Result::ok();

    /** The preset's parameter state (root "PARAMS"); null when refused. */
    std::unique_ptr<juce::XmlElement> state;

    /** The root's "displayName" when it has one (even an empty one), else the file name without
        its extension. */
    juce::String name;
};

/** The user's preset files: where they live, how they are named, written, read back and shown.
    A plain object without a window; the editor holds one. Message thread. */
class UserPresetFiles
{
public:
    /** Shows a folder in the system's file browser; false when that could not be started. */
    using FolderOpener = std::function<bool (const juce::File& folder)>;

    /** Tells whether a parameter identifier belongs to the instrument. */
    using ParameterFilter = std::function<bool (const juce::String& parameterId)>;

    /** Files in the given folder (getUserPresetFolder by default); the opener defaults to the
        system's file browser. */
    explicit UserPresetFiles (juce::File folder = getUserPresetFolder(), FolderOpener opener = {});

    const juce::File& getFolder() const noexcept { return folder; }

    /** Creates the folder (and its parents) when missing. */
    juce::Result createFolder() const;

    /** The file a preset of this name is saved to: the sanitised name plus ".xml" in the folder. */
    juce::File fileForPreset (const juce::String& presetName) const;

    /** Writes a preset file: the state with the root attribute "displayName" set to the name as
        given, as XML text with CR LF line ends, through writeUserFile (the old file or the new
        one, never a part). On failure the target is left as it was and the result says why, in
        words for the user ("The preset could not be saved to <path>: No space left on device"). */
    static juce::Result writePresetFile (const juce::File& target, const juce::XmlElement& state,
                                         const juce::String& displayName);

    /** Reads a preset file back. Only a regular file (or a link to one) is read, and no more
        than maxPresetFileBytes + 1 bytes of it: a named pipe, a device or a socket is refused
        without waiting. Accepted only when it is well-formed UTF-8 XML with the root "PARAMS" and
        at least one "PARAM" child whose "id" passes the filter; otherwise the state is null and
        the result says why, in words for the user. */
    static PresetFileContent readPresetFile (const juce::File& file, const ParameterFilter& isKnownParameter);

    /** Creates the folder when missing and shows it in the system's file browser. */
    juce::Result revealFolder() const;

    /** Largest preset file read, in bytes; a preset is a few kilobytes. */
    static constexpr juce::int64 maxPresetFileBytes = 1 << 20;

private:
    juce::File folder;
    FolderOpener opener;
};
} // namespace zelvane::presets
