/*
 * Renders two phase-distortion oscillators in stereo, four voices at a time in the lanes of a
 * Float4: lanes 0 and 1 are oscillator 1 left and right, lanes 2 and 3 oscillator 2. Each sample
 * runs in a fixed order: phase step with drift, hard sync, DCW, wave, sync correction, phase
 * advance. stepLanes does this on the members for one sample, while renderOneShape and
 * renderInPairs repeat it in loops on a local RunningState that is written back at the end. render
 * and renderHostSamples choose among them by shape and sync. A change to the arithmetic in one
 * path has to be made in the others too, or the sound changes with the path taken.
 */
#include "dsp/PdOscillatorBank.h"
#include "dsp/PdLaneKernels.h"

#include <algorithm>
#include <cmath>

namespace zelvane::dsp
{
using namespace pdlanes;

namespace
{
// The same constants as the single oscillator's: drift smoothing at 0.3 Hz, up to 15 cents of
// drift, phase bending faded out above 1/60 of the rate, pulse widths kept within 0.05..0.95.
constexpr float driftCutoffRadiansPerSecond = 1.8849558f;
// 15 cents are 0.0125 octave, a frequency factor of 2^0.0125, about 1.0087.
constexpr float driftOctavesAtFullScale = 15.0f / 1200.0f;
constexpr float depthLimitSlope = 60.0f;

// The comparison is written so that a NaN width fails it and gives 0.05; std::min alone would not
// promise that.
inline float safePulseWidth (float width) noexcept { return width > 0.05f ? std::min (width, 0.95f) : 0.05f; }

// Repeats each constant across all lanes of its array, so the kernels can load a whole vector from
// memory instead of spreading a scalar each time.
PdLaneConstants makePdLaneConstants() noexcept
{
    PdLaneConstants c {};
    const auto spread = [] (PdLaneConstants::Lanes& lanes, float value)
    {
        for (auto& x : lanes)
            x = value;
    };
    spread (c.octaves, driftOctavesAtFullScale);
    spread (c.ln2, (float) fastmath::ln2);
    spread (c.sixth, 1.0f / 6.0f);
    spread (c.halfScale, 65536.0f);
    spread (c.toUnit, 0x1.0p-32f);
    // As a float this lies just under 1. It caps a random value that rounding has lifted to
    // exactly 1, as the scalar nextDriftValue does.
    spread (c.belowOne, (float) 0.9999999);
    spread (c.two, 2.0f);
    spread (c.limitSlope, depthLimitSlope);
    return c;
}

// Computes many phases of one fixed set-up: blocks of four in vector lanes, then the remainder one
// by one. With a count of 10, two blocks cover 0 to 7 and the scalar loop does 8 and 9, so nothing
// is read or written past count. Shape is a template argument, so the choice of wave is known when
// the loop is compiled.
template <int Shape>
void wavesOfOneSetup (const PdWaveSetup& setup, const float* phases, float* out, int count) noexcept
{
    const WaveSetups setups { Float4 (setup.corner), Float4 (setup.slopeBelow), Float4 (setup.slopeAbove),
                              Float4 (setup.narrowing), Float4 (setup.resonance) };
    int i = 0;
    for (; i + 4 <= count; i += 4)
        waveOfShape (Shape, setups, Float4::load (phases + i)).store (out + i);
    for (; i < count; ++i)
        out[i] = phaseDistortionWave (setup, phases[i]);
}
} // namespace

// A global filled by a function call. Static initialisers in other source files may run before it
// and would then read zeros, so no rendering should happen that early.
PdLaneConstants pdlanes::pdLaneConstants = makePdLaneConstants();

// The shape is chosen once, outside the loops, and setup.shape must agree with the set-up's other
// fields. A shape without a case writes zeros, so out is filled for any index.
void phaseDistortionWaves (const PdWaveSetup& setup, const float* phases, float* out, int count) noexcept
{
    switch (setup.shape)
    {
        case saw:          wavesOfOneSetup<saw> (setup, phases, out, count); break;
        case square:       wavesOfOneSetup<square> (setup, phases, out, count); break;
        case pulse:        wavesOfOneSetup<pulse> (setup, phases, out, count); break;
        case sinePulse:    wavesOfOneSetup<sinePulse> (setup, phases, out, count); break;
        case halfSine:     wavesOfOneSetup<halfSine> (setup, phases, out, count); break;
        case resSaw:       wavesOfOneSetup<resSaw> (setup, phases, out, count); break;
        case resTriangle:  wavesOfOneSetup<resTriangle> (setup, phases, out, count); break;
        case resTrapezoid: wavesOfOneSetup<resTrapezoid> (setup, phases, out, count); break;
        case pwm:          wavesOfOneSetup<pwm> (setup, phases, out, count); break;
        default:
            for (int i = 0; i < count; ++i)
                out[i] = 0.0f;
            break;
    }
}

// Needs the inverse rate before the drift coefficient, and that before the noise gain. A rate that
// is not positive gives an inverse of 0, so phases stand still and drift is off, and the envelopes
// keep their former rate. The cached set-ups may stay because they depend on shape and DCW, not on
// the rate.
void PdOscillatorBank::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    inverseSampleRate = newSampleRate > 0.0 ? (float) (1.0 / newSampleRate) : 0.0f;
    phase = Float4 (0.0f);
    driftState = Float4 (0.0f);

