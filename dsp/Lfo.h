#pragma once

#include <array>
#include <cstdint>

namespace zelvane::dsp
{
/** LFO shapes, in the order of the "lfo1Shape" choice list. */
enum LfoShape : int
{
    lfoSine = 0,
    lfoTriangle,
    lfoSquare,
    lfoSampleAndHold,
    numLfoShapes
};

/** One tempo-sync division: its on-screen label and the length of one LFO cycle in beats. */
struct LfoSyncDivision
{
    const char* label;
    float beats;
};

/** The ten sync divisions, from the slowest (leftmost rate position) to the fastest. */
inline constexpr std::array<LfoSyncDivision, 10> lfoSyncDivisions { {
    { "1/1", 4.0f },
    { "1/2", 2.0f },
    { "1/3", 4.0f / 3.0f },
    { "1/4", 1.0f },
    { "1/6", 2.0f / 3.0f },
    { "1/8", 0.5f },
    { "1/12", 1.0f / 3.0f },
    { "1/16", 0.25f },
    { "1/24", 1.0f / 6.0f },
    { "1/32", 0.125f },
} };

/** Tempo used whenever the given one is not a positive finite number (BPM). */
inline constexpr float fallbackTempoBpm = 120.0f;

/** Index into lfoSyncDivisions for a normalised rate (clamped to 0..1): 9 x rate rounded to the
    nearest integer, halves away from zero. Pure. */
int syncDivisionIndex (float normalisedRate) noexcept;

/** Length in beats of the division picked by a normalised rate (0..1). Pure; also called by the
    LFO preview. */
float syncDivisionBeats (float normalisedRate) noexcept;

/** The tempo itself when it is positive and finite, else fallbackTempoBpm. Pure. */
float sanitiseTempo (float bpm) noexcept;

/** Cycles per second of a synced LFO: sanitised tempo / 60 / beats, 0 for a non-positive
    length. Pure. */
float syncedLfoRateHz (float bpm, float beatsPerCycle) noexcept;

/** The value of a shape at cycle position q (0..1): sine starts at 0 rising, triangle at -1,
    square is +1 for the first half; sample-and-hold returns `heldValue`; an unknown shape 0. Pure. */
float lfoShapeValue (int shape, float q, float heldValue) noexcept;


/** Low-frequency oscillator: four shapes, free-running or synced to a tempo through ten
    divisions, phase offset and retrigger. Plain value class, advanced once per host sample.
    Every call comes from the audio thread (prepare also from the thread that prepares the
    engine while processing is stopped). Allocation-free. */
class Lfo
{
public:
    Lfo() = default;

    /** Sets the host rate (Hz), restarts the phase, clears the held value, reseeds the generator
        and recomputes the increment from the present settings. */
    void prepare (double newSampleRate, std::uint64_t seed) noexcept;

    /** Sets the tempo in BPM (a non-positive or non-finite tempo counts as 120); a synced LFO
        takes the new rate at once. */
    void setTempo (float bpm) noexcept;

    /** Applies the per-sample settings: free rate in Hz (clamped to 0.001..200), the normalised
        division position (0..1) that picks the sync length, the shape, free or synced and the
        phase offset in degrees. Switching the shape to sample-and-hold draws a value at once. */
    void update (float rateHz, float normalisedDivision, int newShape, bool isSynced, float phaseDegrees) noexcept;

    /** Switches the shape; a switch to sample-and-hold draws a new held value at once. */
    void setShape (int newShape) noexcept;

    /** Recomputes `increment` from the rate, tempo, division and sync flag. */
    void recomputeIncrement() noexcept;

    /** The value at the present phase plus offset, then advances the phase by one host sample.
        Wrapping draws a new held value in sample-and-hold mode. */
    float nextValue() noexcept;

    /** The values of numValues nextValue calls into destination, leaving the LFO where those
        calls would; the sine's values are worked out four at a time. */
    void renderValues (float* destination, int numValues) noexcept;

    /** Advances the phase by one host sample as nextValue does, without working out the value
        (for an LFO nothing listens to). */
    void advance() noexcept
    {
        phase += increment;
        if (phase >= 1.0f)
            wrapCycle();
    }

    /** Restarts at phase p (its fractional part), clears the held value and, in sample-and-hold
        mode, draws a new one. */
    void resetPhase (float p) noexcept;

    /** Steps the generator and sets heldValue to a new value in -1..1. */
    void drawHeldValue() noexcept;

    /** Cycles per second the LFO runs at now (synced or free). */
    float currentRateHz() const noexcept;

    double sampleRate = 44100.0;
    float inverseSampleRate = 1.0f / 44100.0f;
    float phase = 0.0f;          ///< 0..1
    float increment = 0.0f;      ///< phase step per host sample
    float freeRateHz = 1.0f;
    float tempoBpm = fallbackTempoBpm;
    float phaseOffset = 0.0f;    ///< in cycles
    float heldValue = 0.0f;      ///< sample-and-hold output, -1..1
    int shape = lfoSine;         ///< LfoShape
    float syncBeats = 0.5f;      ///< one cycle in beats when synced
    bool synced = false;
    std::uint64_t rng = 0xC0FFEEu;

private:
    void wrapCycle() noexcept;
};
} // namespace zelvane::dsp
