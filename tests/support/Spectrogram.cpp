/*
 * Turns a sound into a grid of third-octave band levels, measures how far apart two such grids are
 * and draws one as a PNG picture. thirdOctaveSpectrogram fills the grid; the comparison and the
 * drawing only read it, and both subtract its loudest cell first so that overall gain drops out.
 * The cells lie in one flat vector, so the index written here, frame * bands + band, must stay the
 * same as the one in Spectrogram::level.
 */
#include "tests/support/Spectrogram.h"
#include "tests/support/Biquad.h"

#include <juce_graphics/juce_graphics.h>
#include <algorithm>
#include <cmath>

namespace zelvane::test
{
namespace
{
// Third-octave centres 1000 x 2^(k/3) for k = -16 (25 Hz) .. 12 (16 kHz).
constexpr int lowestBand = -16, highestBand = 12;

// Two equal band-pass sections in series narrow the -3 dB width by sqrt(sqrt(2) - 1); each
// section is widened by that much so the pair spans one third of an octave.
const double thirdOctaveQ = 1.0 / (std::pow (2.0, 1.0 / 6.0) - std::pow (2.0, -1.0 / 6.0));
// The Q for one third of an octave is about 4.32 and the widening factor about 0.644, so each
// section gets a Q of about 2.78.
const double sectionQ = thirdOctaveQ * std::sqrt (std::sqrt (2.0) - 1.0);

// Dereferences the search result, so levelsDb must not be empty; both callers check before they
// call.
double maxLevel (const Spectrogram& s) { return *std::max_element (s.levelsDb.begin(), s.levelsDb.end()); }
} // namespace

Spectrogram thirdOctaveSpectrogram (const std::vector<float>& x, double sampleRate)
{
    Spectrogram result;
    // At 48 kHz a frame is 2400 samples. The rate must give at least one sample, as the length is
    // a divisor below.
    const auto frameLength = (std::size_t) std::lround (result.frameSeconds * sampleRate);
    result.frameCount = (int) (x.size() / frameLength);

    for (int k = lowestBand; k <= highestBand; ++k)
        result.bandCentresHz.push_back (1000.0 * std::pow (2.0, k / 3.0));

    const auto bands = result.bandCentresHz.size();
    result.levelsDb.assign ((std::size_t) result.frameCount * bands, -200.0);

    for (std::size_t band = 0; band < bands; ++band)
    {
        auto first = Biquad::bandPass (result.bandCentresHz[band], sectionQ, sampleRate);
        // Copied before any sample passes, so both sections start alike and then each keeps its
        // own history.
        auto second = first;
        // The filters run on from frame to frame without a reset, so the frames must be visited in
        // order inside the band loop.
        for (int frame = 0; frame < result.frameCount; ++frame)
        {
            double sum = 0.0;
            for (std::size_t n = (std::size_t) frame * frameLength; n < (std::size_t) (frame + 1) * frameLength; ++n)
            {
                const double y = second.process (first.process ((double) x[n]));
                sum += y * y;
            }
            const double meanSquare = sum / (double) frameLength;
            // The threshold is where the formula itself reaches -200 dB, so the floor joins
            // without a step and log10 never sees 0. A mean square of 0.5 gives about -3 dB.
            result.levelsDb[(std::size_t) frame * bands + band] = meanSquare > 1.0e-20 ? 10.0 * std::log10 (meanSquare) : -200.0;
        }
    }
    return result;
}

double spectrogramDistance (const Spectrogram& a, const Spectrogram& b, double floorDb)
{
    const int frames = std::min (a.frameCount, b.frameCount);
    const int bands = (int) std::min (a.bandCentresHz.size(), b.bandCentresHz.size());
    // Nothing in common gives 0, the same answer as for identical sounds.
    if (frames == 0 || bands == 0)
        return 0.0;

    // The loudest cell is sought in the whole of each sound, also in frames beyond the shared
    // ones.
    const double topA = maxLevel (a), topB = maxLevel (b);
    double sum = 0.0;
    int counted = 0;
    for (int frame = 0; frame < frames; ++frame)
        for (int band = 0; band < bands; ++band)
        {
            // With a floor of -60, a cell at -90 under a top of -15 is -75 and becomes -60.
            const double la = std::max (a.level (frame, band) - topA, floorDb);
            const double lb = std::max (b.level (frame, band) - topB, floorDb);
            if (la > floorDb || lb > floorDb)
            {
                sum += (la - lb) * (la - lb);
                ++counted;
            }
        }
    return counted > 0 ? std::sqrt (sum / counted) : 0.0;
}

juce::File spectrogramSnapshotFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("snapshots/spectrograms");
}

