#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <optional>

namespace zelvane::ui
{
/** The display scales the editor is shown at, smallest first. */
inline constexpr std::array<float, 4> displayScales { 0.75f, 1.0f, 1.25f, 1.5f };

/** The nearest entry of displayScales; a tie keeps the lower scale (0.875 gives 0.75), and a
    value that is not a number gives 0.75. Pure. */
float snapDisplayScale (float scale) noexcept;

/** The program's one settings file, "Zelvane.settings" beside the user preset folder (on Linux
    ~/.config/Zelvane/). Every writer in the process goes through the same object: the editor (its
    display scale and tooltips), the preset browser (its favourites) and the standalone frame (its
    device set-up, window position and saved state, seeing it as a juce::PropertySet). Hold it
    through a juce::SharedResourcePointer<SettingsStore>, so that whoever comes first creates it
    and the last holder to go saves and deletes it.

    Other processes (a plug-in host and the standalone program at once) write the same file. So a
    save never writes this object's values blindly: it reads the file again, lays the keys that
    changed here since the last read or save (set or removed) over what is on disk, writes the
    result and keeps it. Keys that another process stored survive, and appear here too.

    Changes are saved 3 s after the last one, at once by save() and the editor's setters, and when
    the object is deleted. Writers never call the framework's own save(), saveIfNeeded() or
    reload() on it (through a juce::PropertiesFile reference): the first two would write this
    process's values without the merge, and the framework's reload would leave this object's
    record of the file behind, so that its next save took every key read back as a change made
    here. The reload() and save() of this class are the ones to use.

    Message thread. */
class SettingsStore final : public juce::PropertiesFile
{
public:
    /** The settings file at its usual place (getDefaultFile). */
    SettingsStore();

    /** A settings file elsewhere (tests). */
    explicit SettingsStore (const juce::File& settingsFile);

    /** Saves what is still pending. */
    ~SettingsStore() override;

    /** "Zelvane.settings" in the program's configuration folder. */
    static juce::File getDefaultFile();

    /** The framework options of the file: XML, keys case-sensitive, per user, no lock between
        processes, no automatic save of the framework's own (this class schedules its saves). */
    static juce::PropertiesFile::Options getOptions();

    /** Saves now (merged with the file on disk) when anything changed here; true when nothing
        needed saving or the write succeeded. A file that cannot be read is merged as the keys
        last read from it, and replaced by a whole one. The file is written by writeUserFile: a
        write that fails (a full disk) leaves the file as it was and the changes pending. */
    bool save();

    /** Reads the file again: keys another process saved since the last read or save take their
        values from the file (or go, when it removed them), changes made here and not yet saved
        stay, and the file as read becomes what the next save compares against. True when the
        file was read or does not exist. */
    bool reload();

    /** "displayScale", snapped to displayScales; 1 when absent or unreadable. */
    float getDisplayScale() const;

    /** Stores the snapped scale and saves when that changed anything. */
    void setDisplayScale (float scale);

    /** "showTooltips"; true when absent. */
    bool getShowTooltips() const;

    /** Stores the choice and saves when that changed anything. */
    void setShowTooltips (bool show);

    static constexpr const char* displayScaleKey = "displayScale";
    static constexpr const char* showTooltipsKey = "showTooltips";
    static constexpr int saveDelayMs = 3000;

private:
    void propertyChanged() override;
    bool hasLocalChanges();
    /** The keys in the file now; nothing when it exists but cannot be read. */
    std::optional<juce::StringPairArray> readFile() const;
    juce::StringPairArray withLocalChangesOver (juce::StringPairArray fileKeys);
    /** Writes every key held to the file in the framework's XML form; false when that failed. */
    bool writeFile();

    // The values as last read from or written to the file: what changed here is what differs.
    juce::StringPairArray lastSynced;
    juce::TimedCallback deferredSave { [this] { save(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsStore)
};
} // namespace zelvane::ui
