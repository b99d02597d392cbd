#pragma once

#include <juce_core/juce_core.h>

namespace zelvane::test
{
/** Every entry of a folder, hidden ones too. */
inline int entriesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
}

/** A file's bytes as they are on disk; none when it cannot be read. */
inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}
} // namespace zelvane::test
