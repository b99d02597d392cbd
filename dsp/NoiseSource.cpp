/*
 * Produces white, pink and brown noise from one 32-bit generator state per source. Filling a
 * buffer steps that generator once per sample, scales the result to a float and, for pink and
 * brown, runs it through filter states kept in the source between calls. Skipping white noise
 * jumps the generator with tables of its powers, while the filtered colours have to be run
 * through. The paired fill does the same arithmetic for two sources in SIMD lanes and falls back
 * to two scalar fills when their colours differ or are unknown. Rate and seed should be set before
 * the first fill, since the brown leak depends on the rate.
 */
#include "dsp/NoiseSource.h"
#include "dsp/Float4.h"

#include <algorithm>
#include <cmath>

namespace zelvane::dsp
{
namespace
{
constexpr double brownCornerHz = 16.0;
// White noise enters the brown integrator with this gain on top of the leak coefficient, so at 48
// kHz the total input gain is about 0.0021 + 0.02 = 0.0221.
constexpr float brownStepGain = 0.02f;
constexpr float pinkOutputGain = 0.11f;
constexpr float signedToUnit = 1.0f / 2147483648.0f; // 2^-31
} // namespace

namespace
{
/** A linear map of 32-bit states as the images of the 32 single bits. */
struct BitMatrix
{
    std::uint32_t column[32] {};

    // The map is linear over xor, so the image of s is the xor of the images of its set bits: s =
    // 5 gives column[0] ^ column[2]. Subtracting the bit from 0u makes a mask of all ones or all
    // zeros, which avoids a branch.
    constexpr std::uint32_t apply (std::uint32_t s) const noexcept
    {
        std::uint32_t result = 0;
        for (int bit = 0; bit < 32; ++bit)
            result ^= column[bit] & (0u - ((s >> bit) & 1u));
        return result;
    }
};

/** A BitMatrix applied four bits at a time: the images of every value of each nibble. */
struct NibbleMatrix
{
    std::uint32_t image[8][16] {};

    // Eight lookups replace 32 masked columns. For s = 0x21 the result is image[0][1] ^
    // image[1][2], as the other nibbles are zero and map to zero.
    constexpr std::uint32_t apply (std::uint32_t s) const noexcept
    {
        std::uint32_t result = 0;
        for (int nibble = 0; nibble < 8; ++nibble)
            result ^= image[nibble][(s >> (4 * nibble)) & 15u];
        return result;
    }
};

/** xorshift32 taken 2^k steps at once, for k = 0..31. */
struct XorshiftPowers
{
    NibbleMatrix power[32] {};