    if (newSampleRate > 0.0)
        for (auto& env : dcwEnv)
            env.setSampleRate (newSampleRate);

    driftCoefficient = std::clamp (driftCutoffRadiansPerSecond * inverseSampleRate, 0.0f, 1.0f);
    // One-pole smoothing with coefficient a scales the variance of white noise by a / (2 - a), and
    // uniform noise in -1..1 has variance 1/3. This gain therefore leaves a standard deviation of
    // 1/3, so three deviations reach about 1. At 88200 Hz a is about 0.0000214 and the gain about
    // 177.
    driftNoiseGain = driftCoefficient > 0.0f ? std::sqrt ((2.0f - driftCoefficient) / (3.0f * driftCoefficient)) : 0.0f;
    wrapped = Float4 (0.0f);
    lastStart = lastIncrement = Float4 (0.0f);
    pendingSyncCorrection = Float4 (0.0f);
}

// Sets only the phases, with left and right of an oscillator starting together. The wrap record
// and any pending sync correction of the last sample stay as they are.
void PdOscillatorBank::setPhases (float oscillator1Phase, float oscillator2Phase) noexcept
{
    phase = Float4 (oscillator1Phase, oscillator1Phase, oscillator2Phase, oscillator2Phase);
}

void PdOscillatorBank::setShape (int pair, int newShape, float newLoudness) noexcept
{
    // The cached set-ups are otherwise checked against the DCW alone, so a new shape at an
    // unchanged DCW would go on using the old shape's set-up without this flag.
    if (shape[(size_t) pair] != newShape)
        setupsValid = false;

    shape[(size_t) pair] = newShape;
    // The other pair's gain is read from its left lane before the whole vector is rebuilt; both
    // lanes of a pair hold the same gain.
    const auto other = loudness[pair == oscillator1 ? 2 : 0];
    loudness = pair == oscillator1 ? Float4 (newLoudness, newLoudness, other, other)
                                   : Float4 (other, other, newLoudness, newLoudness);
}

// Takes bits 16 to 47 of the 48-bit state as a fraction and maps it to -1 up to just below 1: a
// field of 0x80000000 gives 0.5 and so 0. The largest fields round up to 2^32 when converted to
// float, which would give exactly 1, hence the cap.
float PdOscillatorBank::nextDriftValue (std::uint64_t& rng) noexcept
{
    rng = lcg48 (rng);
    const float unit = std::min ((float) (std::uint32_t) (rng >> 16) * 0x1.0p-32f, (float) 0.9999999);
    return unit * 2.0f - 1.0f;
}

// Advances all four generator states by one step. With SSE2 each register holds two 64-bit states;
// the loads are unaligned because the array only promises the alignment of its elements, and the
// stores put the advanced states back for the next sample.
forcedinline Float4 PdOscillatorBank::nextDriftNoise (std::array<std::uint64_t, numLanes>& rng) noexcept
{
#if ZELVANE_FLOAT4_SSE2
    const DriftNoise maker;
    auto* lanes = reinterpret_cast<__m128i*> (rng.data());
    auto first = _mm_loadu_si128 (lanes), second = _mm_loadu_si128 (lanes + 1);
    const auto noise = maker.next (first, second);
    _mm_storeu_si128 (lanes, first);
    _mm_storeu_si128 (lanes + 1, second);
    return noise;
#else
    return { nextDriftValue (rng[osc1Left]), nextDriftValue (rng[osc1Right]),
             nextDriftValue (rng[osc2Left]), nextDriftValue (rng[osc2Right]) };
#endif
}

forcedinline Float4 PdOscillatorBank::nextDriftFactor (std::array<std::uint64_t, numLanes>& rng, Float4& state) const noexcept
{
    return driftFactorOf (nextDriftNoise (rng), state, Float4 (driftNoiseGain), Float4 (driftCoefficient),
                          Float4 (driftAmount), Float4 (1.0f));
}

