#pragma once

// A second-order IIR section in double precision for the measuring filters of the sound tests
// (K-weighting, band splits). Designs take the corner in Hz and the sample rate.

#include <cmath>
#include <vector>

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

    /** Every sample of x through a fresh copy of the section. */
    std::vector<double> filtered (const std::vector<double>& x) const
    {
        auto section = *this;
        section.z1 = section.z2 = 0.0;
        std::vector<double> y (x.size());
        for (std::size_t n = 0; n < x.size(); ++n)
            y[n] = section.process (x[n]);
        return y;
    }

    /** Low-pass with quality q (0.7071 for Butterworth). */
    static Biquad lowPass (double cornerHz, double q, double sampleRate)
    {
        const double k = std::tan (3.141592653589793 * cornerHz / sampleRate);
        const double norm = 1.0 / (1.0 + k / q + k * k);
        Biquad s;
        s.b0 = k * k * norm;
        s.b1 = 2.0 * s.b0;
        s.b2 = s.b0;
        s.a1 = 2.0 * (k * k - 1.0) * norm;
        s.a2 = (1.0 - k / q + k * k) * norm;
        return s;
    }

    /** High-pass with quality q. */
    static Biquad highPass (double cornerHz, double q, double sampleRate)
    {
        const double k = std::tan (3.141592653589793 * cornerHz / sampleRate);
        const double norm = 1.0 / (1.0 + k / q + k * k);
        Biquad s;
        s.b0 = norm;
        s.b1 = -2.0 * norm;
        s.b2 = norm;
        s.a1 = 2.0 * (k * k - 1.0) * norm;
        s.a2 = (1.0 - k / q + k * k) * norm;
        return s;
    }

    /** Band-pass with unity gain at its centre and quality q (centre / bandwidth). */
    static Biquad bandPass (double centreHz, double q, double sampleRate)
    {
        const double k = std::tan (3.141592653589793 * centreHz / sampleRate);
        const double norm = 1.0 / (1.0 + k / q + k * k);
        Biquad s;
        s.b0 = k / q * norm;
        s.b1 = 0.0;
        s.b2 = -s.b0;
        s.a1 = 2.0 * (k * k - 1.0) * norm;
        s.a2 = (1.0 - k / q + k * k) * norm;
        return s;
    }
};
} // namespace zelvane::test
