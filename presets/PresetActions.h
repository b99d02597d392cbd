#pragma once

#include "presets/Catalogue.h"
#include "presets/UserPresetFiles.h"

#include <functional>
#include <memory>

class ZelvaneAudioProcessor;

namespace zelvane::presets
{
/** What the editor does with presets, without the editor: saving the sound to a user preset
    file, loading one, renaming, stepping through the factory presets, recording a preset the
    browser loaded, and the number and name that the preset strip shows. The preset's name,
    source and edited flag live in the processor; this object keeps only the factory number.

    Every operation that changes the current preset does so only when its work succeeded (the
    file was written, the preset applied); a failure changes nothing and says why.

    Message thread. The processor, the catalogue and the files outlive this object. */
class PresetActions
{
public:
    /** The parsed preset document of a factory entry's file name (e.g. "murk_line.xml"), or null
        when it is not embedded or does not parse. */
    using FactoryPresetReader = std::function<std::unique_ptr<juce::XmlElement> (const juce::String& xmlFileName)>;

    /** The reader defaults to the embedded resources. */
    PresetActions (ZelvaneAudioProcessor& processor, const Catalogue& catalogue, const UserPresetFiles& files,
                   FactoryPresetReader factoryReader = {});

    //==============================================================================
    /** Saves the sound under the current name ("untitled" when there is none), replacing that
        name's file, and makes the file the current preset, which clears the edited mark. The
        editor asks first when saveWouldReplaceAnotherPreset says so for proposedSaveName. */
    juce::Result saveCurrentPreset();

    /** The name the save dialog starts with: the current name, or "untitled". */
    juce::String proposedSaveName() const;

    /** True when saving under this name would replace a file that is not the current preset's
        own; the editor asks before it does. */
    bool saveWouldReplaceAnotherPreset (const juce::String& name) const;

    /** Saves the sound under a new name (trimmed; a blank name saves nothing and is no failure)
        and makes the file the current preset. */
    juce::Result saveCurrentPresetAs (const juce::String& name);

    /** Loads a user's preset file: a refused or unreadable file changes nothing. */
    juce::Result loadPresetFile (const juce::File& file);

    /** Renames the current preset; no file is touched, the source and the edited mark stay. */
    void renamePreset (const juce::String& name);

    /** Loads factory preset number n (1-based, clamped to the catalogue, no wrap-around). */
    juce::Result loadFactoryPresetAt (int number);

    /** Steps one factory preset back or on from the last factory preset used. */
    juce::Result loadPreviousFactoryPreset() { return loadFactoryPresetAt (factoryIndex - 1); }
    juce::Result loadNextFactoryPreset()     { return loadFactoryPresetAt (factoryIndex + 1); }

    /** Records a factory preset that the browser has applied itself. */
    void browserLoadedPreset (const juce::String& xmlFileName);

    /** Moves the factory number to the entry of this file name; unknown names leave it. Used with
        a "factory:" source when the editor opens. */
    void selectFactoryIndexByXml (const juce::String& xmlFileName);

    /** Moves the factory number to the current preset's, when its source is a factory preset. */
    void selectFactoryIndexFromSource();

    //==============================================================================
    /** The user's preset files these actions write and read. */
    const UserPresetFiles& getFiles() const noexcept { return files; }

    /** The 1-based factory number the strip shows. */
    int getFactoryIndex() const noexcept { return factoryIndex; }

    /** The number of factory presets, at least 1. */
    int getDisplayTotal() const;

    /** The name the strip shows: the current name, else the factory entry's; " *" while edited. */
    juce::String getDisplayName() const;

    /** Called after every operation that changed the current preset. */
    std::function<void()> onPresetChanged;

    static constexpr const char* factorySourcePrefix = "factory:";
    static constexpr const char* userSourcePrefix = "user:";

private:
    juce::Result writeUserPreset (const juce::String& name);
    const Entry* entryAt (int number) const;
    int totalCount() const;
    void presetChanged();

    ZelvaneAudioProcessor& processor;
    const Catalogue& catalogue;
    const UserPresetFiles& files;
    FactoryPresetReader readFactoryPreset;
    int factoryIndex = 1;
};
} // namespace zelvane::presets