// Tells how far into the sample the cycle boundary was crossed. From 0.9 with a step of 0.2 the
// phase reaches 1.1, so the crossing came at 1 - 0.1 / 0.2 = 0.5. Backwards from 0.1 with a step
// of -0.4 it came at 0.1 / 0.4 = 0.25. Without a crossing the result is 0, which also is a valid
// fraction, so callers test for the wrap first.
float PdOscillatorBank::wrapFractionOf (float start, float increment) noexcept
{
    // The single oscillator's rule, for a cycle that began inside the sample from start.
    const float advanced = start + increment;
    if (advanced >= 1.0f)
        return increment > 0.0f ? std::clamp (1.0f - (advanced - 1.0f) / increment, 0.0f, 1.0f) : 0.0f;
    if (advanced < 0.0f)
        return std::clamp (start / -increment, 0.0f, 1.0f);
    return 0.0f;
}

// The wave without gain or band-limiting, used by syncLane to measure the height of a restart's
// step. It builds a fresh set-up on every call, which is affordable only because restarts are
// rare.
float PdOscillatorBank::rawWave (int lane, float atPhase, float dcw) noexcept
{
    if (shapeOfLane (lane) == pwm)
        return atPhase < safePulseWidth (pulseWidth[lane]) ? 1.0f : -1.0f;

    return phaseDistortionWave (makePdWaveSetup (shapeOfLane (lane), dcw, resonanceRatio), atPhase);
}

// Restarts one lane at the moment its partner wrapped. The lane has run for the rest of the sample
// since then, so with a fraction of 0.25 and a step of 0.02 its new phase is 0.75 * 0.02 = 0.015.
// A negative step lands just below 1 through wrapPhase.
void PdOscillatorBank::syncLane (int lane, float partnerWrapFraction, float laneIncrement, float* phases,
                                 LaneSync& sync) noexcept
{
    const float fraction = std::clamp (partnerWrapFraction, 0.0f, 1.0f);
    // This is still the DCW of the sample before, since sync runs ahead of the DCW update. Both
    // wave readings use it, so the jump measures the change of phase alone.
    const float dcw = effectiveDcw[lane];
    const float before = rawWave (lane, phases[lane], dcw);
    phases[lane] = dsp::wrapPhase ((1.0f - fraction) * laneIncrement);
    sync.jump = rawWave (lane, phases[lane], dcw) - before;
    sync.restartDistance = 1.0f - fraction;
    sync.synced = true;
}

// Makes one set of five vectors that serves both pairs. With equal shapes one calculation covers
// all lanes; otherwise both shapes are worked out for four lanes and the mask keeps each pair's
// own half. setupDcw records the DCWs the result belongs to.
forcedinline void PdOscillatorBank::remakeSetups (Float4 dcw) noexcept
{
    // Each pair's set-up for its own shape and the lanes' DCWs.
    auto setups = setupsForShape (shape[oscillator1], dcw);
    if (shape[oscillator2] != shape[oscillator1])
    {
        const auto second = setupsForShape (shape[oscillator2], dcw);
        const auto first = firstPairMask();
        setups = { Float4::select (first, setups.corner, second.corner), Float4::select (first, setups.slopeBelow, second.slopeBelow),
                   Float4::select (first, setups.slopeAbove, second.slopeAbove), Float4::select (first, setups.narrowing, second.narrowing),
                   Float4::select (first, setups.resonance, second.resonance) };
    }

    setupDcw = dcw;
    corner = setups.corner;
    slopeBelow = setups.slopeBelow;
    slopeAbove = setups.slopeAbove;
    narrowing = setups.narrowing;
    resonance = setups.resonance;
    setupsValid = true;
}

// With two shapes both kernels run over all four lanes. Each also computes the other pair's lanes
// from a set-up not meant for it, and the mask drops those results.
forcedinline Float4 PdOscillatorBank::waveOfPairs (Float4 atPhase) const noexcept
{
    const WaveSetups setups { corner, slopeBelow, slopeAbove, narrowing, resonance };
    const auto first = waveOfShape (shape[oscillator1], setups, atPhase);
    if (shape[oscillator2] == shape[oscillator1])
        return first;

    return Float4::select (firstPairMask(), first, waveOfShape (shape[oscillator2], setups, atPhase));
}

// At 440 Hz and 88200 samples per second the step is about 0.00499 of a cycle. The generators move
// only while drift is on.
forcedinline Float4 PdOscillatorBank::nextIncrement() noexcept
{
    // Phase steps, with the slow random pitch wander of each lane when drift is on.
    auto step = frequency * Float4 (inverseSampleRate);
    if (driftAmount > 0.0f)
        step = step * nextDriftFactor (driftRng, driftState);
    // An infinite or NaN step becomes 0 in its own lane. Added to the phase it would otherwise
    // stay there for every later sample.
    return Float4::select (Float4::isFinite (step), step, Float4 (0.0f));
}

