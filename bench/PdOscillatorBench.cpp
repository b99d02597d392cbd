#include "dsp/PdOscillator.h"
#include "dsp/PhaseDistortion.h"
#include <benchmark/benchmark.h>

using namespace zelvane::dsp;

namespace
{
/** One host block (512 samples at 44.1 kHz) of the engine's oscillator load: four oscillators,
    two oversampled samples per host sample, oscillator 2 synced, drift on. */
void fourSyncedOscillatorsOneBlock (benchmark::State& state)
{
    const int shape = (int) state.range (0);
    PdOscillator oscillators[4];
    for (auto& osc : oscillators)
    {
        osc.prepare (88200.0);
        osc.shape = shape;
        osc.loudness = waveLoudnessTable()[(size_t) shape];
        osc.frequency = 220.0f;
        osc.driftAmount = 0.5f;
        osc.dcwEnv.setParameters ({ 0.0f, 0.0f, 1.0f, 0.1f });
        osc.dcwEnv.noteOn();
    }
    for (int i : { 2, 3 })
    {
        oscillators[i].frequency = 331.0f;
        oscillators[i].syncPartner = &oscillators[i - 2];
        oscillators[i].syncEnabled = true;
    }

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int n = 0; n < 2 * 512; ++n)
            for (auto& osc : oscillators)
                sum += osc.nextSample();
        benchmark::DoNotOptimize (sum);
    }
}
} // namespace

BENCHMARK (fourSyncedOscillatorsOneBlock)->DenseRange (0, numWaveShapes - 1);