void writeSpectrogramPng (const Spectrogram& spectrogram, const juce::String& title, const juce::String& subtitle,
                          const juce::File& file, double floorDb)
{
    constexpr int cellWidth = 8, cellHeight = 10, left = 56, top = 46, bottom = 24, right = 12;
    const int bands = (int) spectrogram.bandCentresHz.size();
    const int width = left + spectrogram.frameCount * cellWidth + right;
    const int height = top + bands * cellHeight + bottom;

    juce::Image image (juce::Image::RGB, std::max (width, 200), height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff101014));

    // Colour from floor (near black blue) through purple and orange to pale yellow at the top.
    juce::ColourGradient shades (juce::Colour (0xff0b0b30), 0.0f, 0.0f, juce::Colour (0xfffff3a0), 1.0f, 0.0f, false);
    shades.addColour (0.35, juce::Colour (0xff6a1b8a));
    shades.addColour (0.7, juce::Colour (0xffe8641e));

    const double loudest = spectrogram.levelsDb.empty() ? 0.0 : maxLevel (spectrogram);
    for (int frame = 0; frame < spectrogram.frameCount; ++frame)
        for (int band = 0; band < bands; ++band)
        {
            const double relative = std::max (spectrogram.level (frame, band) - loudest, floorDb);
            // With a floor of -60, a cell at -60 maps to 0, one at -15 to 0.75 and the loudest to
            // 1; floorDb must be negative.
            g.setColour (shades.getColourAtPosition (1.0 - relative / floorDb));
            g.fillRect (left + frame * cellWidth, top + (bands - 1 - band) * cellHeight, cellWidth, cellHeight);
        }

    g.setColour (juce::Colours::white);
    g.setFont (juce::FontOptions (14.0f));
    g.drawText (title, left, 4, width - left - right, 20, juce::Justification::centredLeft);
    g.setFont (juce::FontOptions (12.0f));
    g.drawText (subtitle, left, 22, width - left - right, 18, juce::Justification::centredLeft);

    g.setFont (juce::FontOptions (11.0f));
    for (int band = 0; band < bands; band += 3)
    {
        const double hz = spectrogram.bandCentresHz[(std::size_t) band];
        const auto label = hz >= 1000.0 ? juce::String (hz / 1000.0, 1) + "k" : juce::String (juce::roundToInt (hz));
        g.drawText (label, 0, top + (bands - 1 - band) * cellHeight - 2, left - 6, cellHeight + 4, juce::Justification::centredRight);
    }

    const int framesPerSecond = juce::roundToInt (1.0 / spectrogram.frameSeconds);
    // Frames of 50 ms give 20 a second and a label every 10 frames; the step must be at least 1
    // for the loop to advance.
    for (int frame = 0; frame <= spectrogram.frameCount; frame += framesPerSecond / 2)
        g.drawText (juce::String (frame * spectrogram.frameSeconds, 1) + " s", left + frame * cellWidth - 20, height - bottom + 4,
                    40, 16, juce::Justification::centred);

    file.getParentDirectory().createDirectory();
    // A FileOutputStream on an existing file appends to it, so the old picture has to go first.
    file.deleteFile();
    if (juce::FileOutputStream stream (file); stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace zelvane::test