forcedinline bool PdOscillatorBank::applySync (Float4 increment, LaneSync (&sync)[numLanes]) noexcept
{
    // Hard sync, the rare case, lane by lane: oscillator 1 follows oscillator 2's wrap of the
    // sample before; oscillator 2 follows oscillator 1's wrap in this very sample.
    // Most samples no partner wraps: oscillator 1 needs oscillator 2's wrap of the sample
    // before, oscillator 2 oscillator 1's in this one (with oscillator 1's phase as it stands,
    // unless oscillator 1 restarts first, which takes this path anyway).
    const auto advancing = phase + increment;
    // Mask bits follow the lanes: 0xc is oscillator 2, 0x3 oscillator 1. renderInPairs repeats
    // this test before it calls restartSyncedLanes, so the two must agree.
    const bool syncs = (syncEnabled[oscillator1] && (wrapped.maskBits() & 0xc) != 0)
                    || (syncEnabled[oscillator2] && (((Float4 (1.0f) <= advancing) | (advancing < Float4 (0.0f))).maskBits() & 0x3) != 0);
    if (! syncs)
        return false;

    float phases[numLanes], increments[numLanes];
    phase.store (phases);
    increment.store (increments);

    const auto wrapBits = wrapped.maskBits();
    if (syncEnabled[oscillator1])
        for (int lane : { osc1Left, osc1Right })
            if (((wrapBits >> (lane + 2)) & 1) != 0)
                syncLane (lane, wrapFractionOf (lastStart[lane + 2], lastIncrement[lane + 2]), increments[lane], phases, sync[lane]);

    // Runs after oscillator 1's restarts because it reads phases[lane - 2], which must already
    // hold the restarted phase. A lane whose partner does not wrap keeps its default LaneSync,
    // even when this function returns true.
    if (syncEnabled[oscillator2])
        for (int lane : { osc2Left, osc2Right })
        {
            // Where oscillator 1 of this side ends this sample.
            const float start = phases[lane - 2], inc = increments[lane - 2];
            const float advanced = start + inc;
            if (advanced >= 1.0f || advanced < 0.0f)
                syncLane (lane, wrapFractionOf (start, inc), increments[lane], phases, sync[lane]);
        }

    phase = Float4::load (phases);
    return true;
}

// Steps both envelopes, so it must run exactly once per sample. The two lanes of a pair share an
// envelope value but have their own limits, as their phase steps can differ.
forcedinline Float4 PdOscillatorBank::nextEffectiveDcw (Float4 stepSize) noexcept
{
    // DCW from the pair's envelope, faded out towards high pitches.
    const auto env1 = dcwEnv[oscillator1].getNextSample();
    const auto env2 = dcwEnv[oscillator2].getNextSample();
    const auto envelopeDcw = Float4::clamp (Float4 (env1, env1, env2, env2) * dcwDepth, Float4 (0.0f), Float4 (1.0f));
    // The limit falls in a straight line from 1 at step 0 to 0 at a step of 1/60. At 88200 Hz, 735
    // Hz is a step of 1/120 and allows 0.5, and from 1470 Hz up the DCW is 0. Taking the minimum
    // leaves a DCW already below the limit untouched.
    const auto limit = Float4::clamp (Float4 (1.0f) - Float4 (depthLimitSlope) * stepSize, Float4 (0.0f), Float4 (1.0f));
    effectiveDcw = Float4::min (limit, envelopeDcw);
    return effectiveDcw;
}

PdOscillatorBank::SyncCorrection PdOscillatorBank::syncCorrectionOf (const LaneSync (&sync)[numLanes]) const noexcept
{
    // Band-limit the sync steps: this sample gets the residual before the step, the next one
    // the residual after it.
    float now[numLanes] {}, next[numLanes] {}, lanes[numLanes] {};
    for (int lane = 0; lane < numLanes; ++lane)
    {
        // Written as a negated comparison so that a NaN jump is skipped along with the negligible
        // ones. The lane's zeros then leave both samples uncorrected.
        if (! sync[lane].synced || ! (std::abs (sync[lane].jump) > 1.0e-9f))
            continue;

        const float scaledJump = sync[lane].jump * loudness[lane];
        const float d = sync[lane].restartDistance;
        // The sample ahead of the step has already been output, so the smoothed step is placed one
        // sample late. The -1 takes the jump back out of this sample, leaving d * d / 2 of it, and
        // the next sample lacks (1 - d)^2 / 2. With a jump of 1 and d = 0.5, now is -0.875 and
        // next is -0.125, so the step passes through 0.125 and 0.875.
        now[lane] = scaledJump * (0.5f * d * d - 1.0f);
        next[lane] = -0.5f * scaledJump * (1.0f - d) * (1.0f - d);
        lanes[lane] = -1.0f;
    }
    return { Float4::load (now), Float4::load (next), Float4::load (lanes) < Float4 (0.0f) };
}

