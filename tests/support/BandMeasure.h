#pragma once

#include <vector>

namespace zelvane::test
{
/** Level in dB (RMS, re full scale) of samples [start, end) of x after a fourth-order Butterworth
    low-pass at cornerHz: how much low end a signal carries. The filter runs from sample 0, so
    it has settled by `start` when start lies a few periods of the corner in. */
double lowBandLevelDb (const std::vector<float>& x, double sampleRate, double cornerHz, int start, int end);

/** Spectral centroid in Hz of samples [start, end) of x: the magnitude-weighted mean frequency
    of Hann-windowed 4096-sample frames every 2048 samples, their magnitudes summed over the
    frames. 0 when the range is shorter than one frame or silent. */
double spectralCentroidHz (const std::vector<float>& x, double sampleRate, int start, int end);
} // namespace zelvane::test
