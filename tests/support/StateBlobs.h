#pragma once

#include "processor/ZelvaneAudioProcessor.h"

namespace zelvane::test
{
/** Message thread: the processor's saved state, as a host would store it. */
juce::MemoryBlock saveState (ZelvaneAudioProcessor& processor);

/** Message thread: hands the bytes to the processor as a host restoring a state would. */
void loadState (ZelvaneAudioProcessor& processor, const juce::MemoryBlock& block);

/** Any bytes, well-formed or not, in the saved-state wrapping: magic, length word, the bytes and
    a closing NUL. */
juce::MemoryBlock wrapStateBytes (const void* text, size_t numBytes);
juce::MemoryBlock wrapStateText (const juce::String& text);

/** The first numBytes of a block, as a host that lost the end of a saved state would pass it. */
juce::MemoryBlock firstBytes (const juce::MemoryBlock& block, size_t numBytes);

/** The block up to the first byte equal to leadByte plus bytesKept bytes of that character:
    a state cut off inside a multi-byte UTF-8 character. The whole block if there is none. */
juce::MemoryBlock cutInsideCharacter (const juce::MemoryBlock& block, juce::uint8 leadByte, size_t bytesKept);

/** A saved state whose sound and preset name differ from a fresh processor's; the name holds
    two-, three- and four-byte UTF-8 characters, written raw (not as character references), so
    cuts of it land inside each kind. */
juce::MemoryBlock nonAsciiSavedState();
} // namespace zelvane::test