// Records start and step before the phase is overwritten; the next sample's sync of oscillator 1
// works out from them where oscillator 2 wrapped. A phase of exactly 1 counts as wrapped, which
// keeps the phase below 1.
forcedinline void PdOscillatorBank::advancePhases (Float4 increment) noexcept
{
    // Advance, wrapping in either direction; most samples wrap nowhere.
    lastStart = phase;
    lastIncrement = increment;
    const auto advanced = phase + increment;
    wrapped = (Float4 (1.0f) <= advanced) | (advanced < Float4 (0.0f));
    phase = wrapped.maskBits() == 0 ? advanced : Float4::select (wrapped, wrapPhase (advanced), advanced);
}

// Works on the members for one sample, and is the path that handles every mix of shapes and sync,
// "pwm" included. Sync must come before the DCW update and the phase advance, because it needs the
// previous sample's DCW and wrap record and the phase not yet moved on.
forcedinline Float4 PdOscillatorBank::stepLanes() noexcept
{
    const auto increment = nextIncrement();
    const auto stepSize = Float4::abs (increment);
    LaneSync sync[numLanes];
    const auto syncs = applySync (increment, sync);
    nextEffectiveDcw (stepSize);

    // The wave. "pwm" is a square with band-limited edges at the cycle start and at the pulse
    // width; a pair on another shape reads the phase-distortion wave.
    const bool pwm1 = shape[oscillator1] == pwm, pwm2 = shape[oscillator2] == pwm;
    Float4 value;
    if (! pwm1 || ! pwm2)
    {
        updateSetups (effectiveDcw);
        value = waveOfPairs (phase);
    }
    if (pwm1 || pwm2)
    {
        const auto width = safePulseWidth (pulseWidth);
        const auto sinceFalling = phase - width;
        // Distance since the falling edge, brought back into the cycle: with width 0.3, phase 0.1
        // is -0.2 from the edge and so 0.8 past the one before.
        const auto sinceFallingEdge = Float4::select (sinceFalling < Float4 (0.0f), sinceFalling + Float4 (1.0f), sinceFalling);
        auto square = Float4::select (phase < width, Float4 (1.0f), Float4 (-1.0f)) + Float4 (2.0f) * width - Float4 (1.0f)
                    - polyBlep (sinceFallingEdge, stepSize);

        // After a sync restart the step at the cycle start is the sync step, corrected below.
        const auto risingEdge = polyBlep (phase, stepSize);
        const Float4 notSynced (sync[0].synced ? 0.0f : -1.0f, sync[1].synced ? 0.0f : -1.0f,
                                sync[2].synced ? 0.0f : -1.0f, sync[3].synced ? 0.0f : -1.0f);
        square = Float4::select (notSynced < Float4 (0.0f), square + risingEdge, square);

        if (pwm1 && pwm2)
            value = square;
        else
            value = Float4::select (firstPairMask(), pwm1 ? square : value, pwm1 ? value : square);
    }
    // The pending correction was scaled by loudness when it was made, so it is added after the
    // gain. It is cleared before this sample's own restart may set a new one.
    value = value * loudness + pendingSyncCorrection;
    pendingSyncCorrection = Float4 (0.0f);

    if (syncs)
    {
        const auto correction = syncCorrectionOf (sync);
        value = Float4::select (correction.lanes, value + correction.now, value);
        pendingSyncCorrection = correction.next;
    }

    advancePhases (increment);
    return value;
}

Float4 PdOscillatorBank::nextSamples() noexcept
{
    return stepLanes();
}

// Copies what changes from sample to sample. Until keepRunningState writes it back the members are
// out of date, so code that reads them in between needs them refreshed first. The envelopes are
// not part of the copy: the loops advance them in place.
PdOscillatorBank::RunningState PdOscillatorBank::takeRunningState() const noexcept
{
    RunningState run;
#if ZELVANE_FLOAT4_SSE2
    run.rngFirst = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (driftRng.data()));
    run.rngSecond = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (driftRng.data()) + 1);
#else
    run.rng = driftRng;
#endif
    run.drift = driftState;
    run.phase = phase;
    run.correction = pendingSyncCorrection;
    run.dcw = effectiveDcw;
    run.start = lastStart;
    run.step = lastIncrement;
    run.wraps = wrapped;
    return run;
}

void PdOscillatorBank::keepRunningState (const RunningState& run) noexcept
{
#if ZELVANE_FLOAT4_SSE2
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (driftRng.data()), run.rngFirst);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (driftRng.data()) + 1, run.rngSecond);
#else
    driftRng = run.rng;
