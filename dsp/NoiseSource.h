#pragma once

#include <cstdint>

namespace zelvane::dsp
{
/** Noise colours, in the order of the "noiseColour" choice list. */
enum NoiseColour : int
{
    noiseWhite = 0,
    noisePink,
    noiseBrown,
    numNoiseColours
};

/** Leak coefficient of the brown-noise integrator for a host rate: clamp(2 pi x 16 / max(rate, 1),
    0, 1), a 16 Hz corner. Pure. */
float brownNoiseCoefficient (double sampleRate) noexcept;

/** One step of the 32-bit xorshift generator (shifts 13 left, 17 right, 5 left). Pure. */
constexpr std::uint32_t xorshift32 (std::uint32_t s) noexcept
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

/** The xorshift32 state `steps` steps on, at the cost of a few dozen steps: the generator is
    linear over bits, so its powers of two are 32 x 32 bit matrices, worked out at compile time.
    Pure. */
std::uint32_t xorshift32Jump (std::uint32_t s, std::uint32_t steps) noexcept;

/** White, pink or brown noise from a 32-bit xorshift generator. Plain value class; nextSample
    runs on the audio thread, prepare on the thread that prepares the engine while processing is
    stopped. Allocation-free. */
class NoiseSource
{
public:
    NoiseSource() = default;

    /** Sets the rate (Hz), the brown coefficient for that rate and the generator seed, and clears
        the pink and brown states. The colour stays. */
    void prepare (double newSampleRate, std::uint32_t seed) noexcept;

    /** Reseeds the generator; a zero seed (on which xorshift would stay at zero) takes the
        default seed instead. */
    void setSeed (std::uint32_t seed) noexcept;

    /** Clears the pink and brown filter states. */
    void reset() noexcept;

    /** Switches colour at once (NoiseColour). */
    void setColour (int newColour) noexcept { colour = newColour; }

    /** Next sample, roughly -1..1; 0 for an unknown colour. */
    float nextSample() noexcept;

    /** The next numSamples samples into destination, the same values as that many nextSample
        calls would give. */
    void fill (float* destination, int numSamples) noexcept;

    /** Moves on as fill would over numSamples samples, without their values: white noise (and an
        unknown colour) only jumps its generator, pink and brown also run their filters. */
    void skip (int numSamples) noexcept;

    static constexpr std::uint32_t defaultSeed = 0xC0FFEE13u;

    double sampleRate = 44100.0;
    std::uint32_t state = defaultSeed;  ///< generator state
    int colour = noiseWhite;            ///< NoiseColour
    float pink[7] {};                   ///< pink filter states b0..b6
    float brown = 0.0f;                 ///< leaky integrator, always within -1..1
    float brownCoefficient = 0.0f;      ///< leak per sample, see brownNoiseCoefficient
};
/** left.fill and right.fill side by side in SIMD lanes, with the same values; both must have
    the same colour (otherwise they simply fill one after the other). Audio thread. */
void fillNoisePair (NoiseSource& left, NoiseSource& right, float* leftOut, float* rightOut, int numSamples) noexcept;
} // namespace zelvane::dsp
