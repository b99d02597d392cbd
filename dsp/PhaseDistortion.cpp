#include "dsp/PhaseDistortion.h"
#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace zelvane::dsp
{
namespace
{
constexpr auto twoPiFloat = static_cast<float> (twoPi);

/** Phase that runs through the first half of the cosine cycle within the fraction m of the
    period and through the second half in the rest (saw and sinepulse): p plus the smaller of
    two straight lines, which is the one for the side of m that p is on. The lines' slopes,
    (1/2 - m) / m and (1/2 - m) / (1 - m), come from the setup. */
inline float compressedPhase (float p, const PdWaveSetup& setup) noexcept
{
    return p + (p < setup.corner ? setup.slopeBelow * p : setup.slopeAbove * (1.0f - p));
}

/** The corner m of a compressed phase with the slopes of its two lines. */
inline void setCompressedCorner (PdWaveSetup& setup, float m) noexcept
{
    const float bend = 0.5f - m;
    setup.corner = m;
    setup.slopeBelow = bend / m;
    setup.slopeAbove = bend / (1.0f - m);
}

constexpr int loudnessPhaseCount = 4096;

std::array<float, numWaveShapes> computeLoudnessTable() noexcept
{
    // Reference: the saw at full DCW, written out with its constants.
    double referenceSum = 0.0;
    for (int k = 0; k < loudnessPhaseCount; ++k)
    {
        const float p = (float) k / (float) loudnessPhaseCount;
        const float v = std::cos (twoPiFloat * (p + std::min ((1.0f - p) * 0.4949495f, p * 49.000004f)));
        referenceSum += (double) v * (double) v;
    }
    const double reference = std::sqrt (referenceSum / loudnessPhaseCount);

    std::array<float, numWaveShapes> gains {};
    for (int shape = 0; shape < numWaveShapes; ++shape)
    {
        double sum = 0.0;
        for (int k = 0; k < loudnessPhaseCount; ++k)
        {
            const float v = phaseDistortionWave (shape, (float) k / (float) loudnessPhaseCount, 1.0f, resonanceRatio);
            sum += (double) v * (double) v;
        }
        const double rms = std::sqrt (sum / loudnessPhaseCount);
        gains[(size_t) shape] = rms > 1.0e-6 ? (float) (reference / rms) : 1.0f;
    }
    return gains;
}

// Builds the table while the module loads, so neither prepare nor the first note on the audio
// thread ever pays for it (36864 wave evaluations).
[[maybe_unused]] const auto& loudnessTableAtLoad = waveLoudnessTable();
} // namespace

PdWaveSetup makePdWaveSetup (int shape, float dcw, float ratio) noexcept
{
    PdWaveSetup setup;
    setup.shape = shape;
    const float d = dcw > 0.0f ? std::min (dcw, 1.0f) : 0.0f; // NaN counts as 0
    setup.resonance = std::max ((ratio - 1.0f) * d + 1.0f, 1.0f); // 16 at full DCW

    switch (shape)
    {
        case saw:
        case halfSine:
            setCompressedCorner (setup, std::clamp (0.5f - 0.5f * d, 0.01f, 0.5f));
            break;
        case sinePulse:
            setCompressedCorner (setup, std::clamp (0.5f - 0.49f * d, 0.01f, 0.5f));
            break;
        case square:
        {
            const float s = std::clamp (std::sqrt (std::sqrt (d)), 0.0f, 0.999f); // d^(1/4)
            setup.narrowing = s / (1.0f - s);
            break;
        }
        case pulse:
        {
            const float s = std::clamp (d, 0.0f, 0.99f);
            setup.narrowing = s / (1.0f - s);
            break;
        }
        default:
            break;
    }
    return setup;
}

float phaseDistortionWave (const PdWaveSetup& setup, float p) noexcept
{
    switch (setup.shape)
    {
        case saw:
            return cos2Pi (compressedPhase (p, setup));
        case square:
        {
            const float u = fractionalPart (2.0f * p + 1.0f);
            float phi = u - std::min (setup.narrowing * (1.0f - u), u);
            if (p >= 0.5f)
                phi += 1.0f;
            return cos2Pi (0.5f * phi);
        }
        case pulse:
            return cos2Pi (p - std::min (setup.narrowing * (1.0f - p), p));
        case sinePulse:
            return cos2Pi (2.0f * compressedPhase (p, setup));
        case halfSine:
            if (p < 0.5f)
                return cos2Pi (p);
            return cos2Pi (std::min ((p - 0.5f) * 0.5f / setup.corner + 0.5f, 1.0f));
        case resSaw:
            return 1.0f - (0.5f - 0.5f * cos2Pi (setup.resonance * p)) * 2.0f * (1.0f - p);
        case resTriangle:
        {
            const float window = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
            return window * (0.5f * cos2Pi (setup.resonance * p) + 0.5f) * 2.0f - 1.0f;
        }
        case resTrapezoid:
            return sin2Pi (setup.resonance * p) * std::min (2.0f * (1.0f - p), 1.0f);
        case pwm:
            return p < 0.5f ? 1.0f : -1.0f;
        default:
            return 0.0f;
    }
}

float phaseDistortionWave (int shape, float p, float dcw, float ratio) noexcept
{
    return phaseDistortionWave (makePdWaveSetup (shape, dcw, ratio), p);
}

void PdWaveCache::remake (int shape, float dcw) noexcept
{
    setup = makePdWaveSetup (shape, dcw, resonanceRatio);
    setupDcw = dcw;
}

const std::array<float, numWaveShapes>& waveLoudnessTable() noexcept
{
    static const std::array<float, numWaveShapes> table = computeLoudnessTable();
    return table;
}
} // namespace zelvane::dsp
