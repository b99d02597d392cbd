/*
 * Turns a catalogue entry into the processor's state: file name to resource name, resource to
 * bytes, bytes to XML, XML to processor. Any step that fails returns false before the next one
 * runs.
 */
#include "ui/views/FactoryPresetApply.h"

#include "processor/OutsideXml.h"
#include "processor/ZelvaneAudioProcessor.h"

#include "BinaryData.h"

namespace zelvane::ui::views
{
juce::String presetResourceName (const juce::String& fileName)
{
    // "warm.pad.xml" becomes "warm_pad_xml"; other characters stay as they are.
    return fileName.replaceCharacter ('.', '_');
}

bool applyPresetBytes (ZelvaneAudioProcessor& processor, const void* data, std::size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return false;

    const auto document = parseOutsideXml (data, numBytes);
    return document != nullptr && processor.applyStateXml (*document);
}

bool applyFactoryPreset (ZelvaneAudioProcessor& processor, const presets::Entry& entry)
{
    if (entry.xml.isEmpty())
        return false;

    int size = 0;
    const auto* data = BinaryData::getNamedResource (presetResourceName (entry.xml).toRawUTF8(), size);

    if (data == nullptr || size <= 0)
        return false;

    return applyPresetBytes (processor, data, (std::size_t) size);
}
} // namespace zelvane::ui::views
