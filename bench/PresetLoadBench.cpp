// Message-thread cost of the factory set: reading the embedded manifest into a catalogue (once per
// editor) and applying one factory preset (lookup, UTF-8 check, parse, new parameter state), as an
// audition or a load does every time, without a cache.

#include "presets/Catalogue.h"
#include "processor/OutsideXml.h"
#include "processor/ZelvaneAudioProcessor.h"

#include "BinaryData.h"

#include <benchmark/benchmark.h>

namespace
{
void catalogueLoadBench (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto catalogue = zelvane::presets::Catalogue::loadEmbeddedManifest();
        benchmark::DoNotOptimize (catalogue.categories.data());
    }
}

void factoryPresetApplyBench (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    ZelvaneAudioProcessor processor;
    const auto catalogue = zelvane::presets::Catalogue::loadEmbeddedManifest();
    const auto entries = catalogue.allEntries();
    std::size_t next = 0;

    for (auto _ : state)
    {
        const auto& entry = *entries[next];
        next = (next + 1) % entries.size();

        int size = 0;
        const auto* data = BinaryData::getNamedResource (entry.xml.replaceCharacter ('.', '_').toRawUTF8(), size);

        if (const auto root = zelvane::parseOutsideXml (data, (std::size_t) size))
            processor.applyStateXml (*root);
    }
}
} // namespace

BENCHMARK (catalogueLoadBench)->Unit (benchmark::kMicrosecond);
BENCHMARK (factoryPresetApplyBench)->Unit (benchmark::kMicrosecond);
