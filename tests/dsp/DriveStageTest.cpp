#include "dsp/DriveStage.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zelvane::dsp;
using namespace zelvane::test;

TEST (DriveCurves, UnityDrivePassesEveryModelUnchanged)
{
    for (int model = 0; model < numDriveModels; ++model)
        for (float x : { -1.0f, -0.3f, 0.0f, 0.25f, 0.9f })
            EXPECT_EQ (driveCurve (model, x, 0.4f, 1.0f), x) << "model " << model;

    // An unknown model is a wire even at full drive.
    EXPECT_EQ (driveCurve (7, 0.5f, 0.0f, 15.0f), 0.5f);
}

TEST (DriveCurves, SoftAtFullDriveFlattensAFullScaleSineToOneOverTheGain)
{
    const float amount = driveAmountForDb (24.0f);
    EXPECT_NEAR (amount, 15.8489f, 1.0e-3f);

    DriveStage stage;
    stage.setDriveAmount (amount);
    const auto in = sineWave (100.0, 48000.0, 4800);
    std::vector<float> out;
    for (float x : in)
        out.push_back (stage.process (x));

    EXPECT_NEAR (peakAbs (out), 1.0f / 15.85f, 2.0e-4f);
}

TEST (DriveCurves, DiodeIsAsymmetricBoundedAndNeverOverflows)
{
    // The asymmetry shows where the diode pair conducts softly, around small inputs.
    const float positive = diodeDriveCurve (0.1f, 1.5f);
    const float negative = diodeDriveCurve (-0.1f, 1.5f);
    EXPECT_GT (positive, 0.0f);
    EXPECT_LT (negative, 0.0f);
    EXPECT_GT (std::abs (std::abs (positive) - std::abs (negative)), 1.0e-3f);

    // Far outside the audio range the clamped exponent keeps the Newton steps finite.
    const float amount = driveAmountForDb (24.0f);
    for (float x : { -1.0e4f, -50.0f, -1.0f, 1.0f, 50.0f, 1.0e4f })
        EXPECT_TRUE (std::isfinite (diodeDriveCurve (x, amount))) << x;

    // Small signals pass with a gain close to the curve's small-signal slope, not silenced.
    EXPECT_GT (std::abs (diodeDriveCurve (1.0e-3f, 2.0f)), 1.0e-4f);
}

namespace
{
/** The diode pair written out in double: v + 0.1 (E(v) - 0.7 / E(v)) = a x / 2 with
    E(v) = exp(clamp(v / 0.026, -30, 30)), two Newton steps from v = a x / 2, scaled by 1.8 / a. */
double diodeReference (double x, double amount)
{
    const double u = amount * x / 2.0;
    double v = u;
    for (int step = 0; step < 2; ++step)
    {
        const double e = std::exp (std::clamp (v / 0.026, -30.0, 30.0));
        v -= (v - u + 0.1 * (e - 0.7 / e)) / (1.0 + 0.1 / 0.026 * (e + 0.7 / e));
    }
    return 2.0 / amount * v * 0.9;
}
} // namespace

TEST (DriveCurves, DiodeFollowsTheDiodePairAcrossItsRange)
{
    // How much it compresses: the whole transfer curve at three drives.
    for (float db : { 6.0f, 12.0f, 24.0f })
    {
        const float amount = driveAmountForDb (db);
        for (float x = -1.5f; x <= 1.5f; x += 0.0625f)
            EXPECT_NEAR (diodeDriveCurve (x, amount), diodeReference (x, amount), 2.0e-5) << db << " dB, x " << x;
    }

    // Which harmonics it makes: strong odd ones from the clipping, and from the asymmetry even
    // ones far above what a symmetric curve would leave (nothing but rounding, below -140 dB).
    const float amount = driveAmountForDb (12.0f);
    const auto in = sineWave (1000.0, 48000.0, 48000, 0.5f);
    std::vector<float> out, reference;
    for (float x : in)
    {
        out.push_back (diodeDriveCurve (x, amount));
        reference.push_back ((float) diodeReference (x, amount));
    }

    const auto fundamental = toneAmplitude (reference, 1000.0, 48000.0, 24000);
    for (int harmonic : { 2, 3, 4, 5 })
    {
        const auto expected = toneAmplitude (reference, 1000.0 * harmonic, 48000.0, 24000);
        EXPECT_GT (expected, fundamental * (harmonic % 2 == 0 ? 1.0e-4 : 1.0e-2)) << harmonic;
        EXPECT_NEAR (gainToDb (toneAmplitude (out, 1000.0 * harmonic, 48000.0, 24000) / expected), 0.0, 0.05) << harmonic;
    }
}

