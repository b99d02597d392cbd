/*
 * Moves saved state out of and into a processor, and builds blocks that are hand-written or cut
 * short. wrapStateBytes lays out the frame as 8 header bytes, the text and a NUL;
 * nonAsciiSavedState strips that same layout, so the two must change together.
 */
#include "tests/support/StateBlobs.h"

#include <string>

namespace zelvane::test
{
juce::MemoryBlock saveState (ZelvaneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void loadState (ZelvaneAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock wrapStateBytes (const void* text, size_t numBytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) numBytes);
    out.write (text, numBytes);
    out.writeByte (0);
    // The stream may allocate more than it needs; flush trims the block to the numBytes + 9 bytes
    // written.
    out.flush();
    return block;
}

juce::MemoryBlock wrapStateText (const juce::String& text)
{
    return wrapStateBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::MemoryBlock firstBytes (const juce::MemoryBlock& block, size_t numBytes)
{
    // The limit keeps the copy inside the block; asking for too much gives all of it.
    return juce::MemoryBlock (block.getData(), juce::jmin (numBytes, block.getSize()));
}

juce::MemoryBlock cutInsideCharacter (const juce::MemoryBlock& block, juce::uint8 leadByte, size_t bytesKept)
{
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // For an ö, bytes c3 b6, a leadByte of 0xc3 with bytesKept 1 keeps the c3 and loses the b6.
    for (size_t index = 0; index < block.getSize(); ++index)
        if (bytes[index] == leadByte)
            return firstBytes (block, index + bytesKept);

    return block;
}

juce::MemoryBlock nonAsciiSavedState()
{
    ZelvaneAudioProcessor source;

    for (const auto& [id, value] : { std::pair { "filterCutoff", 0.3f }, { "drive", 0.6f }, { "osc1Wave", 0.5f } })
        source.apvts.getParameter (id)->setValueNotifyingHost (value);

    // "Glöckchen" (2-byte ö), a snowman (3 bytes) and a treble clef (4 bytes).
    source.setPresetInfo (juce::CharPointer_UTF8 ("Gl\xc3\xb6" "ckchen \xe2\x98\x83 \xf0\x9d\x84\x9e"),
                          juce::CharPointer_UTF8 ("user:/tmp/Gl\xc3\xb6" "ckchen.xml"));

    // The processor's writer escapes them as character references; other writers (and an
    // edited file) put the raw UTF-8 bytes into the text, which is what a cut can land inside.
    const auto saved = saveState (source);
    // Skips the 8 header bytes; the 9 also takes off the closing NUL.
    std::string text (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);

    for (const auto& [reference, raw] : { std::pair<std::string, std::string> { "&#246;", "\xc3\xb6" },
                                          { "&#9731;", "\xe2\x98\x83" }, { "&#119070;", "\xf0\x9d\x84\x9e" } })
        for (auto at = text.find (reference); at != std::string::npos; at = text.find (reference))
            text.replace (at, reference.size(), raw);

    // Wrapped afresh because the text has shrunk, "&#246;" from 6 bytes to 2, and the length word
    // must match.
    return wrapStateBytes (text.data(), text.size());
}
} // namespace zelvane::test
