// Per-sample cost of the drive, filter, noise and LFO blocks, in the way the engine calls them
// (two oversampled samples per host sample, coefficients refreshed every host sample).

#include "dsp/DcBlocker.h"
#include "dsp/DriveStage.h"
#include "dsp/Lfo.h"
#include "dsp/MultiModeFilter.h"
#include "dsp/NoiseSource.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace zelvane::dsp;

namespace
{
// Two samples for each host sample at 48 kHz, the rate the noise and LFO benchmarks below prepare
// with.
constexpr double oversampledRate = 96000.0;
constexpr int blockSize = 512;

// Two summed sines whose amplitudes add up to 0.9, so the signal stays within full scale. Callers
// build it before the timed loop, which keeps the cost of std::sin out of the result.
std::vector<float> testSignal()
{
    std::vector<float> signal (blockSize);
    for (int n = 0; n < blockSize; ++n)
        signal[(size_t) n] = 0.8f * std::sin (0.05f * (float) n) + 0.1f * std::sin (0.71f * (float) n);
    return signal;
}

// One iteration is one setCutoff call, with no audio processed, so the reported time is the cost
// of a single coefficient refresh. The sweep grows by 0.1 % a call and takes about 5,200 calls
// from 100 to 18000 before it starts again.
void filterSetCutoff (benchmark::State& state)
{
    MultiModeFilter filter;
    filter.prepare (oversampledRate, 480);
    float cutoff = 100.0f;
    for (auto _ : state)
    {
        // A moving cutoff, as under an envelope or LFO sweep (an unchanged one is skipped).
        cutoff = cutoff > 18000.0f ? 100.0f : cutoff * 1.001f;
        filter.setCutoff (cutoff);
        // Reading a value back from the filter keeps the compiler from discarding the work of
        // setCutoff.
        benchmark::DoNotOptimize (filter.phase.a[5]);
    }
}
BENCHMARK (filterSetCutoff);

void filterProcess (benchmark::State& state)
{
    MultiModeFilter filter;
    filter.prepare (oversampledRate, 480);
    filter.setModelImmediately ((int) state.range (0));
    filter.setCutoff (1200.0f);
    filter.setResonance (0.8f);
    const auto signal = testSignal();
    for (auto _ : state)
        for (float x : signal)
            benchmark::DoNotOptimize (filter.process (x));
    // Each iteration runs 512 samples, so the time shown is per block; the item rate gives the
    // per-sample figure.
    state.SetItemsProcessed (state.iterations() * blockSize);
}
// DenseRange includes both ends, hence the minus one: one run per model index.
BENCHMARK (filterProcess)->DenseRange (0, numFilterModels - 1);

// A long silent tail after a note: must cost the same as any other block (no subnormals).
void filterSilentTail (benchmark::State& state)
{
    MultiModeFilter filter;
    filter.prepare (oversampledRate, 480);
    filter.setModelImmediately ((int) state.range (0));
    filter.setCutoff (300.0f);
    filter.setResonance (0.2f);
    // A single impulse excites the filter, then 4 x 96,000 = 384,000 zero samples, four seconds at
    // this rate, let it decay before timing starts.
    filter.process (1.0f);
    for (int n = 0; n < 4 * (int) oversampledRate; ++n)
        filter.process (0.0f);
    for (auto _ : state)
        for (int n = 0; n < blockSize; ++n)
            benchmark::DoNotOptimize (filter.process (0.0f));
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (filterSilentTail)->DenseRange (0, numFilterModels - 1);

void driveProcess (benchmark::State& state)
{
    DriveStage drive;
    drive.prepare (480);
    drive.setModelImmediately ((int) state.range (0));
    drive.setDriveAmount (driveAmountForDb (18.0f));
    const auto signal = testSignal();
    for (auto _ : state)
        for (float x : signal)
            benchmark::DoNotOptimize (drive.process (x));
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (driveProcess)->DenseRange (0, numDriveModels - 1);

void noiseNextSample (benchmark::State& state)
{
    NoiseSource noise;
    noise.prepare (48000.0, 0xA1B2C3D4u);
    noise.setColour ((int) state.range (0));
    for (auto _ : state)
        for (int n = 0; n < blockSize; ++n)
            benchmark::DoNotOptimize (noise.nextSample());
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (noiseNextSample)->DenseRange (0, numNoiseColours - 1);

void lfoUpdateAndStep (benchmark::State& state)
{
    Lfo lfo;
    lfo.prepare (48000.0, 0x010F010Fu);
    lfo.setTempo (128.0f);
    for (auto _ : state)
        for (int n = 0; n < blockSize; ++n)
        {
            // The fourth argument is false for even n and true for odd n, so no two successive
            // updates get the same arguments, even across the block boundary (511 to 0).
            lfo.update (3.0f, 0.5f, lfoTriangle, (n & 1) != 0, 45.0f);
            benchmark::DoNotOptimize (lfo.nextValue());
        }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (lfoUpdateAndStep);

void dcBlockerProcess (benchmark::State& state)
{
    DcBlocker blocker;
    blocker.prepare (oversampledRate, 15.0f);
    // The signal restarts at its first sample each iteration while the blocker keeps its state.
    const auto signal = testSignal();
    for (auto _ : state)
        for (float x : signal)
            benchmark::DoNotOptimize (blocker.process (x));
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (dcBlockerProcess);
} // namespace