#endif
    driftState = run.drift;
    phase = run.phase;
    pendingSyncCorrection = run.correction;
    effectiveDcw = run.dcw;
    lastStart = run.start;
    lastIncrement = run.step;
    wrapped = run.wraps;
}

// The counterpart of nextIncrement for the loops, taking a base step worked out beforehand. It
// advances the generators under the same condition, so the drift sequence carries on when
// rendering changes path.
forcedinline Float4 PdOscillatorBank::nextRunIncrement (RunningState& run, Float4 baseStep, bool drifting,
                                                         const DriftLanes& drift) noexcept
{
    auto s = baseStep;
    if (drifting)
    {
#if ZELVANE_FLOAT4_SSE2
        const auto noise = DriftNoise().next (run.rngFirst, run.rngSecond);
#else
        const auto noise = nextDriftNoise (run.rng);
#endif
        s = s * driftFactorOf (noise, run.drift, drift.noiseGain, drift.smoothing, drift.amount, drift.one);
    }
    return Float4::select (Float4::isFinite (s), s, Float4 (0.0f));
}

// Requires both oscillators on this Shape and neither synced, which render checks before calling.
template <int Shape>
void PdOscillatorBank::renderOneShape (Float4* __restrict out, int numSamples) noexcept
{
    // nextSamples without sync and "pwm", with the running state in locals for the whole run.
    // The operations and their order are those of nextSamples, so are the samples.
    const auto baseStep = frequency * Float4 (inverseSampleRate);
    const bool drifting = driftAmount > 0.0f;
    const DriftLanes drift { Float4 (driftAmount), Float4 (driftNoiseGain), Float4 (driftCoefficient), Float4 (1.0f) };
    const auto& c = pdLaneConstants;
    auto run = takeRunningState();
    auto& env1 = dcwEnv[oscillator1];
    auto& env2 = dcwEnv[oscillator2];
    WaveSetups setups { corner, slopeBelow, slopeAbove, narrowing, resonance };
    auto setupsMadeFor = setupDcw;
    auto setupsMade = setupsValid;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto increment = nextRunIncrement (run, baseStep, drifting, drift);
        const auto stepSize = Float4::abs (increment);

        const auto e1 = env1.getNextSample();
        const auto e2 = env2.getNextSample();
        const auto envelopeDcw = Float4::clamp (Float4 (e1, e1, e2, e2) * dcwDepth, Float4 (0.0f), Float4 (1.0f));
        const auto limit = Float4::clamp (Float4 (1.0f) - fastmath::lanes (c.limitSlope) * stepSize, Float4 (0.0f), Float4 (1.0f));
        run.dcw = Float4::min (limit, envelopeDcw);

        // Compares all four lanes, so one lane's change remakes the whole set. While envelopes and
        // pitch hold still, the set-up is reused from sample to sample and, through the members,
        // from call to call.
        if (! setupsMade || Float4::equal (run.dcw, setupsMadeFor).maskBits() != 0xf)
        {
            setups = setupsFor<Shape> (run.dcw);
            setupsMadeFor = run.dcw;
            setupsMade = true;
        }

        // Only the first sample can get a correction here, one still owed from a restart in an
        // earlier call.
        out[i] = waveOfShape (Shape, setups, run.phase) * loudness + run.correction;
        run.correction = Float4 (0.0f);

        // Nothing in this loop reads the start, step and wraps, but they are kept current so that
        // sync switched on before the next call finds the true last sample.
        run.start = run.phase;
        run.step = increment;
        const auto advanced = run.phase + increment;
        run.wraps = (Float4 (1.0f) <= advanced) | (advanced < Float4 (0.0f));
        run.phase = run.wraps.maskBits() == 0 ? advanced : Float4::select (run.wraps, wrapPhase (advanced), advanced);
    }

    keepRunningState (run);
    corner = setups.corner;
    slopeBelow = setups.slopeBelow;
    slopeAbove = setups.slopeAbove;
    narrowing = setups.narrowing;
    resonance = setups.resonance;
    setupDcw = setupsMadeFor;
    setupsValid = setupsMade;
}

