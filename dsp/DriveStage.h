#pragma once

#include "dsp/DspHelpers.h"
#include <limits>

namespace zelvane::dsp
{
/** Saturation models, in the order of the "driveMode" choice list. */
enum DriveModel : int
{
    driveSoft = 0,
    driveDiode,
    driveFold,
    numDriveModels
};

/** The constants of the three curves. */
namespace drivecurve
{
// Below this gain every model is a plain wire.
inline constexpr float unityAmountLimit = 1.000001f;

// Diode pair: thermal voltage 26 mV, its reciprocal and the reverse/forward asymmetry.
inline constexpr float inverseThermalVoltage = 38.461536f;
inline constexpr float diodeScale = 0.1f;
inline constexpr float diodeAsymmetry = 0.7f;
inline constexpr float diodeDerivativeScale = 3.8461537f; // diodeScale * inverseThermalVoltage
inline constexpr float diodeExponentLimit = 30.0f;
inline constexpr float diodeOutputTrim = 0.9f;

inline constexpr float foldOutputLevel = 0.7f;
inline constexpr float foldGainPerDrive = 6.0f;
inline constexpr float foldEqualInputLimit = 1.0e-4f;
} // namespace drivecurve

/** Largest drive the stage applies, in dB. */
inline constexpr float maxDriveDb = 24.0f;

/** Linear drive gain for a drive in dB, with the dB value clamped to 0..24 first
    (1 = no drive). A non-finite value gives 1. Pure. */
float driveAmountForDb (float driveDb) noexcept;

/** Exponent of the auto make-up gain for a model: 0.55 "diode", 0.4 "fold", 0.5 otherwise. */
float driveMakeUpExponent (int model) noexcept;

/** Auto make-up gain 10^(k * D / 20) for a drive of D dB, where D is clamped to 0..24 dB
    first (the same value the stage itself applies) and k is driveMakeUpExponent(model).
    Returns 1 for D of 0.01 dB or less and for a non-finite D. Pure. */
float driveMakeUpGain (int model, float driveDb) noexcept;

/** "soft": tanh(a x) / a. `amount` is the linear drive gain. Pure. */
float softDriveCurve (float x, float amount) noexcept;

/** "diode": an asymmetric exponential diode pair solved with two Newton steps. Pure. */
float diodeDriveCurve (float x, float amount) noexcept;

/** "fold": sine folder with first-order antiderivative anti-aliasing; needs the previous
    input. Pure. */
float foldDriveCurve (float x, float previousInput, float amount) noexcept;

/** The curve of `model` (pass-through for an unknown model or an amount of 1.000001 or less). */
float driveCurve (int model, float x, float previousInput, float amount) noexcept;

/** Drive stage with three saturation models and a 5 ms equal-power crossfade between models.
    Plain value class; every call is made from the audio thread (prepare and reset also from
    the thread that prepares the engine while processing is stopped). Allocation-free. */
class DriveStage
{
public:
    DriveStage() = default;

    /** Sets the model crossfade length (in samples of the rate the stage runs at, at least 1)
        and clears the running state. */
    void prepare (int crossfadeLengthSamples) noexcept;

    /** Clears the running state: last input 0, no fade in progress. The model stays. */
    void reset() noexcept;

    /** Switches to `newModel`; when it differs from the present model an equal-power
        crossfade of fade.length samples follows, during which both models run. */
    void setModel (int newModel) noexcept;

    /** Switches to `newModel` at once, cancelling any crossfade. */
    void setModelImmediately (int newModel) noexcept;

    /** Linear drive gain (1 = none). Non-finite values are ignored. */
    void setDriveAmount (float linearGain) noexcept;

    /** One sample through the present model (and the previous one during a fade). Inline: the
        engine calls it four times per host sample. */
    float process (float x) noexcept
    {
        if (! fade.isRunning())
        {
            const float y = run (model, x);
            lastInput = x;
            return y;
        }

        const float incoming = run (model, x);
        const float outgoing = run (previousModel, x);
        const auto weights = fade.weights();
        lastInput = x;
        --fade.remaining;
        return outgoing * weights.oldWeight + incoming * weights.newWeight;
    }

    /** One sample through `model` using driveAmount and lastInput; changes nothing. */
    float shape (int modelIndex, float x) const noexcept;

    /** True while a model crossfade runs. */
    bool isFading() const noexcept { return fade.isRunning(); }

    int model = driveSoft;         ///< present model (DriveModel)
    int previousModel = driveSoft; ///< model being faded out
    float driveAmount = 1.0f;      ///< linear drive gain, 1 = none
    float lastInput = 0.0f;        ///< previous input sample (for the fold model)
    CrossfadeCounter fade;         ///< the model crossfade

private:
    /** shape() for process: the same result, with the fold's cosine carried between samples. */
    float run (int modelIndex, float x) noexcept;

    /** The fold's latest scaled input and its cosine. */
    struct FoldMemory
    {
        float argument = std::numeric_limits<float>::quiet_NaN();
        float cosine = 0.0f;
    };
    FoldMemory foldMemory;
};
} // namespace zelvane::dsp
