// Cost of the full voice through the processor's processBlock at 48 kHz.
//
// Counters per run: ns_per_sample (wall time per output sample, both channels), rt_factor (audio
// seconds rendered per second of processing, one core), worst_block_us (slowest single block) and
// worst_rt_factor (block duration over that slowest block's time).

#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/EnginePatches.h"
#include <benchmark/benchmark.h>
#include <chrono>

namespace
{
constexpr double benchRate = 48000.0;

enum BenchPatch : int
{
    defaultPatch = 0,
    heavyPatch,
    crossfadeStressPatch,
    idlePatch, ///< default sound, no note held: what an instrument costs while it waits
    glideLandedPatch ///< default sound held after a 50 ms glide that landed before the measured blocks
};

constexpr float landedGlideSeconds = 0.05f;
constexpr double glideLeadInSeconds = 1.5; // 30 time constants: the glide has long landed

void setPlain (ZelvaneAudioProcessor& processor, const char* id, float plainValue)
{
    if (auto* parameter = processor.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void applyPatch (ZelvaneAudioProcessor& processor, int patch)
{
    if (patch == glideLandedPatch)
        setPlain (processor, "glideTime", landedGlideSeconds);

    if (patch == defaultPatch || patch == glideLandedPatch)
        return;

    for (const auto& [id, value] : zelvane::test::heavyPatchSettings)
        setPlain (processor, id, value);
}

/** One measured block, out of line so that callgrind can count it alone
    (--toggle-collect='*processMeasuredBlock*'), without the blocks before the measurement. */
__attribute__ ((noinline)) void processMeasuredBlock (ZelvaneAudioProcessor& processor, juce::AudioBuffer<float>& buffer,
                                                      juce::MidiBuffer& midi)
{
    processor.processBlock (buffer, midi);
}

void processBlockBench (benchmark::State& state)
{
    // The processor starts a timer, which needs the framework's message machinery; it is torn
    // down with this run, after the processor (declared later, destroyed first).
    juce::ScopedJuceInitialiser_GUI framework;

    const auto patch = (int) state.range (0);
    const auto blockSize = (int) state.range (1);

    ZelvaneAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (benchRate, blockSize);
    processor.prepareToPlay (benchRate, blockSize);
    applyPatch (processor, patch);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer noteStart, noMidi;
    if (patch != idlePatch)
        noteStart.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
    noteStart.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 0);
    processor.processBlock (buffer, noteStart);

    // The second note glides up an octave from the first; the benchmark holds it once it is there.
    if (patch == glideLandedPatch)
    {
        juce::MidiBuffer glide;
        glide.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
        processor.processBlock (buffer, glide);
        for (int done = blockSize; done < (int) (glideLeadInSeconds * benchRate); done += blockSize)
            processor.processBlock (buffer, noMidi);
    }

    // The crossfade stress flips every switched model and routing every 512 host samples (about
    // 11 ms), whatever the block size, so a 5 ms crossfade (with twin drive and filter stages)
    // runs about half the time and every block size does the same work.
    auto* drivePosition = processor.apvts.getRawParameterValue ("drivePosition");
    auto* driveMode = processor.apvts.getRawParameterValue ("driveMode");
    auto* filterModel = processor.apvts.getRawParameterValue ("filterModel");
    auto* subRouting = processor.apvts.getRawParameterValue ("subRouting");
    const int flipEvery = std::max (1, 512 / blockSize);

    using Clock = std::chrono::steady_clock;
    double totalSeconds = 0.0, worstSeconds = 0.0;
    long blocks = 0;

    for (auto _ : state)
    {
        if (patch == crossfadeStressPatch && blocks % flipEvery == 0)
        {
            const auto flip = (float) ((blocks / flipEvery) % 2);
            drivePosition->store (flip);
            driveMode->store (flip * 2.0f);
            filterModel->store (flip * 3.0f);
            subRouting->store (flip);
        }

        const auto start = Clock::now();
        processMeasuredBlock (processor, buffer, noMidi);
        const auto seconds = std::chrono::duration<double> (Clock::now() - start).count();

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        state.SetIterationTime (seconds);
        totalSeconds += seconds;
        worstSeconds = std::max (worstSeconds, seconds);
        ++blocks;
    }

    const auto samples = (double) blocks * blockSize;
    state.SetItemsProcessed ((int64_t) samples);
    state.counters["ns_per_sample"] = totalSeconds * 1.0e9 / samples;
    state.counters["rt_factor"] = samples / benchRate / totalSeconds;
    state.counters["worst_block_us"] = worstSeconds * 1.0e6;
    state.counters["worst_rt_factor"] = blockSize / benchRate / worstSeconds;
}
} // namespace

BENCHMARK (processBlockBench)
    ->ArgNames ({ "patch", "block" })
    ->ArgsProduct ({ { defaultPatch, heavyPatch, crossfadeStressPatch }, { 32, 64, 128, 256, 512 } })
    ->UseManualTime()
    ->MinTime (0.5)
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (processBlockBench)
    ->Name ("glideLandedProcessBlock")
    ->ArgNames ({ "patch", "block" })
    ->Args ({ glideLandedPatch, 512 })
    ->UseManualTime()
    ->MinTime (0.5)
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (processBlockBench)
    ->Name ("idleProcessBlock")
    ->ArgNames ({ "patch", "block" })
    ->Args ({ idlePatch, 512 })
    ->UseManualTime()
    ->MinTime (0.5)
    ->Unit (benchmark::kNanosecond);

// A fixed stretch of sound, for instruction counts that repeat from run to run: 102,400 host
// samples after the note's first block, in blocks of 512 (200 blocks) or of 32 (3,200 blocks), so
// both block sizes render the same sound through the same envelope stages. Run
//   valgrind --tool=callgrind --toggle-collect='ZelvaneAudioProcessor::processBlock*'
//            build/bench/zelvane_bench --benchmark_filter=fixedBlocks/patch:<n>/block:<size>/
// and divide the collected instructions by (blocks + 1) x <size> host samples: 201 x 512 or
// 3,201 x 32. The held note after a landed glide (patch 4) plays its glide before the measured
// blocks: count those alone with --toggle-collect='*processMeasuredBlock*' and divide by
// blocks x <size>.
BENCHMARK (processBlockBench)
    ->Name ("fixedBlocks")
    ->ArgNames ({ "patch", "block" })
    ->ArgsProduct ({ { defaultPatch, heavyPatch, crossfadeStressPatch, idlePatch, glideLandedPatch }, { 512 } })
    ->UseManualTime()
    ->Iterations (200)
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (processBlockBench)
    ->Name ("fixedBlocks")
    ->ArgNames ({ "patch", "block" })
    ->ArgsProduct ({ { defaultPatch, heavyPatch, crossfadeStressPatch, idlePatch }, { 32 } })
    ->UseManualTime()
    ->Iterations (3200)
    ->Unit (benchmark::kMicrosecond);