// "pwm" is tested first because neither of the faster loops draws its band-limited edges, so even
// one such pair sends both through stepLanes.
void PdOscillatorBank::render (Float4* __restrict out, int numSamples) noexcept
{
    if (shape[oscillator1] == pwm || shape[oscillator2] == pwm)
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = stepLanes();
        return;
    }

    if (syncEnabled[oscillator1] || syncEnabled[oscillator2] || shape[oscillator1] != shape[oscillator2])
    {
        // The values go in by position and must follow the order of Settings' fields. A stride of
        // 0 makes each pass read this same record.
        const Settings present { frequency[osc1Left], frequency[osc2Left], frequency[osc2Right], dcwDepth[osc1Left],
                                 dcwDepth[osc2Left], pulseWidth[osc1Left], pulseWidth[osc2Left], driftAmount };
        renderInPairs (out, numSamples, &present, 0);
        return;
    }

    switch (shape[oscillator1])
    {
        case saw:          renderOneShape<saw> (out, numSamples); break;
        case square:       renderOneShape<square> (out, numSamples); break;
        case pulse:        renderOneShape<pulse> (out, numSamples); break;
        case sinePulse:    renderOneShape<sinePulse> (out, numSamples); break;
        case halfSine:     renderOneShape<halfSine> (out, numSamples); break;
        case resSaw:       renderOneShape<resSaw> (out, numSamples); break;
        case resTriangle:  renderOneShape<resTriangle> (out, numSamples); break;
        case resTrapezoid: renderOneShape<resTrapezoid> (out, numSamples); break;
        default:
            for (int i = 0; i < numSamples; ++i)
                out[i] = stepLanes();
            break;
    }
}

// Writes two samples for each host sample, so out needs room for 2 * numHostSamples. The stride
// counts bytes, not elements, which lets the settings sit inside larger records.
void PdOscillatorBank::renderHostSamples (Float4* __restrict out, const Settings* firstSettings,
                                          std::ptrdiff_t settingsStride, int numHostSamples) noexcept
{
    if (numHostSamples <= 0)
        return;

    const auto settingsOf = [&] (int h) -> const Settings&
    {
        return *reinterpret_cast<const Settings*> (reinterpret_cast<const char*> (firstSettings) + h * settingsStride);
    };

    // Sync or two shapes: settings may move every host sample, so the whole span in one go.
    const bool anyPwm = shape[oscillator1] == pwm || shape[oscillator2] == pwm;
    if (! anyPwm && (syncEnabled[oscillator1] || syncEnabled[oscillator2] || shape[oscillator1] != shape[oscillator2]))
    {
        renderInPairs (out, 2 * numHostSamples, firstSettings, settingsStride);
        // renderInPairs reads the settings straight from the records and leaves the members alone,
        // so the last ones are applied here for whatever runs next.
        applySettings (settingsOf (numHostSamples - 1));
        return;
    }

    // Otherwise each run of host samples with the same settings in one go.
    for (int h = 0; h < numHostSamples;)
    {
        const auto& first = settingsOf (h);
        // Extends the run while settings equal its first. For settings A A A B, the first pass
        // renders 6 samples at out and the second renders 2 at out + 6.
        auto end = h + 1;
        while (end < numHostSamples && settingsOf (end).sameAs (first))
            ++end;

        applySettings (first);
        render (out + 2 * h, 2 * (end - h));
        h = end;
    }
}

#if defined(__GNUC__)
__attribute__ ((noinline))
#endif
void PdOscillatorBank::restartSyncedLanes (RunningState& run, Float4 increment, LaneSync (&sync)[numLanes]) noexcept
{
    // applySync and syncLane work on the members, so the five running values they read are copied
    // in first, with the DCW still that of the sample before. Only the phase is changed there, so
    // only it comes back. Any further running value applySync comes to read must be added here.
    phase = run.phase;
    wrapped = run.wraps;
    lastStart = run.start;
    lastIncrement = run.step;
    effectiveDcw = run.dcw;
    applySync (increment, sync);
    run.phase = phase;
}

