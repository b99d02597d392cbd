#include "dsp/MultiModeFilter.h"
#include "dsp/DspHelpers.h"
#include "dsp/FastMath.h"
#include "dsp/Float4.h"

#include <algorithm>
#include <cmath>

namespace zelvane::dsp
{
namespace
{
constexpr float maxCutoffFractionOfRate = 0.45f;
constexpr float minCutoffHz = 20.0f;

constexpr double diodeLowCornerRadiansPerSecond = 188.49556; // 2 pi x 30 Hz
using namespace filtercurve;

/** tan(pi fc / sr). The cutoff is clamped below half the rate first, so float precision holds. */
float prewarpedGain (float cutoffHz, double sampleRate) noexcept
{
    return tanPi (static_cast<float> (static_cast<double> (cutoffHz) / sampleRate));
}

/** The feedback k x tanh(s). Without resonance (k = 0) the term is 0 whatever tanh gives for the
    finite s (the states are reset whenever they stop being finite), so the tanh is skipped. */
inline float saturatedFeedback (float k, float s) noexcept
{
    return k > 0.0f ? k * tanhFast (s) : 0.0f;
}

/** Zero-delay-feedback one-pole low-pass with trapezoidal state; returns the stage output. */
inline float onePole (float in, float& s, float bigG) noexcept
{
    const float v = (in - s) * bigG;
    const float out = v + s;
    s = flushDenormal (out + v);
    return out;
}

/** Estimated sum of the four stage states as seen by the feedback path. */
inline float feedbackEstimate (const MultiModeFilter::OnePoleGains& gains, float s1, float s2, float s3, float s4) noexcept
{
    return (gains.bigGCubed * s1 + gains.bigGSquared * s2 + gains.bigG * s3 + s4) * gains.inverseOnePlusG;
}
} // namespace

float clampFilterCutoff (float cutoffHz, double sampleRate) noexcept
{
    const float upper = maxCutoffFractionOfRate * static_cast<float> (sampleRate);
    if (cutoffHz > upper)
        return upper;

    // Written so that NaN also lands on the floor.
    return cutoffHz >= minCutoffHz ? cutoffHz : minCutoffHz;
}

float diodeLowCoefficient (double sampleRate) noexcept
{
    return static_cast<float> (std::clamp (diodeLowCornerRadiansPerSecond / sampleRate, 0.0, 1.0));
}

std::array<float, numPhaserStages> phaserCornerFrequencies (float centreHz, double sampleRate) noexcept
{
    const float centre = clampFilterCutoff (centreHz, sampleRate);
    // (2c / (c/2))^(1/5) = 4^(1/5): five equal ratios from c/2 up to 2c (c is at least 20 Hz).
    const float ratio = std::pow (4.0f, 0.2f);

    std::array<float, numPhaserStages> corners {};
    float corner = centre * 0.5f;
    for (auto& c : corners)
    {
        c = clampFilterCutoff (corner, sampleRate);
        corner *= ratio;
    }
    return corners;
}

//==============================================================================
void MultiModeFilter::prepare (double newSampleRate, int crossfadeLengthSamples) noexcept
{
    setSampleRate (newSampleRate);
    fade.length = std::max (1, crossfadeLengthSamples);
    reset();
    cachedCutoffHz = cachedPhaserCutoffHz = -1.0f;
}

void MultiModeFilter::setSampleRate (double newSampleRate) noexcept
{
    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate))
        return;

    ladder.sampleRate = newSampleRate;
    diode.sampleRate = newSampleRate;
    state.sampleRate = newSampleRate;
    phase.sampleRate = newSampleRate;
}

void MultiModeFilter::reset() noexcept
{
    ladder.s1 = ladder.s2 = ladder.s3 = ladder.s4 = 0.0f;
    diode.d1 = diode.d2 = diode.d3 = diode.d4 = 0.0f;
    diode.lowState = 0.0f;
    state.t1 = state.t2 = state.t3 = state.t4 = 0.0f;
    phase.lastOutput = 0.0f;
    phase.z.fill (0.0f);
    previousModel = model;
    fade.stop();
}

