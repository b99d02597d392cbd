#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace zelvane::test
{
/** A sound seen as the ear roughly sees it: levels in dB of third-octave bands (25 Hz to 16 kHz)
    over consecutive 50 ms frames. */
struct Spectrogram
{
    std::vector<double> bandCentresHz;
    int frameCount = 0;
    double frameSeconds = 0.05;
    std::vector<double> levelsDb; // frame by frame, each frame band by band (low to high)

    double level (int frame, int band) const
    {
        return levelsDb[(std::size_t) frame * bandCentresHz.size() + (std::size_t) band];
    }
};

/** The third-octave spectrogram of x: each band a pair of band-pass sections whose combined
    -3 dB width is a third of an octave, its mean square over each 50 ms frame in dB (floored at
    -200 dB). Frames cover x from its first sample; a partial last frame is dropped. */
Spectrogram thirdOctaveSpectrogram (const std::vector<float>& x, double sampleRate);

/** How far apart two sounds are, in dB: each spectrogram is taken relative to its own loudest
    cell (so level alone tells nothing) and floored at floorDb; the result is the root mean
    square of the cells' differences over the frames both have, counting only cells where at
    least one of the two sounds rises above the floor (shared silence neither adds nor dilutes). */
double spectrogramDistance (const Spectrogram& a, const Spectrogram& b, double floorDb = -60.0);

/** Where spectrogram pictures go for a person to look at: the snapshots folder of the tests' home. */
juce::File spectrogramSnapshotFolder();

/** Draws a spectrogram (time across, bands up, dB relative to its loudest cell as colour from
    floorDb to 0) under a title and a smaller subtitle line, with band and time labels, and
    writes it as a PNG file. */
void writeSpectrogramPng (const Spectrogram& spectrogram, const juce::String& title, const juce::String& subtitle,
                          const juce::File& file, double floorDb = -60.0);
} // namespace zelvane::test
