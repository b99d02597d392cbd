#pragma once

#include "dsp/DriveStage.h"
#include "dsp/EqualPowerFadeTable.h"
#include "dsp/Float4.h"
#include "dsp/MultiModeFilter.h"

#include <cstddef>

namespace zelvane::dsp
{
/** The voice's drive and filter for both sides at once, in SIMD lanes (0 left, 1 right; 2 and 3
    idle). It runs the running state of a left and a right DriveStage and MultiModeFilter, which
    stay the home of everything else: models, crossfade counters, drive amount, coefficients and
    feedback are read from them (the two sides share all of these), and the crossfade counters
    are counted down on them. The samples are bit for bit those of the two stages run one after
    the other. Audio thread only; nothing allocates.

    Use: take() the stages' running state, process() any number of samples, give() it back before
    the stages are used on their own again. */
class StereoChain
{
public:
    /** Copies the running state of the four stages into the lanes. */
    void take (const DriveStage& driveLeft, const DriveStage& driveRight,
               const MultiModeFilter& filterLeft, const MultiModeFilter& filterRight) noexcept;

    /** Copies the lanes' running state back into the four stages. */
    void give (DriveStage& driveLeft, DriveStage& driveRight,
               MultiModeFilter& filterLeft, MultiModeFilter& filterRight) const noexcept;

    /** One sample of both sides through drive then filter (order 0) or filter then drive
        (order 1): drive step x + (drive (x) trim - x) driveMix, filter step x + (filter (x) - x)
        filterMix. Settings come from the left stages, counters move on all four. */
    Float4 process (Float4 x, int order, float driveTrim, float driveMix, float filterMix,
                    DriveStage& driveLeft, DriveStage& driveRight,
                    MultiModeFilter& filterLeft, MultiModeFilter& filterRight) noexcept;

    /** process() of count samples in place, for a stretch in which none of the four stages runs
        a crossfade and the settings hold still: the same samples, with the models fixed for the
        whole stretch. */
    void processRun (Float4* __restrict samples, int count, int order, float driveTrim, float driveMix, float filterMix,
                     const DriveStage& driveLeft, const MultiModeFilter& filterLeft) noexcept;

    /** The running filter model's settings for one host sample of a moving run. Only the
        fields that model's samples read are filled in (see set). */
    struct FilterStep
    {
        MultiModeFilter::Ladder ladder;
        MultiModeFilter::Diode diode;
        MultiModeFilter::State state;
        MultiModeFilter::Phase phase;

        /** Takes `model`'s coefficients from `coefficients` and its feedback from `feedback`
            (the two may be one filter). An unknown model takes nothing. */
        void set (int model, const MultiModeFilter& coefficients, const MultiModeFilter& feedback) noexcept;
    };

    /** processRun over host samples whose filter cutoff and resonance may differ: samples 2h and
        2h + 1 take the running model's settings from the FilterStep at steps + h x stepStride
        bytes (so the steps may sit inside larger per-host-sample records); filterLeft gives only
        the model, and nothing else of it is read. count is even. */
    void processRun (Float4* __restrict samples, int count, int order, float driveTrim, float driveMix, float filterMix,
                     const DriveStage& driveLeft, const MultiModeFilter& filterLeft, const FilterStep* steps,
                     std::ptrdiff_t stepStride) noexcept;

    /** The crossfades' weights, when the owner has them worked out (otherwise each is computed). */
    const EqualPowerFadeTable* fadeWeights = nullptr;

private:
    Float4 crossfade (Float4 outgoing, Float4 incoming, int remaining, int length) const noexcept;
    /** Where a run's filter settings come from: the stage's own (stride 0, for the whole run) or
        one FilterStep per host sample. */
    struct RunSettings
    {
        const MultiModeFilter& stage;
        const FilterStep* steps;
        std::ptrdiff_t stride;
    };
    void processRunWithSettings (Float4* __restrict samples, int count, int order, float driveTrim, float driveMix,
                                 float filterMix, const DriveStage& driveLeft, const RunSettings& settings) noexcept;
    template <int Drive>
    void processRunWithDrive (Float4* __restrict samples, int count, int order, float driveTrim, float driveMix,
                              float filterMix, float amount, const RunSettings& settings) noexcept;
    template <int Drive, int Filter>
    void processRunWithModels (Float4* __restrict samples, int count, int order, float driveTrim, float driveMix,
                               float filterMix, float amount, const RunSettings& settings) noexcept;
    template <int Filter, int Wire>
    void filterRun (Float4* __restrict samples, int count, Float4 filterShare, Float4 trim, Float4 driveShare,
                    const RunSettings& settings) noexcept;
    template <int Filter, int Wire, typename Settings>
    Float4 filterRunStep (Float4 x, const Settings& settings, Float4 filterShare, Float4 trim, Float4 driveShare) noexcept;
    template <int Filter, typename Settings>
    Float4 filterFixedModel (Float4 x, const Settings& settings) noexcept;
    /** driveModel of two samples at once (lanes: both sides of one, then of the next). */
    template <int Drive>
    Float4 driveTwoSamples (Float4 x, float amount) noexcept;
    Float4 drive (Float4 x, DriveStage& left, DriveStage& right) noexcept;
    Float4 driveModel (int model, Float4 x, float amount) noexcept;
    Float4 filter (Float4 x, MultiModeFilter& left, MultiModeFilter& right) noexcept;
    Float4 filterModel (int model, Float4 x, const MultiModeFilter& settings) noexcept;
    Float4 ladder (Float4 x, const MultiModeFilter::Ladder& settings) noexcept;
    Float4 diode (Float4 x, const MultiModeFilter::Diode& settings) noexcept;
    Float4 cascade (Float4 x, const MultiModeFilter::State& settings) noexcept;
    Float4 phaser (Float4 x, const MultiModeFilter::Phase& settings) noexcept;

    /** Calls visit (lanes, left, right) for each running state of the chain (lanes 0 and 1 hold
        the left and right stage's) with the stages' own field; take and give share the list. */
    template <typename Chain, typename Drive, typename Filter, typename Visit>
    static void visitStatePairs (Chain& chain, Drive& driveLeft, Drive& driveRight, Filter& left, Filter& right,
                                 Visit&& visit) noexcept;

    Float4 lastInput;                            // drive
    Float4 foldArgument, foldCosine;             // the fold's latest scaled input and its cosine
    bool foldMemoryValid = false;
    Float4 s1, s2, s3, s4;                       // ladder
    Float4 d1, d2, d3, d4, lowState;             // diode
    Float4 t1, t2, t3, t4;                       // state
    Float4 z[numPhaserStages], phaserLastOutput; // phase
};
} // namespace zelvane::dsp