bool MultiModeFilter::ladderCoefficientsMatch (float cutoffHz) const noexcept
{
    return exactlyEqual (cutoffHz, cachedCutoffHz)
        && exactlyEqual (cachedRates[filterLadder], ladder.sampleRate)
        && exactlyEqual (cachedRates[filterDiode], diode.sampleRate)
        && exactlyEqual (cachedRates[filterState], state.sampleRate);
}

bool MultiModeFilter::phaserCoefficientsMatch (float cutoffHz) const noexcept
{
    return exactlyEqual (cutoffHz, cachedPhaserCutoffHz) && exactlyEqual (cachedRates[filterPhase], phase.sampleRate);
}

bool MultiModeFilter::setCutoff (float cutoffHz, bool includePhaser) noexcept
{
    if (! std::isfinite (cutoffHz))
        return false;

    bool changed = false;

    if (! ladderCoefficientsMatch (cutoffHz))
    {
        ladder.g = prewarpedGain (clampFilterCutoff (cutoffHz, ladder.sampleRate), ladder.sampleRate);

        // The groups share one rate in practice; only recompute the tangent when they differ.
        diode.g = exactlyEqual (diode.sampleRate, ladder.sampleRate)
                      ? ladder.g
                      : prewarpedGain (clampFilterCutoff (cutoffHz, diode.sampleRate), diode.sampleRate);
        // The low cut follows the rate alone.
        if (! exactlyEqual (cachedRates[filterDiode], diode.sampleRate))
            diode.lowCoefficient = diodeLowCoefficient (diode.sampleRate);

        state.g = exactlyEqual (state.sampleRate, ladder.sampleRate)
                      ? ladder.g
                      : prewarpedGain (clampFilterCutoff (cutoffHz, state.sampleRate), state.sampleRate);

        ladder.gains = OnePoleGains::forGain (ladder.g);
        diode.gains = exactlyEqual (diode.g, ladder.g) ? ladder.gains : OnePoleGains::forGain (diode.g);
        state.gains = exactlyEqual (state.g, ladder.g) ? ladder.gains : OnePoleGains::forGain (state.g);

        cachedCutoffHz = cutoffHz;
        cachedRates[filterLadder] = ladder.sampleRate;
        cachedRates[filterDiode] = diode.sampleRate;
        cachedRates[filterState] = state.sampleRate;
        changed = true;
    }

    if (includePhaser && ! phaserCoefficientsMatch (cutoffHz))
    {
        phase.centre = clampFilterCutoff (cutoffHz, phase.sampleRate);
        const auto corners = phaserCornerFrequencies (phase.centre, phase.sampleRate);

        // prewarpedGain of the six corners, four at a time.
        float fractions[8] { 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f };
        for (size_t i = 0; i < (size_t) numPhaserStages; ++i)
            fractions[i] = static_cast<float> (static_cast<double> (corners[i]) / phase.sampleRate);

        float coefficients[8];
        for (int half = 0; half < 2; ++half)
        {
            const auto t = tanPi (Float4::load (fractions + 4 * half));
            ((Float4 (1.0f) - t) / (Float4 (1.0f) + t)).store (coefficients + 4 * half);
        }
        for (size_t i = 0; i < (size_t) numPhaserStages; ++i)
            phase.a[i] = coefficients[i];

        cachedPhaserCutoffHz = cutoffHz;
        cachedRates[filterPhase] = phase.sampleRate;
        changed = true;
    }

    return changed;
}

void MultiModeFilter::gainsForCutoffs (const float (&cutoffsHz)[4], double sampleRate, OnePoleGains (&gains)[4]) noexcept
{
    // prewarpedGain and OnePoleGains::forGain, four at a time, with the same roundings.
    float fractions[4];
    for (size_t k = 0; k < 4; ++k)
        fractions[k] = static_cast<float> (static_cast<double> (clampFilterCutoff (cutoffsHz[k], sampleRate)) / sampleRate);

    const auto g = tanPi (Float4::load (fractions));
    const auto onePlusG = Float4 (1.0f) + g;
    const auto bigG = g / onePlusG;
    const auto bigGSquared = bigG * bigG;

    float columns[4][4];
    bigG.store (columns[0]);
    (Float4 (1.0f) / onePlusG).store (columns[1]);
    bigGSquared.store (columns[2]);
    (bigGSquared * bigG).store (columns[3]);
    for (size_t k = 0; k < 4; ++k)
        gains[k] = { columns[0][k], columns[1][k], columns[2][k], columns[3][k] };
}

