#pragma once

#include "presets/Catalogue.h"

#include <cstddef>

class ZelvaneAudioProcessor;

namespace zelvane::ui::views
{
/** The embedded resource name of a preset file: every "." replaced by "_". */
juce::String presetResourceName (const juce::String& fileName);

/** Message thread: makes preset bytes (UTF-8 XML text) the processor's sound. Text that is not
    well-formed UTF-8, does not parse or has a root other than "PARAMS" changes nothing.
    Returns whether the preset was applied. */
bool applyPresetBytes (ZelvaneAudioProcessor& processor, const void* data, std::size_t numBytes);

/** Message thread: applies the entry's embedded preset. A missing or empty resource, or one
    applyPresetBytes refuses, changes nothing. Returns whether the preset was applied. */
bool applyFactoryPreset (ZelvaneAudioProcessor& processor, const presets::Entry& entry);
} // namespace zelvane::ui::views
