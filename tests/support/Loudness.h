#pragma once

#include <vector>

namespace zelvane::test
{
/** Integrated loudness in LUFS of a stereo pair, measured as broadcast meters do: each channel
    K-weighted (a high shelf of about +4 dB above 1.5 kHz and a high-pass near 38 Hz), mean
    squares over 400 ms blocks every 100 ms, the blocks gated absolutely at -70 LUFS and then
    relatively at 10 LU under the level of the blocks that passed, and the survivors averaged.
    A full-scale 1 kHz sine in both channels reads 0 LUFS. Returns -200 when nothing passes the
    gates (silence, or a sound shorter than one block). */
double integratedLoudness (const std::vector<float>& left, const std::vector<float>& right, double sampleRate);

/** Largest sample magnitude of either channel in dBFS (-240 for silence). */
double peakDbfs (const std::vector<float>& left, const std::vector<float>& right);
} // namespace zelvane::test
