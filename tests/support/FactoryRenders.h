#pragma once

#include "presets/Catalogue.h"
#include "processor/ZelvaneAudioProcessor.h"

#include <map>
#include <tuple>
#include <vector>

namespace zelvane::test
{
/** Applies a factory preset's embedded XML to the processor; false when it cannot be read. */
bool applyFactoryPreset (ZelvaneAudioProcessor& processor, const presets::Entry& entry);

/** How one note of a factory sound is played: the key, its velocity (1..127) and the mod wheel
    and channel pressure (0..127), both sent before the note. */
struct NotePlay
{
    int note = 48;
    int velocity = 100;
    int wheel = 0;
    int pressure = 0;

    auto key() const { return std::make_tuple (note, velocity, wheel, pressure); }
};

/** One rendered note: stereo samples at 48 kHz, 10 ms of silence, the note held for
    FactoryRenders::holdSeconds and then released for FactoryRenders::releaseSeconds. */
struct FactoryRender
{
    std::vector<float> left, right;
    int noteOn = 0, noteOff = 0;

    /** (left + right) / 2: what a mono system plays. */
    std::vector<float> mid() const;
};

/** The factory set rendered note by note, each (sound, way of playing) once per test program and
    shared by every test that asks for it. Test thread only. */
class FactoryRenders
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr double holdSeconds = 2.0;
    static constexpr double releaseSeconds = 1.5;

    /** The one instance of the test program. */
    static FactoryRenders& shared();

    std::size_t size() const { return entries.size(); }
    const presets::Entry& entry (std::size_t index) const { return *entries[index]; }
    const juce::String& categoryId (std::size_t index) const { return categoryIds[index]; }
    std::size_t indexOf (const juce::String& displayName) const;

    /** The key a sound is judged at: basses at C2, leads and plucks at C4, pads, textures and
        the rest at C3, with the few whose description names another register played there. */
    int noteFor (std::size_t index) const;

    /** The sound's note at velocity 100, no wheel, no pressure. */
    NotePlay plain (std::size_t index) const { return { noteFor (index), 100, 0, 0 }; }

    /** The note rendered the given way, rendered on first request. */
    const FactoryRender& render (std::size_t index, const NotePlay& play);

private:
    FactoryRenders();

    presets::Catalogue catalogue;
    std::vector<const presets::Entry*> entries;
    std::vector<juce::String> categoryIds;
    std::map<std::tuple<std::size_t, int, int, int, int>, FactoryRender> cache;
};
} // namespace zelvane::test
