#include "dsp/PhaseDistortion.h"
#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace zelvane::dsp
{
namespace
{
constexpr float twoPi = 6.283185307179586f;

inline float fractionalPart (float x) noexcept { return x - std::floor (x); }

/** Phase that runs through the first half of the cosine cycle within the fraction m of the
    period and through the second half in the rest (saw and sinepulse): p plus the smaller of
    two straight lines, which is the one for the side of m that p is on, so only its slope
    (one division) is worked out. */
inline float compressedPhase (float p, float m) noexcept
{
    const float bend = 0.5f - m;
    return p + (p < m ? bend / m * p : bend / (1.0f - m) * (1.0f - p));
}

constexpr int loudnessPhaseCount = 4096;

std::array<float, numWaveShapes> computeLoudnessTable() noexcept
{
    // Reference: the saw at full DCW, written out with its constants.
    double referenceSum = 0.0;
    for (int k = 0; k < loudnessPhaseCount; ++k)
    {
        const float p = (float) k / (float) loudnessPhaseCount;
        const float v = std::cos (twoPi * (p + std::min ((1.0f - p) * 0.4949495f, p * 49.000004f)));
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

float phaseDistortionWave (int shape, float p, float dcw, float ratio) noexcept
{
    const float d = dcw > 0.0f ? std::min (dcw, 1.0f) : 0.0f; // NaN counts as 0
    const float resonance = std::max ((ratio - 1.0f) * d + 1.0f, 1.0f); // 16 at full DCW
    const float h = resonance * p;

    switch (shape)
    {
        case saw:
        {
            const float m = std::clamp (0.5f - 0.5f * d, 0.01f, 0.5f);
            return cos2Pi (compressedPhase (p, m));
        }
        case square:
        {
            const float s = std::clamp (std::sqrt (std::sqrt (d)), 0.0f, 0.999f); // d^(1/4)
            const float u = fractionalPart (2.0f * p + 1.0f);
            float phi = u - std::min (s / (1.0f - s) * (1.0f - u), u);
            if (p >= 0.5f)
                phi += 1.0f;
            return cos2Pi (0.5f * phi);
        }
        case pulse:
        {
            const float s = std::clamp (d, 0.0f, 0.99f);
            return cos2Pi (p - std::min (s / (1.0f - s) * (1.0f - p), p));
        }
        case sinePulse:
        {
            const float m = std::clamp (0.5f - 0.49f * d, 0.01f, 0.5f);
            return cos2Pi (2.0f * compressedPhase (p, m));
        }
        case halfSine:
        {
            if (p < 0.5f)
                return cos2Pi (p);
            const float m = std::clamp (0.5f - 0.5f * d, 0.01f, 0.5f);
            return cos2Pi (std::min ((p - 0.5f) * 0.5f / m + 0.5f, 1.0f));
        }
        case resSaw:
            return 1.0f - (0.5f - 0.5f * cos2Pi (h)) * 2.0f * (1.0f - p);
        case resTriangle:
        {
            const float window = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
            return window * (0.5f * cos2Pi (h) + 0.5f) * 2.0f - 1.0f;
        }
        case resTrapezoid:
            return sin2Pi (h) * std::min (2.0f * (1.0f - p), 1.0f);
        case pwm:
            return p < 0.5f ? 1.0f : -1.0f;
        default:
            return 0.0f;
    }
}

const std::array<float, numWaveShapes>& waveLoudnessTable() noexcept
{
    static const std::array<float, numWaveShapes> table = computeLoudnessTable();
    return table;
}
} // namespace zelvane::dsp