void MultiModeFilter::applyResonance (float q) noexcept
{
    if (! std::isfinite (q))
        return;

    lastResonance = q;

    q = std::clamp (q, 0.0f, 1.0f);
    ladder.k = ladderFeedbackPerResonance * q;
    diode.k = diodeFeedbackPerResonance * q;
    state.k = stateFeedbackPerResonance * q;
    phase.feedback = phaseFeedbackPerResonance * q;
}

void MultiModeFilter::setModel (int newModel) noexcept
{
    if (newModel == model)
        return;

    previousModel = model;
    model = newModel;
    fade.start();
}

void MultiModeFilter::setModelImmediately (int newModel) noexcept
{
    model = newModel;
    previousModel = newModel;
    fade.stop();
}

float MultiModeFilter::processCrossfade (float x) noexcept
{
    const float incoming = processModel (model, x);
    const float outgoing = processModel (previousModel, x);
    const auto weights = fade.weights();
    --fade.remaining;
    return outgoing * weights.oldWeight + incoming * weights.newWeight;
}

float MultiModeFilter::processLadder (float x) noexcept
{
    auto& m = ladder;
    const float bigG = m.gains.bigG;
    const float s = feedbackEstimate (m.gains, m.s1, m.s2, m.s3, m.s4);

    // The input gain 1 + k/2 keeps the pass band near unity as resonance rises.
    const float in = (1.0f + 0.5f * m.k) * x - saturatedFeedback (m.k, s);
    const float y = onePole (onePole (onePole (onePole (in, m.s1, bigG), m.s2, bigG), m.s3, bigG), m.s4, bigG);

    if (! std::isfinite (y))
    {
        m.s1 = m.s2 = m.s3 = m.s4 = 0.0f;
        return 0.0f;
    }
    return y;
}

float MultiModeFilter::processDiode (float x) noexcept
{
    auto& m = diode;
    const float bigG = m.gains.bigG;
    const float s = feedbackEstimate (m.gains, m.d1, m.d2, m.d3, m.d4);

    // Softer knee on the negative side: the feedback saturates asymmetrically. Chosen by
    // selects rather than a branch, which the sign changes of an audio signal would mispredict.
    const bool positive = s >= 0.0f;
    const float knee = positive ? 1.0f : diodeNegativeKnee;
    const float inverseKnee = positive ? 1.0f : 1.0f / diodeNegativeKnee;
    const float in = x - knee * saturatedFeedback (m.k, s * inverseKnee);
    const float y = onePole (onePole (onePole (onePole (in, m.d1, bigG), m.d2, bigG), m.d3, bigG), m.d4, bigG);

    m.lowState = flushDenormal (m.lowState + (y - m.lowState) * m.lowCoefficient);
    const float out = (y - diodeLowCut * m.lowState) * diodeOutputTrim;

    if (! std::isfinite (out))
    {
        m.d1 = m.d2 = m.d3 = m.d4 = m.lowState = 0.0f;
        return 0.0f;
    }
    return out;
}

float MultiModeFilter::processState (float x) noexcept
{
    auto& m = state;
    const float bigG = m.gains.bigG;

    // Feedback from the last stage's state before this sample.
    const float in = x - saturatedFeedback (m.k, m.t4);
    const float y = onePole (onePole (onePole (onePole (in, m.t1, bigG), m.t2, bigG), m.t3, bigG), m.t4, bigG);
    const float out = y * stateOutputTrim;

    if (! std::isfinite (out))
    {
        m.t1 = m.t2 = m.t3 = m.t4 = 0.0f;
        return 0.0f;
    }
    return out;
}

float MultiModeFilter::processPhase (float x) noexcept
{
    auto& m = phase;
    float signal = x - m.feedback * m.lastOutput;

    for (size_t i = 0; i < (size_t) numPhaserStages; ++i)
    {
        const float y = m.z[i] - m.a[i] * signal;
        m.z[i] = flushDenormal (signal + m.a[i] * y);
        signal = y;
    }

    if (! std::isfinite (signal))
    {
        m.z.fill (0.0f);
        m.lastOutput = 0.0f;
        return 0.0f;
    }

    m.lastOutput = flushDenormal (signal);
    return (signal + x) * 0.5f;
}
} // namespace zelvane::dsp
