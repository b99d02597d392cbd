/*
 * Renders single notes of the factory presets offline and keeps each result for later requests.
 * The catalogue is flattened into parallel lists, so one index names both a preset and its
 * category. render() looks up the index and way of playing in the cache, and on a miss loads the
 * preset into a new processor, plays a short MIDI sequence and stores the two channels. The cache
 * has no lock.
 */
#include "tests/support/FactoryRenders.h"
#include "processor/OutsideXml.h"
#include "tests/support/ProcessorRender.h"

#include "BinaryData.h"

#include <stdexcept>

namespace zelvane::test
{
namespace
{
constexpr int blockSize = 256;
constexpr int leadInSamples = 480; // 10 ms of silence before the note

constexpr int c2 = 36, c3 = 48, c4 = 60, c5 = 72;
} // namespace

bool applyFactoryPreset (ZelvaneAudioProcessor& processor, const presets::Entry& entry)
{
    int size = 0;
    // Resource names are identifiers, so dots become underscores: "pad.xml" is looked up as
    // "pad_xml".
    const auto* data = BinaryData::getNamedResource (entry.xml.replaceCharacter ('.', '_').toRawUTF8(), size);
    // The clamp keeps a negative size from turning into a huge unsigned length.
    const auto root = parseOutsideXml (data, (std::size_t) juce::jmax (0, size));

    if (root == nullptr)
        return false;

    processor.applyStateXml (*root);
    return true;
}

std::vector<float> FactoryRender::mid() const
{
    // Sized by the left channel, so right must be at least as long; render() fills both to the
    // same length.
    std::vector<float> out (left.size());
    for (std::size_t n = 0; n < out.size(); ++n)
        out[n] = 0.5f * (left[n] + right[n]);
    return out;
}

FactoryRenders& FactoryRenders::shared()
{
    static FactoryRenders renders;
    return renders;
}

FactoryRenders::FactoryRenders() : catalogue (presets::Catalogue::loadEmbeddedManifest())
{
    for (const auto& category : catalogue.categories)
        for (const auto& entry : category.entries)
        {
            // These pointers refer into the catalogue member, which must not be changed afterwards
            // or they would dangle.
            entries.push_back (&entry);
            categoryIds.push_back (category.id);
        }
}

std::size_t FactoryRenders::indexOf (const juce::String& displayName) const
{
    // An exact match is needed, and the first one wins if a name occurs twice.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->displayName == displayName)
            return i;
    throw std::runtime_error ("no factory preset " + displayName.toStdString());
}

int FactoryRenders::noteFor (std::size_t index) const
{
    const auto& id = categoryIds[index];
    const auto& name = entries[index]->displayName;

    // Sounds whose description places them elsewhere: the low starting points, and the high
    // whistle and ping.
    if (name == "init sub" || name == "init reese")
        return c2;
    if (name == "thin whistle" || name == "sonar ping")
        return c5;

    if (id.startsWith ("bass-"))
        return c2;
    if (id == "leads" || id == "plucks")
        return c4;
    return c3;
}

const FactoryRender& FactoryRenders::render (std::size_t index, const NotePlay& play)
{
    // The key joins the index with note, velocity, wheel and pressure, so a change in any of them
    // means a separate render.
    const auto key = std::tuple_cat (std::make_tuple (index), play.key());
    if (const auto found = cache.find (key); found != cache.end())
        return found->second;

    // A new processor for each render keeps tails and controller positions of one sound out of the
    // next.
    ZelvaneAudioProcessor processor;
    prepareProcessor (processor, sampleRate, blockSize);
    if (! applyFactoryPreset (processor, *entries[index]))
        throw std::runtime_error ("cannot read factory preset " + entries[index]->xml.toStdString());

    FactoryRender result;
    result.noteOn = leadInSamples;
    result.noteOff = leadInSamples + (int) (holdSeconds * sampleRate);
    // At 48 kHz the note starts at 480 and ends at 480 + 96000 = 96480, and the render stops at
    // 96480 + 72000 = 168480 samples.
    const int length = result.noteOff + (int) (releaseSeconds * sampleRate);

    std::vector<TimedMidi> events;
    // Sent at sample 0, so the wheel is in place 480 samples before the note. A value of 0 sends
    // no message.
    if (play.wheel > 0)
        events.push_back ({ 0, juce::MidiMessage::controllerEvent (1, 1, play.wheel) });
    if (play.pressure > 0)
        events.push_back ({ 0, juce::MidiMessage::channelPressureChange (1, play.pressure) });
    events.push_back ({ result.noteOn, juce::MidiMessage::noteOn (1, play.note, (juce::uint8) play.velocity) });
    events.push_back ({ result.noteOff, juce::MidiMessage::noteOff (1, play.note) });

    const auto buffer = renderProcessor (processor, events, length, blockSize);
    result.left.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    result.right.assign (buffer.getReadPointer (1), buffer.getReadPointer (1) + length);
    // A std::map does not move its elements on insertion, so references handed out earlier stay
    // valid as the cache grows. A preset that failed to load threw before this point and is not
    // cached.
    return cache.emplace (key, std::move (result)).first->second;
}
} // namespace zelvane::test