TEST (DriveCurves, FoldUsesTheSineForEqualInputsAndStaysContinuousNearThem)
{
    const float amount = driveAmountForDb (12.0f);
    const float k = (amount - 1.0f) * 6.0f + 1.0f;

    EXPECT_FLOAT_EQ (foldDriveCurve (0.3f, 0.3f, amount), 0.7f * std::sin (k * 0.3f));

    // Just above the equal-input threshold the difference quotient must agree with the sine
    // at the interval's middle: no step when the inputs stop being equal.
    const float x0 = 0.3f;
    const float x1 = x0 + 2.0e-4f / k;
    EXPECT_NEAR (foldDriveCurve (x1, x0, amount), 0.7f * std::sin (k * 0.5f * (x0 + x1)), 2.0e-3f);

    // A constant input through the stage reads the sine too (its previous input equals it).
    DriveStage stage;
    stage.setModelImmediately (driveFold);
    stage.setDriveAmount (amount);
    stage.process (0.3f);
    EXPECT_FLOAT_EQ (stage.process (0.3f), 0.7f * std::sin (k * 0.3f));
}

TEST (DriveMakeUp, UsesTheClampedDrive)
{
    struct Case { int model; float driveDb; float expected; };
    const Case cases[] = {
        { driveSoft, 24.0f, std::pow (10.0f, 0.5f * 24.0f / 20.0f) },
        { driveDiode, 24.0f, std::pow (10.0f, 0.55f * 24.0f / 20.0f) },
        { driveFold, 12.0f, std::pow (10.0f, 0.4f * 12.0f / 20.0f) },
        { driveSoft, 40.0f, std::pow (10.0f, 0.5f * 24.0f / 20.0f) },  // modulated past the range
        { driveFold, 100.0f, std::pow (10.0f, 0.4f * 24.0f / 20.0f) },
        { driveSoft, -6.0f, 1.0f },
        { driveDiode, 0.005f, 1.0f },
        { driveSoft, std::nanf (""), 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (driveMakeUpGain (c.model, c.driveDb), c.expected, 1.0e-4f) << c.model << " " << c.driveDb;

    EXPECT_FLOAT_EQ (driveAmountForDb (40.0f), driveAmountForDb (24.0f));
    EXPECT_FLOAT_EQ (driveAmountForDb (-3.0f), 1.0f);
}

TEST (DriveStage, ModelChangeCrossfadesWithEqualPowerWeightsThenRunsOnlyTheNewModel)
{
    constexpr int fade = 480;
    DriveStage stage;
    stage.prepare (fade);
    stage.setDriveAmount (driveAmountForDb (18.0f));

    const auto in = sineWave (220.0, 96000.0, 2000, 0.8f);
    stage.process (in[0]);
    stage.setModel (driveFold);
    EXPECT_TRUE (stage.isFading());

    float previous = in[0];
    for (std::size_t n = 1; n < in.size(); ++n)
    {
        const int remaining = stage.fade.remaining;
        const float soft = softDriveCurve (in[n], stage.driveAmount);
        const float fold = foldDriveCurve (in[n], previous, stage.driveAmount);
        const float out = stage.process (in[n]);

        if (remaining > 0)
        {
            const double theta = (1.0 - remaining / (double) fade) * measurePi / 2.0;
            EXPECT_NEAR (out, soft * std::cos (theta) + fold * std::sin (theta), 1.0e-5) << n;
        }
        else
        {
            EXPECT_FLOAT_EQ (out, fold) << n;
        }
        previous = in[n];
    }
    EXPECT_FALSE (stage.isFading());
}