    constexpr XorshiftPowers() noexcept
    {
        BitMatrix bits;
        for (int bit = 0; bit < 32; ++bit)
            bits.column[bit] = xorshift32 (1u << bit);

        // On entry to round k, bits is the generator taken 2^k steps. The round stores it as
        // nibble tables, then squares it for the next round.
        for (int k = 0; k < 32; ++k)
        {
            for (int nibble = 0; nibble < 8; ++nibble)
                for (std::uint32_t value = 0; value < 16; ++value)
                    power[k].image[nibble][value] = bits.apply (value << (4 * nibble));

            BitMatrix squared;
            // Applying the matrix to its own columns composes it with itself, doubling the step
            // count. The result goes into a separate matrix because bits is still being read.
            for (int bit = 0; bit < 32; ++bit)
                squared.column[bit] = bits.apply (bits.column[bit]);
            bits = squared;
        }
    }
};

// Holds 32 x 8 x 16 words, 16 KiB of constant data.
constexpr XorshiftPowers xorshiftPowers;
} // namespace

// Splits steps into its binary digits and applies one stored power per set bit: 5 steps use
// power[0] and power[2]. Powers of one matrix commute, so the order does not matter. Zero steps
// return s unchanged, and k stays below 32 because steps has 32 bits.
std::uint32_t xorshift32Jump (std::uint32_t s, std::uint32_t steps) noexcept
{
    for (int k = 0; steps != 0; ++k, steps >>= 1)
        if ((steps & 1u) != 0)
            s = xorshiftPowers.power[k].apply (s);
    return s;
}

float brownNoiseCoefficient (double sampleRate) noexcept
{
    // A NaN rate would pass through max and clamp and end up in the integrator. Zero means no
    // leak.
    if (! std::isfinite (sampleRate))
        return 0.0f;

    // 48000 Hz gives 100.53 / 48000, about 0.0021. Rates below about 100.5 Hz, including zero and
    // negative ones, give 1.
    return static_cast<float> (std::clamp (twoPi * brownCornerHz / std::max (sampleRate, 1.0), 0.0, 1.0));
}

void NoiseSource::prepare (double newSampleRate, std::uint32_t seed) noexcept
{
    sampleRate = newSampleRate;
    brownCoefficient = brownNoiseCoefficient (newSampleRate);
    setSeed (seed);
    reset();
}

void NoiseSource::setSeed (std::uint32_t seed) noexcept
{
    state = seed != 0 ? seed : defaultSeed;
}

void NoiseSource::reset() noexcept
{
    for (auto& b : pink)
        b = 0.0f;
    brown = 0.0f;
}

float NoiseSource::nextSample() noexcept
{
    float value = 0.0f;
    fill (&value, 1);
    return value;
}

void NoiseSource::fill (float* destination, int numSamples) noexcept
{
    // One loop per colour with the states in locals, so the per-sample work is the arithmetic
    // alone (the engine draws a whole chunk of noise at once).
    auto generator = state;
    auto nextWhite = [&generator]
    {
        generator = xorshift32 (generator);
        // The signed cast makes the top bit the sign: 0x80000000 becomes -1 and 0x40000000 becomes
        // 0.5.
        return static_cast<float> (static_cast<std::int32_t> (generator)) * signedToUnit;
    };

    switch (colour)
    {
        case noiseWhite:
            for (int i = 0; i < numSamples; ++i)
                destination[i] = nextWhite();
            break;

        case noisePink:
        {
            // Kellet's refined pink filter: six leaky one-poles spread over the audio band,
            // plus a one-sample-delayed direct term.
            float b0 = pink[0], b1 = pink[1], b2 = pink[2], b3 = pink[3], b4 = pink[4], b5 = pink[5], b6 = pink[6];
            for (int i = 0; i < numSamples; ++i)
            {
                const float w = nextWhite();
                b0 = 0.99886f * b0 + w * 0.0555179f;
                b1 = 0.99332f * b1 + w * 0.0750759f;
                b2 = 0.969f * b2 + w * 0.153852f;
                b3 = 0.8665f * b3 + w * 0.3104856f;
                b4 = 0.55f * b4 + w * 0.5329522f;
                b5 = -0.7616f * b5 - w * 0.016898f;
                destination[i] = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362f) * pinkOutputGain;
                // Updated after the output is formed, so the sum above uses the previous sample's
                // value. Moving it up would lose the one-sample delay.
                b6 = w * 0.115926f;
            }
            pink[0] = b0; pink[1] = b1; pink[2] = b2; pink[3] = b3; pink[4] = b4; pink[5] = b5; pink[6] = b6;
            break;
        }

        case noiseBrown:
        {
            float level = brown;
            for (int i = 0; i < numSamples; ++i)
            {
                const float w = nextWhite();
                // The clamp stops the random walk at full scale, and the clamped value is what
                // carries on into the next sample.
                level = std::clamp (level + (w - level) * brownCoefficient + brownStepGain * w, -1.0f, 1.0f);
                destination[i] = level;
            }
            brown = level;
            break;
        }

        default:
            // The generator still advances, as nextSample always did.
            for (int i = 0; i < numSamples; ++i)
            {
                nextWhite();
                destination[i] = 0.0f;
            }
            break;
    }

    state = generator;
}

void NoiseSource::skip (int numSamples) noexcept
{
    // A negative count cast to unsigned below would become a jump of billions of steps.
    if (numSamples <= 0)
        return;

    if (colour == noisePink || colour == noiseBrown)
    {
        // The filters need every value: run them in pieces, keeping none.
        float scratch[64];
        // A count of 150 runs as 64, 64 and 22. The split does not alter the sequence, since fill
        // stores its states at the end of each call.
        for (int done = 0; done < numSamples; done += 64)
            fill (scratch, std::min (64, numSamples - done));
        return;
    }

    state = xorshift32Jump (state, static_cast<std::uint32_t> (numSamples));
}