void PdOscillatorBank::renderInPairs (Float4* __restrict out, int numSamples, const Settings* settings,
                                      std::ptrdiff_t stride) noexcept
{
    // stepLanes, with the running state in locals and the waves left for the end of each pass
    // of two samples. Each lane's operations and their order are those of stepLanes: only the
    // lanes the wave and set-up arithmetic runs in differ, and that arithmetic is lane by lane.
    const auto shape1 = shape[oscillator1], shape2 = shape[oscillator2];
    const bool sync1 = syncEnabled[oscillator1], sync2 = syncEnabled[oscillator2];
    const Float4 perSample (inverseSampleRate), zero (0.0f), one (1.0f);
    const Float4 noiseGain (driftNoiseGain), smoothing (driftCoefficient);
    const auto& c = pdLaneConstants;
    auto& env1 = dcwEnv[oscillator1];
    auto& env2 = dcwEnv[oscillator2];
    const auto gain = loudness;

    auto run = takeRunningState();

    // Set-ups in the pass's lane order: a pair's left and right of the first sample, then of the second.
    WaveSetups setups1 {}, setups2 {};
    Float4 madeFor1 (-1.0f), madeFor2 (-1.0f); // never a DCW: the first pass makes both

    // Each pass's two samples: phases, DCWs and corrections, kept for the waves at its end.
    Float4 phases[2], dcws[2], added[2];
    SyncCorrection corrections[2];
    LaneSync sync[numLanes]; // cleared after each use

    for (int i = 0; i < numSamples; i += 2)
    {
        // Each pass of two samples is one host sample, so i / 2 is the index of its record.
        const auto& s = *reinterpret_cast<const Settings*> (reinterpret_cast<const char*> (settings) + (i / 2) * stride);
        const auto baseStep = Float4 (s.osc1Hz, s.osc1Hz, s.osc2LeftHz, s.osc2RightHz) * perSample;
        const Float4 depth (s.dcw1, s.dcw1, s.dcw2, s.dcw2);
        const bool drifting = s.drift > 0.0f;
        const Float4 driftAmountOf (s.drift);
        const int count = std::min (2, numSamples - i);
        bool restarted[2] { false, false };

        // Always inlined, so that each of the two samples' records can stay in registers.
        const auto stepSample = [&] (int k)
#if defined(__GNUC__)
            __attribute__ ((always_inline))
#endif
        {
            const auto increment = nextRunIncrement (run, baseStep, drifting, { driftAmountOf, noiseGain, smoothing, one });
            const auto stepSize = Float4::abs (increment);

            // Where each lane ends this sample, which also tells whether oscillator 1 wraps here.
            auto advanced = run.phase + increment;
            auto wrapsHere = (one <= advanced) | (advanced < zero);
            bool syncs = false;
            if (sync1 || sync2)
            {
                syncs = (sync1 && (run.wraps.maskBits() & 0xc) != 0) || (sync2 && (wrapsHere.maskBits() & 0x3) != 0);
                if (syncs)
                {
                    restartSyncedLanes (run, increment, sync);
                    // A restart has moved some phases, so the end position and the wraps are
                    // worked out again; the earlier ones belong to phases that no longer exist.
                    advanced = run.phase + increment;
                    wrapsHere = (one <= advanced) | (advanced < zero);
                }
            }

            const auto e1 = env1.getNextSample();
            const auto e2 = env2.getNextSample();
            const auto envelopeDcw = Float4::clamp (Float4 (e1, e1, e2, e2) * depth, zero, one);
            const auto limit = Float4::clamp (one - fastmath::lanes (c.limitSlope) * stepSize, zero, one);
            run.dcw = Float4::min (limit, envelopeDcw);

            phases[k] = run.phase;
            dcws[k] = run.dcw;
            added[k] = run.correction;
            run.correction = zero;
            if (syncs)
            {
                corrections[k] = syncCorrectionOf (sync);
                run.correction = corrections[k].next;
                restarted[k] = true;
                // applySync writes only the lanes it restarts. A flag left set would make a later
                // restart of another lane correct this one again.
                for (auto& lane : sync)
                    lane = {};
            }

            run.start = run.phase;
            run.step = increment;
            run.wraps = wrapsHere;
            run.phase = run.wraps.maskBits() == 0 ? advanced : Float4::select (run.wraps, wrapPhase (advanced), advanced);
        };

        stepSample (0);
        if (count == 2)
            stepSample (1);
        else
        {
            // A last odd sample: the waves' lanes of the second sample are worked out and dropped.
            phases[1] = phases[0];
            dcws[1] = dcws[0];
        }

        // Regroups two samples by oscillator: the low halves give oscillator 1 left and right for
        // both samples, the high halves oscillator 2. Each kernel call then fills four useful
        // lanes with one shape, two calls for two samples where waveOfPairs would need four. The
        // same halving at the end restores the order by sample.
        const auto phase1 = Float4::lowHalves (phases[0], phases[1]), phase2 = Float4::highHalves (phases[0], phases[1]);
        const auto dcw1 = Float4::lowHalves (dcws[0], dcws[1]), dcw2 = Float4::highHalves (dcws[0], dcws[1]);
        if (Float4::equal (dcw1, madeFor1).maskBits() != 0xf)
        {
            setups1 = setupsForShape (shape1, dcw1);
            madeFor1 = dcw1;
        }
        if (Float4::equal (dcw2, madeFor2).maskBits() != 0xf)
        {
            setups2 = setupsForShape (shape2, dcw2);
            madeFor2 = dcw2;
        }

        const auto wave1 = waveOfShape (shape1, setups1, phase1);
        const auto wave2 = waveOfShape (shape2, setups2, phase2);

        for (int k = 0; k < count; ++k)
        {
            auto value = (k == 0 ? Float4::lowHalves (wave1, wave2) : Float4::highHalves (wave1, wave2)) * gain + added[k];
            if (restarted[k])
                value = Float4::select (corrections[k].lanes, value + corrections[k].now, value);
            out[i + k] = value;
        }
    }

    keepRunningState (run);
    setupsValid = false; // the members' set-ups were not kept up to date
}
} // namespace zelvane::dsp
