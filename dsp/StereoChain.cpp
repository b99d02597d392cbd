/*
 * Runs a drive and a filter over the left and right sample at once in SIMD lanes, with the same
 * arithmetic on both sides. take loads the running states of the two scalar stages into lanes,
 * process or processRun advances them, and give writes them back, so samples run between take and
 * give. process works sample by sample and counts down the stages' crossfades; processRun picks
 * both models once for a whole stretch, never looks at a fade, and ends in loops specialised per
 * model pair. Settings come from the left stage alone and serve both sides.
 */
#include "dsp/StereoChain.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace zelvane::dsp
{
namespace
{

/** Lanes 2 and 3 mirror the two sides, so they never take a path the sides do not take. */
inline Float4 pairOf (float left, float right) noexcept { return { left, right, left, right }; }

// One trapezoidal low-pass step: out = G in + (1 - G) s, with the state moved by v twice. From s =
// 0 with G = 0.5, an input of 1 gives v = 0.5, out = 0.5 and s = 1; a second 1 then gives v = 0
// and out = 1. The state changes on each call, so a stage may run once per sample only.
forcedinline Float4 onePole (Float4 in, Float4& s, Float4 bigG) noexcept
{
    const auto v = (in - s) * bigG;
    const auto out = v + s;
    s = flushDenormal (out + v);
    return out;
}

// What four onePole calls in a row would put out for an input of 0, worked out from their states
// alone, with inverseOnePlusG in the place of 1 - G. The feedback can therefore be taken before
// the stages run, without solving a loop for the present sample; the input's own share, G^4 in, is
// left out. Call it before the onePole calls change the states.
forcedinline Float4 feedbackEstimate (const MultiModeFilter::OnePoleGains& g, Float4 s1, Float4 s2, Float4 s3, Float4 s4) noexcept
{
    return (Float4 (g.bigGCubed) * s1 + Float4 (g.bigGSquared) * s2 + Float4 (g.bigG) * s3 + s4) * Float4 (g.inverseOnePlusG);
}

// A k of 0 or below skips the tanh and gives exactly 0. Otherwise the feedback levels off near k
// however large s grows, which bounds the resonance.
forcedinline Float4 saturatedFeedback (float k, Float4 s) noexcept
{
    return k > 0.0f ? Float4 (k) * tanhFastOfFirstPair (s) : Float4 (0.0f);
}

/** Where a lane's result is not finite its states restart and it gives 0, as in the stage. */
forcedinline Float4 keepFinite (Float4 y, std::initializer_list<Float4*> states) noexcept
{
    // A NaN or infinity left in a state would come back with each later sample, so the check runs
    // on every result. With all four lanes finite the mask is 0xf and neither output nor states
    // are touched.
    const auto finite = Float4::isFinite (y);
    if (finite.maskBits() == 0xf)
        return y;

    // The choice is made per lane: a left side that has failed restarts from 0 while the right
    // side's states run on unchanged.
    for (auto* state : states)
        *state = Float4::select (finite, *state, Float4 (0.0f));
    return Float4::select (finite, y, Float4 (0.0f));
}

/** The fold's output from its scaled input u, the step from the previous one and both cosines:
    the difference quotient of the cosine, or where the inputs (nearly) match the sine itself
    (rare: the signal standing still). */
forcedinline Float4 foldOutput (Float4 u, Float4 difference, Float4 cosU1, Float4 cosU) noexcept
{
    // This quotient is the mean of the sine between the previous and the present input, which
    // softens the aliasing of the fold. From 0 to 1.5708 it is (1 - 0) / 1.5708 = 0.637 times the
    // output level, where the sine itself would give 1. A difference of 0 makes the division
    // meaningless here; the block below replaces those lanes.
    auto y = Float4 (drivecurve::foldOutputLevel) * (cosU1 - cosU) / difference;

    const auto close = Float4::abs (difference) < Float4 (drivecurve::foldEqualInputLimit);
    if (const auto bits = close.maskBits(); bits != 0)
    {
        // The vector is taken apart only when some lane is close, and only the flagged lanes are
        // rewritten; the others keep their quotient.
        float out[4], in[4];
        y.store (out);
        u.store (in);
        for (int lane = 0; lane < 4; ++lane)
            if (((bits >> lane) & 1) != 0)
                out[lane] = drivecurve::foldOutputLevel * std::sin (in[lane]);
        y = Float4::load (out);
    }
    return y;
}
} // namespace

// Weighs the two models' outputs for the present position of a fade, with the table if one is set
// and the computed equal-power weights otherwise. It does not move the fade on: the caller lowers
// remaining afterwards, once per sample.
forcedinline Float4 StereoChain::crossfade (Float4 outgoing, Float4 incoming, int remaining, int length) const noexcept
{
    const auto weights = fadeWeights != nullptr ? fadeWeights->weights (remaining, length) : equalPowerWeights (remaining, length);
    return outgoing * Float4 (weights.oldWeight) + incoming * Float4 (weights.newWeight);
}

// The one list that take and give share, Chain being const for give and the stages const for take.
// A running state added to the chain has to be added here, or it is neither loaded nor handed
// back. The states of all filter models are visited, not just those of the active one, so a fade
// or a later change of model finds them.
template <typename Chain, typename Drive, typename Filter, typename Visit>
void StereoChain::visitStatePairs (Chain& chain, Drive& driveLeft, Drive& driveRight, Filter& left, Filter& right,
                                   Visit&& visit) noexcept
{
    // Every running state the chain holds in lanes, with its two stages' own fields.
    visit (chain.lastInput, driveLeft.lastInput, driveRight.lastInput);
    visit (chain.s1, left.ladder.s1, right.ladder.s1);
    visit (chain.s2, left.ladder.s2, right.ladder.s2);
    visit (chain.s3, left.ladder.s3, right.ladder.s3);
    visit (chain.s4, left.ladder.s4, right.ladder.s4);
    visit (chain.d1, left.diode.d1, right.diode.d1);
    visit (chain.d2, left.diode.d2, right.diode.d2);
    visit (chain.d3, left.diode.d3, right.diode.d3);
    visit (chain.d4, left.diode.d4, right.diode.d4);
    visit (chain.lowState, left.diode.lowState, right.diode.lowState);
    visit (chain.t1, left.state.t1, right.state.t1);
    visit (chain.t2, left.state.t2, right.state.t2);
    visit (chain.t3, left.state.t3, right.state.t3);
    visit (chain.t4, left.state.t4, right.state.t4);
    for (size_t i = 0; i < (size_t) numPhaserStages; ++i)
        visit (chain.z[i], left.phase.z[i], right.phase.z[i]);
    visit (chain.phaserLastOutput, left.phase.lastOutput, right.phase.lastOutput);
}

void StereoChain::take (const DriveStage& driveLeft, const DriveStage& driveRight,
                        const MultiModeFilter& filterLeft, const MultiModeFilter& filterRight) noexcept
{
    // The remembered fold cosine has no counterpart in the stages and belongs to whatever ran
    // before. Dropping it makes the next fold sample work out the cosine of its previous input
    // from the lastInput loaded here.
    foldMemoryValid = false;
    visitStatePairs (*this, driveLeft, driveRight, filterLeft, filterRight,
                     [] (Float4& lanes, float left, float right) { lanes = pairOf (left, right); });
}

// Reads lanes 0 and 1 only, as the other two are mirrors. Just the running states go back; the
// fade counters need no copy because process lowers them in the stages themselves.
void StereoChain::give (DriveStage& driveLeft, DriveStage& driveRight,
                        MultiModeFilter& filterLeft, MultiModeFilter& filterRight) const noexcept
{
    visitStatePairs (*this, driveLeft, driveRight, filterLeft, filterRight, [] (const Float4& lanes, float& left, float& right)
                     {
                         left = lanes[0];
                         right = lanes[1];
                     });
}

Float4 StereoChain::process (Float4 x, int order, float driveTrim, float driveMix, float filterMix,
                             DriveStage& driveLeft, DriveStage& driveRight,
                             MultiModeFilter& filterLeft, MultiModeFilter& filterRight) noexcept
{
    // Written out rather than as two lambdas, which the compiler would call out of line.
    if (order == 1)
    {
        // Order 1 is filter then drive, any other value drive then filter. Each step blends as x +
        // (wet - x) * mix, with the trim on the driven signal only: x = 0.5, a drive output of
        // 0.8, trim 0.5 and mix 0.25 give 0.5 + (0.4 - 0.5) * 0.25 = 0.475. Both stages run even
        // at a mix of 0, so their states stay current.
        x = x + (filter (x, filterLeft, filterRight) - x) * Float4 (filterMix);
        return x + (drive (x, driveLeft, driveRight) * Float4 (driveTrim) - x) * Float4 (driveMix);
    }

    x = x + (drive (x, driveLeft, driveRight) * Float4 (driveTrim) - x) * Float4 (driveMix);
    return x + (filter (x, filterLeft, filterRight) - x) * Float4 (filterMix);
}

// Copies only what the given model reads, the cutoff-dependent values from one filter and the
// feedback amount from another. Fields of the other models keep their earlier contents, so a step
// must be set for the same model as the stage later passed to processRun, which picks the fields
// to read.
void StereoChain::FilterStep::set (int model, const MultiModeFilter& coefficients, const MultiModeFilter& feedback) noexcept
{
    switch (model)
    {
        case filterLadder:
            ladder.gains = coefficients.ladder.gains;
            ladder.k = feedback.ladder.k;
            break;
        case filterDiode:
            diode.gains = coefficients.diode.gains;
            diode.lowCoefficient = coefficients.diode.lowCoefficient;
            diode.k = feedback.diode.k;
            break;
        case filterState:
            state.gains = coefficients.state.gains;
            state.k = feedback.state.k;
            break;
        case filterPhase:
            phase.a = coefficients.phase.a;
            phase.feedback = feedback.phase.feedback;
            break;
        default:
            break;
    }
}

// The run with one set of filter settings throughout. The stages are const here: their fades are
// neither read nor counted, so a stretch with a fade running belongs to process.
void StereoChain::processRun (Float4* __restrict samples, int count, int order, float driveTrim, float driveMix,
                              float filterMix, const DriveStage& driveLeft, const MultiModeFilter& filterLeft) noexcept
{
    processRunWithSettings (samples, count, order, driveTrim, driveMix, filterMix, driveLeft, { filterLeft, nullptr, 0 });
}

// One FilterStep serves two samples, the next lying stepStride bytes further on: 6 samples read
// the steps at 0, stepStride and 2 * stepStride. count must be even because filterRun takes
// samples in pairs here. Null steps fall back to the settings of filterLeft.
void StereoChain::processRun (Float4* __restrict samples, int count, int order, float driveTrim, float driveMix,
                              float filterMix, const DriveStage& driveLeft, const MultiModeFilter& filterLeft,
                              const FilterStep* steps, std::ptrdiff_t stepStride) noexcept
{
    jassert (count % 2 == 0);
    processRunWithSettings (samples, count, order, driveTrim, driveMix, filterMix, driveLeft, { filterLeft, steps, stepStride });
}

void StereoChain::processRunWithSettings (Float4* __restrict samples, int count, int order, float driveTrim, float driveMix,
                                          float filterMix, const DriveStage& driveLeft, const RunSettings& settings) noexcept
{
    const auto amount = driveLeft.driveAmount;
    // An amount at or below the limit makes the drive a wire, as driveModel does, and -1 selects
    // the loops built for that. Models without a case of their own end up there too. The drive
    // templates below can thus rely on an amount above the limit.
    const auto model = amount <= drivecurve::unityAmountLimit ? -1 : driveLeft.model;

    switch (model)
    {
        case driveSoft:  processRunWithDrive<driveSoft> (samples, count, order, driveTrim, driveMix, filterMix, amount, settings); break;
        case driveDiode: processRunWithDrive<driveDiode> (samples, count, order, driveTrim, driveMix, filterMix, amount, settings); break;
        case driveFold:  processRunWithDrive<driveFold> (samples, count, order, driveTrim, driveMix, filterMix, amount, settings); break;
        default:         processRunWithDrive<-1> (samples, count, order, driveTrim, driveMix, filterMix, amount, settings); break;
    }
}

// The second half of the choice: with four drive and five filter variants, 20 loops exist, and
// none of them branches on a model per sample.
template <int Drive>
void StereoChain::processRunWithDrive (Float4* __restrict samples, int count, int order, float driveTrim, float driveMix,
                                       float filterMix, float amount, const RunSettings& settings) noexcept
{
    switch (settings.stage.model)
    {
        case filterLadder: processRunWithModels<Drive, filterLadder> (samples, count, order, driveTrim, driveMix, filterMix, amount, settings); break;
        case filterDiode:  processRunWithModels<Drive, filterDiode> (samples, count, order, driveTrim, driveMix, filterMix, amount, settings); break;
        case filterState:  processRunWithModels<Drive, filterState> (samples, count, order, driveTrim, driveMix, filterMix, amount, settings); break;
        case filterPhase:  processRunWithModels<Drive, filterPhase> (samples, count, order, driveTrim, driveMix, filterMix, amount, settings); break;
        default:           processRunWithModels<Drive, -1> (samples, count, order, driveTrim, driveMix, filterMix, amount, settings); break;
    }
}

namespace
{
/** The settings of model Filter in a MultiModeFilter or a FilterStep (the ladder's for a model
    that reads none). */
template <int Filter, typename Holder>
const auto& settingsOf (const Holder& holder) noexcept
{
    if constexpr (Filter == filterDiode)
        return holder.diode;
    else if constexpr (Filter == filterState)
        return holder.state;
    else if constexpr (Filter == filterPhase)
        return holder.phase;
    else
        return holder.ladder;
}
} // namespace

// filterModel with the model known at compile time. The two must list the same models, or process
// and processRun would sound different. For -1 the settings are not read and x passes through.
template <int Filter, typename Settings>
forcedinline Float4 StereoChain::filterFixedModel (Float4 x, const Settings& m) noexcept
{
    if constexpr (Filter == filterLadder)
        return ladder (x, m);
    else if constexpr (Filter == filterDiode)
        return diode (x, m);
    else if constexpr (Filter == filterState)
        return cascade (x, m);
    else if constexpr (Filter == filterPhase)
        return phaser (x, m);
    else
        return x;
}

template <int Filter, int Wire, typename Settings>
forcedinline Float4 StereoChain::filterRunStep (Float4 x, const Settings& m, Float4 filterShare, Float4 trim,
                                                Float4 driveShare) noexcept
{
    // The filter step of process() without a crossfade, with a wire drive (y = x) before it
    // (Wire 1) or after it (Wire 2), or none (0).
    if constexpr (Wire == 1)
    {
        // The wire itself needs no previous input, but it is recorded all the same: give hands it
        // to the stages, and a fold that takes over later starts its difference from it.
        lastInput = x;
        x = x + (x * trim - x) * driveShare;
    }
    auto y = x + (filterFixedModel<Filter> (x, m) - x) * filterShare;
    if constexpr (Wire == 2)
    {
        // With the filter first, the drive's input is the filtered and blended y, so that is what
        // has to be remembered, before the trim changes it.
        lastInput = y;
        y = y + (y * trim - y) * driveShare;
    }
    return y;
}

template <int Filter, int Wire>
forcedinline void StereoChain::filterRun (Float4* __restrict samples, int count, Float4 filterShare, Float4 trim,
                                          Float4 driveShare, const RunSettings& settings) noexcept
{
    // The stage's settings hold for the whole run, a FilterStep for the two samples of its host
    // sample.
    if (settings.steps == nullptr)
    {
        const auto& m = settingsOf<Filter> (settings.stage);
        for (int i = 0; i < count; ++i)
            samples[i] = filterRunStep<Filter, Wire> (samples[i], m, filterShare, trim, driveShare);
        return;
    }

    // The stride counts bytes, so the walk goes through a char pointer; the steps may then sit
    // inside larger records.
    const auto* at = reinterpret_cast<const char*> (settings.steps);
    for (int i = 0; i < count; i += 2, at += settings.stride)
    {
        const auto& m = settingsOf<Filter> (*reinterpret_cast<const FilterStep*> (at));
        samples[i] = filterRunStep<Filter, Wire> (samples[i], m, filterShare, trim, driveShare);
        samples[i + 1] = filterRunStep<Filter, Wire> (samples[i + 1], m, filterShare, trim, driveShare);
    }
}

template <int Drive, int Filter>
void StereoChain::processRunWithModels (Float4* __restrict samples, int count, int order, float driveTrim, float driveMix,
                                        float filterMix, float amount, const RunSettings& settings) noexcept
{
    // The steps of process() and drive() without a crossfade.
    const Float4 trim (driveTrim), driveShare (driveMix), filterShare (filterMix);

    // A wire drive is a mere gain blend, so it is folded into the filter's loop and the samples
    // are walked once. A real drive gets a pass of its own. Splitting the passes changes no
    // sample, since drive and filter share no running state.
    if constexpr (Drive < 0)
    {
        if (order == 1)
            filterRun<Filter, 2> (samples, count, filterShare, trim, driveShare, settings);
        else
            filterRun<Filter, 1> (samples, count, filterShare, trim, driveShare, settings);
    }
    else
    {
        // The drive keeps no state but its latest input (and the fold's cosine of it), so it
        // runs over the whole stretch on its own, two samples at a time.
        if (order == 1)
            filterRun<Filter, 0> (samples, count, filterShare, trim, driveShare, settings);

        int i = 0;
        for (; i + 2 <= count; i += 2)
        {
            // Packs L0 R0 of this sample and L1 R1 of the next into one vector, in place of the
            // mirrored lanes, so one evaluation of the drive covers two samples.
            const auto x = Float4::lowHalves (samples[i], samples[i + 1]);
            const auto driven = x + (driveTwoSamples<Drive> (x, amount) * trim - x) * driveShare;
            // Back to the mirrored layout L0 R0 L0 R0, which the filter pass and the caller
            // expect.
            samples[i] = Float4::shuffle<0, 1, 0, 1> (driven);
            samples[i + 1] = Float4::shuffle<2, 3, 2, 3> (driven);
        }
        // At most one sample is left, when count is odd. lastInput is set after driveModel because
        // the fold still needs the sample before x.
        for (; i < count; ++i)
        {
            const auto x = samples[i];
            const auto y = driveModel (Drive, x, amount);
            lastInput = x;
            samples[i] = x + (y * trim - x) * driveShare;
        }

        if (order != 1)
            filterRun<Filter, 0> (samples, count, filterShare, trim, driveShare, settings);
    }
}

template <int Drive>
forcedinline Float4 StereoChain::driveTwoSamples (Float4 x, float amount) noexcept
{
    // Lanes: left and right of one sample, then of the next. The results are driveModel's for
    // each sample, and the running state ends as two calls of it would leave it (mirrored lanes).
    const auto previous = Float4::lowHalves (lastInput, x);
    // Must follow the line above, which still needs the old value. From here on lastInput is
    // already the second sample, so nothing below may use it as the previous input.
    lastInput = Float4::shuffle<2, 3, 2, 3> (x);

    // All four lanes differ here, so the full tanhFast is used where driveModel, on mirrored
    // lanes, makes do with the first pair.
    if constexpr (Drive == driveSoft)
        return tanhFast (Float4 (amount) * x) / Float4 (amount);

    if constexpr (Drive == driveFold)
    {
        const Float4 k ((amount - 1.0f) * drivecurve::foldGainPerDrive + 1.0f);
        const auto u = k * x;
        const auto u1 = k * previous;
        const auto difference = u - u1;
        // Computed before the previous cosines because its first half, the cosine of the first
        // sample, is also the previous cosine of the second.
        const auto cosU = cosRadians (u);

        // The first sample's previous cosine is the one remembered, unless the drive has moved;
        // the second's is the first's own.
        const auto firstPrevious = foldMemoryValid && (Float4::equal (u1, foldArgument).maskBits() & 0x3) == 0x3
                                       ? foldCosine
                                       : cosRadians (u1);
        // Lanes 0 and 1 get the cosine from before this pair, lanes 2 and 3 that of the pair's
        // first sample. Only the lower half of firstPrevious is used, which is why the comparison
        // above masks with 0x3.
        const auto cosU1 = Float4::lowHalves (firstPrevious, cosU);
        // Stored mirrored, so that driveModel, which compares all four lanes, can pick the memory
        // up for an odd last sample or in a later process call.
        foldArgument = Float4::shuffle<2, 3, 2, 3> (u);
        foldCosine = Float4::shuffle<2, 3, 2, 3> (cosU);
        foldMemoryValid = true;
        return foldOutput (u, difference, cosU1, cosU);
    }

    // Reached by the diode alone, which depends on nothing but its present input; that lastInput
    // has already moved on does not matter to it.
    return driveModel (Drive, x, amount);
}

//==============================================================================
forcedinline Float4 StereoChain::drive (Float4 x, DriveStage& left, DriveStage& right) noexcept
{
    const auto amount = left.driveAmount;
    if (! left.fade.isRunning())
    {
        const auto y = driveModel (left.model, x, amount);
        lastInput = x;
        return y;
    }

    // While a fade runs both models see the same x and the same lastInput, so lastInput may only
    // be replaced after the second of them.
    const auto incoming = driveModel (left.model, x, amount);
    const auto outgoing = driveModel (left.previousModel, x, amount);
    const auto y = crossfade (outgoing, incoming, left.fade.remaining, left.fade.length);
    lastInput = x;
    // The weights were taken with the value before the countdown. The right stage's counter is
    // never read here but moves along, so that both stages agree on where the fade stands.
    --left.fade.remaining;
    --right.fade.remaining;
    return y;
}

// The drive without fade, trim or mix. It reads lastInput but leaves updating it to the caller,
// after the last call for a sample; only the fold's cosine memory is written here.
forcedinline Float4 StereoChain::driveModel (int model, Float4 x, float amount) noexcept
{
    if (amount <= drivecurve::unityAmountLimit)
        return x;

    switch (model)
    {
        case driveSoft:
            // Dividing by the amount keeps small signals near their own level while large ones are
            // held near 1 / amount: amount 4 and x = 0.5 give tanh (2) / 4, about 0.241.
            return tanhFastOfFirstPair (Float4 (amount) * x) / Float4 (amount);

        case driveDiode:
        {
            // Finds the v at which v - u plus the diode current is 0, by Newton's method starting
            // from v = u. It takes exactly two steps with no test for convergence, so the cost
            // does not depend on the signal.
            const auto u = Float4 (amount) * x * Float4 (0.5f);
            auto v = u;
            for (int step = 0; step < 2; ++step)
            {
                // The clamp bounds the exponential in both directions, which keeps e from
                // overflowing and keeps the division by e below finite.
                const auto e = expFast (Float4::clamp (v * Float4 (drivecurve::inverseThermalVoltage), Float4 (-drivecurve::diodeExponentLimit),
                                                       Float4 (drivecurve::diodeExponentLimit)));
                const auto reverse = Float4 (drivecurve::diodeAsymmetry) / e;
                v = v - (v - u + Float4 (drivecurve::diodeScale) * (e - reverse)) / (Float4 (1.0f) + Float4 (drivecurve::diodeDerivativeScale) * (e + reverse));
            }
            // Undoes the gain of amount / 2 applied to u: with amount 4 and x = 0.5, u is 1, and a
            // v that stayed at 1 would come back as 2 / 4 * 1 = 0.5 before the trim.
            return Float4 (2.0f / std::max (amount, 1.0f)) * v * Float4 (drivecurve::diodeOutputTrim);
        }

        case driveFold:
        {
            // The gain into the fold grows in a straight line with the amount and is exactly 1 at
            // amount 1.
            const Float4 k ((amount - 1.0f) * drivecurve::foldGainPerDrive + 1.0f);
            const auto u = k * x;
            const auto u1 = k * lastInput;
            const auto difference = u - u1;

            // cos (k x[n-1]) is the cosine the previous sample took, unless the drive has moved.
            const auto cosU1 = foldMemoryValid && Float4::equal (u1, foldArgument).maskBits() == 0xf ? foldCosine : cosRadians (u1);
            const auto cosU = cosRadians (u);
            // Written only after cosU1 has been chosen, since that choice compares with the old
            // argument.
            foldArgument = u;
            foldCosine = cosU;
            foldMemoryValid = true;
            return foldOutput (u, difference, cosU1, cosU);
        }

        default:
            return x;
    }
}

//==============================================================================
forcedinline Float4 StereoChain::filter (Float4 x, MultiModeFilter& left, MultiModeFilter& right) noexcept
{
    // Without a fade only the active model's states advance; those of the others stand still.
    if (! left.fade.isRunning())
        return filterModel (left.model, x, left);

    // Both models run on the same input, each on states of its own, so neither disturbs the other.
    // This relies on model and previousModel being different: the same model twice would advance
    // its states twice in one sample.
    const auto incoming = filterModel (left.model, x, left);
    const auto outgoing = filterModel (left.previousModel, x, left);
    const auto y = crossfade (outgoing, incoming, left.fade.remaining, left.fade.length);
    --left.fade.remaining;
    --right.fade.remaining;
    return y;
}

forcedinline Float4 StereoChain::filterModel (int model, Float4 x, const MultiModeFilter& settings) noexcept
{
    switch (model)
    {
        case filterLadder: return ladder (x, settings.ladder);
        case filterDiode:  return diode (x, settings.diode);
        case filterState:  return cascade (x, settings.state);
        case filterPhase:  return phaser (x, settings.phase);
        default:           return x;
    }
}

forcedinline Float4 StereoChain::ladder (Float4 x, const MultiModeFilter::Ladder& m) noexcept
{
    // The input gain of 1 + k / 2 makes up for level the feedback takes away: k = 2 feeds 2x less
    // twice the saturated estimate into the first stage.
    const Float4 bigG (m.gains.bigG);

    // Without resonance the input is x itself: (1 + 0) x - 0.
    const auto in = m.k > 0.0f ? Float4 (1.0f + 0.5f * m.k) * x - saturatedFeedback (m.k, feedbackEstimate (m.gains, s1, s2, s3, s4))
                               : x;
    // Evaluated from the inside out, s1 to s4, each stage taking the output of the one before in
    // the same sample.
    const auto y = onePole (onePole (onePole (onePole (in, s1, bigG), s2, bigG), s3, bigG), s4, bigG);
    return keepFinite (y, { &s1, &s2, &s3, &s4 });
}

forcedinline Float4 StereoChain::diode (Float4 x, const MultiModeFilter::Diode& m) noexcept
{
    const Float4 bigG (m.gains.bigG);
    auto in = x; // without resonance: x - knee 0
    if (m.k > 0.0f)
    {
        const auto s = feedbackEstimate (m.gains, d1, d2, d3, d4);
        // Negative feedback gets a knee of its own. Dividing by it before the tanh and multiplying
        // after leaves the slope around 0 as it is and moves only the ceiling, to knee * k. With a
        // knee of 0.5, s = -1 would give 0.5 * tanh (-2) = -0.48 times k in place of -0.76.
        const auto positive = Float4 (0.0f) <= s;
        const auto knee = Float4::select (positive, Float4 (1.0f), Float4 (filtercurve::diodeNegativeKnee));
        const auto inverseKnee = Float4::select (positive, Float4 (1.0f), Float4 (1.0f / filtercurve::diodeNegativeKnee));
        in = x - knee * saturatedFeedback (m.k, s * inverseKnee);
    }
    const auto y = onePole (onePole (onePole (onePole (in, d1, bigG), d2, bigG), d3, bigG), d4, bigG);

    // lowState follows the slow part of y, and a share of it is subtracted below, which thins the
    // bass. It is among the states keepFinite clears, as a bad value in it would otherwise spoil
    // each later output.
    lowState = flushDenormal (lowState + (y - lowState) * Float4 (m.lowCoefficient));
    const auto out = (y - Float4 (filtercurve::diodeLowCut) * lowState) * Float4 (filtercurve::diodeOutputTrim);
    return keepFinite (out, { &d1, &d2, &d3, &d4, &lowState });
}

forcedinline Float4 StereoChain::cascade (Float4 x, const MultiModeFilter::State& m) noexcept
{
    const Float4 bigG (m.gains.bigG);
    // The feedback here is the last stage's stored state itself, not an estimate of the output as
    // in the ladder and the diode, and the input gets no make-up gain.
    const auto in = x - saturatedFeedback (m.k, t4);
    const auto y = onePole (onePole (onePole (onePole (in, t1, bigG), t2, bigG), t3, bigG), t4, bigG);
    return keepFinite (y * Float4 (filtercurve::stateOutputTrim), { &t1, &t2, &t3, &t4 });
}

forcedinline Float4 StereoChain::phaser (Float4 x, const MultiModeFilter::Phase& m) noexcept
{
    // The feedback is the all-pass chain's output from the sample before, taken ahead of the blend
    // with the dry input.
    auto signal = x - Float4 (m.feedback) * phaserLastOutput;
    for (size_t i = 0; i < (size_t) numPhaserStages; ++i)
    {
        const Float4 a (m.a[i]);
        // A first-order all-pass with a single state: it leaves the level of every frequency alone
        // and turns only its phase. y needs the old z, so the state is rewritten afterwards.
        const auto y = z[i] - a * signal;
        z[i] = flushDenormal (signal + a * y);
        signal = y;
    }

    // Equal parts of dry and phase-turned signal: where the chain has turned a frequency by half a
    // cycle the two cancel, which makes the notches.
    const auto out = (signal + x) * Float4 (0.5f);
    phaserLastOutput = flushDenormal (signal);

    // The rule of keepFinite applied to the array of stages. Stages and fed-back output restart
    // together, because one non-finite value left in the loop would return with the next sample.
    const auto finite = Float4::isFinite (signal);
    if (finite.maskBits() == 0xf)
        return out;

    for (auto& state : z)
        state = Float4::select (finite, state, Float4 (0.0f));
    phaserLastOutput = Float4::select (finite, phaserLastOutput, Float4 (0.0f));
    return Float4::select (finite, out, Float4 (0.0f));
}
} // namespace zelvane::dsp