void fillNoisePair (NoiseSource& left, NoiseSource& right, float* leftOut, float* rightOut, int numSamples) noexcept
{
#if ZELVANE_FLOAT4_SSE2
    if (left.colour == right.colour && left.colour >= noiseWhite && left.colour < numNoiseColours)
    {
        // Lanes 0 and 1 are the two sources; 2 and 3 run a generator stuck at zero.
        auto generator = _mm_setr_epi32 ((int) left.state, (int) right.state, 0, 0);
        auto nextWhite = [&generator]
        {
            generator = _mm_xor_si128 (generator, _mm_slli_epi32 (generator, 13));
            // The shift must be the logical one, as in the unsigned scalar code. An arithmetic
            // shift would copy the sign bit in and change the sequence.
            generator = _mm_xor_si128 (generator, _mm_srli_epi32 (generator, 17));
            generator = _mm_xor_si128 (generator, _mm_slli_epi32 (generator, 5));
            return Float4 (_mm_cvtepi32_ps (generator)) * Float4 (signedToUnit);
        };
        auto write = [leftOut, rightOut] (int i, Float4 value)
        {
            leftOut[i] = _mm_cvtss_f32 (value.v);
            rightOut[i] = _mm_cvtss_f32 (_mm_shuffle_ps (value.v, value.v, _MM_SHUFFLE (1, 1, 1, 1)));
        };

        if (left.colour == noiseWhite)
        {
            for (int i = 0; i < numSamples; ++i)
                write (i, nextWhite());
        }
        else if (left.colour == noisePink)
        {
            // The seven filter states of both sides in four vectors, left and right side by side:
            // (b0, b1), (b2, b3), (b4, b5) and (b6, unused). Each is summed in the scalar order.
            // b5's "- w x 0.016898" is "+ w x -0.016898", the same bits.
            auto pair = [&left, &right] (int first, int second)
            {
                return Float4 (left.pink[first], right.pink[first], left.pink[second], right.pink[second]);
            };
            auto b01 = pair (0, 1), b23 = pair (2, 3), b45 = pair (4, 5);
            auto b6 = Float4 (left.pink[6], right.pink[6], 0.0f, 0.0f);
            const Float4 decay01 (0.99886f, 0.99886f, 0.99332f, 0.99332f), gain01 (0.0555179f, 0.0555179f, 0.0750759f, 0.0750759f);
            const Float4 decay23 (0.969f, 0.969f, 0.8665f, 0.8665f), gain23 (0.153852f, 0.153852f, 0.3104856f, 0.3104856f);
            const Float4 decay45 (0.55f, 0.55f, -0.7616f, -0.7616f), gain45 (0.5329522f, 0.5329522f, -0.016898f, -0.016898f);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto w = nextWhite();
                // Repeats the left and right white values in the upper lanes, so both filters in
                // each vector get their own side's input.
                const auto w2 = Float4::lowHalves (w, w);
                b01 = decay01 * b01 + w2 * gain01;
                b23 = decay23 * b23 + w2 * gain23;
                b45 = decay45 * b45 + w2 * gain45;
                // Only lanes 0 and 1 carry the sums. Taking the upper half down adds b1 after b0,
                // then b2, b3 and so on; float addition depends on order, so regrouping could
                // change the last bits.
                auto sum = b01 + Float4::highHalves (b01, b01);
                sum = sum + b23;
                sum = sum + Float4::highHalves (b23, b23);
                sum = sum + b45;
                sum = sum + Float4::highHalves (b45, b45);
                sum = sum + b6;
                write (i, (sum + w * Float4 (0.5362f)) * Float4 (pinkOutputGain));
                b6 = w * Float4 (0.115926f);
            }

            auto keep = [&left, &right] (Float4 b, int first, int second)
            {
                left.pink[first] = b[0];
                right.pink[first] = b[1];
                // b6 has no partner in its vector and passes -1, which must not be used as an
                // index.
                if (second >= 0)
                {
                    left.pink[second] = b[2];
                    right.pink[second] = b[3];
                }
            };
            keep (b01, 0, 1);
            keep (b23, 2, 3);
            keep (b45, 4, 5);
            keep (b6, 6, -1);
        }
        else
        {
            auto level = Float4 (left.brown, right.brown, 0.0f, 0.0f);
            // Each side keeps its own leak, so the two sources may run at different rates. The
            // spare lanes have zero input and stay at zero.
            const auto coefficient = Float4 (left.brownCoefficient, right.brownCoefficient, 0.0f, 0.0f);
            for (int i = 0; i < numSamples; ++i)
            {
                const auto w = nextWhite();
                level = Float4::clamp (level + (w - level) * coefficient + Float4 (brownStepGain) * w, Float4 (-1.0f), Float4 (1.0f));
                write (i, level);
            }
            left.brown = level[0];
            right.brown = level[1];
        }

        // The aligned store needs a 16-byte boundary. Both generator states go back to their
        // sources, so a later scalar fill or skip continues the same sequences.
        alignas (16) std::uint32_t states[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (states), generator);
        left.state = states[0];
        right.state = states[1];
        return;
    }
#endif

    left.fill (leftOut, numSamples);
    right.fill (rightOut, numSamples);
}
} // namespace zelvane::dsp
