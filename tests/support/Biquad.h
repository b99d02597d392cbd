#pragma once

// A second-order IIR section in double precision for the measuring filters of the sound tests
// (K-weighting, band splits, third-octave bands). Designs take the corner in Hz and the sample rate.

#include <cmath>

namespace zelvane::test
{
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    /** One sample through the section (transposed direct form II). */
    double process (double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    /** Low-pass with quality q (0.7071 for Butterworth). */
    static Biquad lowPass (double cornerHz, double q, double sampleRate)
    {
        const double k = prewarped (cornerHz, sampleRate);
        return bilinear (k, q, k * k, 2.0 * k * k, k * k);
    }

    /** High-pass with quality q (0.7071 for Butterworth). */
    static Biquad highPass (double cornerHz, double q, double sampleRate)
    {
        const double k = prewarped (cornerHz, sampleRate);
        return bilinear (k, q, 1.0, -2.0, 1.0);
    }

    /** Band-pass with unity gain at its centre and quality q (centre / bandwidth). */
    static Biquad bandPass (double centreHz, double q, double sampleRate)
    {
        const double k = prewarped (centreHz, sampleRate);
        return bilinear (k, q, k / q, 0.0, -k / q);
    }

private:
    static double prewarped (double cornerHz, double sampleRate) { return std::tan (3.141592653589793 * cornerHz / sampleRate); }

    /** The second-order section with the poles of quality q at the prewarped corner k and the
        numerator n0, n1, n2, all divided by the leading denominator coefficient. */
    static Biquad bilinear (double k, double q, double n0, double n1, double n2)
    {
        const double norm = 1.0 / (1.0 + k / q + k * k);
        Biquad s;
        s.b0 = n0 * norm;
        s.b1 = n1 * norm;
        s.b2 = n2 * norm;
        s.a1 = 2.0 * (k * k - 1.0) * norm;
        s.a2 = (1.0 - k / q + k * k) * norm;
        return s;
    }
};
} // namespace zelvane::test
