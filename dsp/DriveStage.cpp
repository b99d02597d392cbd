#include "dsp/DriveStage.h"
#include "dsp/DspHelpers.h"
#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace zelvane::dsp
{
namespace
{
using namespace drivecurve;

float diodeExp (float v) noexcept
{
    return expFast (std::clamp (v * inverseThermalVoltage, -diodeExponentLimit, diodeExponentLimit));
}

/** Input gain of the fold for a linear drive amount. */
float foldGain (float amount) noexcept
{
    return (amount - 1.0f) * foldGainPerDrive + 1.0f;
}

/** The fold for the scaled inputs u = k x and u1 = k x[n-1], given cos(u) and cos(u1). */
float foldOfScaledInputs (float u, float u1, float cosU, float cosU1) noexcept
{
    const float difference = u - u1;

    if (std::abs (difference) < foldEqualInputLimit)
        return foldOutputLevel * std::sin (u);

    // Mean of sin over [u1, u]: the antiderivative difference of -cos.
    return foldOutputLevel * (cosU1 - cosU) / difference;
}
} // namespace

float driveAmountForDb (float driveDb) noexcept
{
    if (! std::isfinite (driveDb))
        return 1.0f;

    return std::pow (10.0f, std::clamp (driveDb, 0.0f, maxDriveDb) / 20.0f);
}

float driveMakeUpExponent (int model) noexcept
{
    switch (model)
    {
        case driveDiode: return 0.55f;
        case driveFold:  return 0.4f;
        default:         return 0.5f;
    }
}

float driveMakeUpGain (int model, float driveDb) noexcept
{
    if (! std::isfinite (driveDb))
        return 1.0f;

    // The make-up follows the drive that is actually applied, so a modulated drive beyond
    // the stage's range does not keep raising the level.
    const float appliedDb = std::clamp (driveDb, 0.0f, maxDriveDb);
    if (appliedDb <= 0.01f)
        return 1.0f;

    return std::pow (10.0f, driveMakeUpExponent (model) * appliedDb / 20.0f);
}

float softDriveCurve (float x, float amount) noexcept
{
    if (amount <= unityAmountLimit)
        return x;

    return tanhFast (amount * x) / amount;
}

float diodeDriveCurve (float x, float amount) noexcept
{
    if (amount <= unityAmountLimit)
        return x;

    // Solve v + s (E(v) - c / E(v)) = u for v with two Newton steps from v = u.
    const float u = amount * x * 0.5f;
    float v = u;

    for (int step = 0; step < 2; ++step)
    {
        const float e = diodeExp (v);
        const float reverse = diodeAsymmetry / e;
        v -= (v - u + diodeScale * (e - reverse)) / (1.0f + diodeDerivativeScale * (e + reverse));
    }

    return 2.0f / std::max (amount, 1.0f) * v * diodeOutputTrim;
}

float foldDriveCurve (float x, float previousInput, float amount) noexcept
{
    if (amount <= unityAmountLimit)
        return x;

    const float k = foldGain (amount);
    const float u = k * x;
    const float u1 = k * previousInput;
    return foldOfScaledInputs (u, u1, cosRadians (u), cosRadians (u1));
}

float driveCurve (int model, float x, float previousInput, float amount) noexcept
{
    switch (model)
    {
        case driveSoft:  return softDriveCurve (x, amount);
        case driveDiode: return diodeDriveCurve (x, amount);
        case driveFold:  return foldDriveCurve (x, previousInput, amount);
        default:         return x;
    }
}

//==============================================================================
void DriveStage::prepare (int crossfadeLengthSamples) noexcept
{
    fade.length = std::max (1, crossfadeLengthSamples);
    reset();
}

void DriveStage::reset() noexcept
{
    lastInput = 0.0f;
    previousModel = model;
    fade.stop();
}

void DriveStage::setModel (int newModel) noexcept
{
    if (newModel == model)
        return;

    previousModel = model;
    model = newModel;
    fade.start();
}

void DriveStage::setModelImmediately (int newModel) noexcept
{
    model = newModel;
    previousModel = newModel;
    fade.stop();
}

void DriveStage::setDriveAmount (float linearGain) noexcept
{
    if (std::isfinite (linearGain))
        driveAmount = linearGain;
}

float DriveStage::shape (int modelIndex, float x) const noexcept
{
    return driveCurve (modelIndex, x, lastInput, driveAmount);
}

float DriveStage::run (int modelIndex, float x) noexcept
{
    if (modelIndex != driveFold || driveAmount <= unityAmountLimit)
        return shape (modelIndex, x);

    // The fold needs cos(k x[n-1]), which the previous sample computed as its cos(k x) unless
    // the drive has moved since: reuse it. Same function, same argument, so the same result as
    // foldDriveCurve gives.
    const float k = foldGain (driveAmount);
    const float u = k * x;
    const float u1 = k * lastInput;
    const float cosU1 = exactlyEqual (u1, foldMemory.argument) ? foldMemory.cosine : cosRadians (u1);
    const float cosU = cosRadians (u);
    foldMemory = { u, cosU };
    return foldOfScaledInputs (u, u1, cosU, cosU1);
}
} // namespace zelvane::dsp
