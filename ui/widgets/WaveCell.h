#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::ui::widgets
{
/** One waveform button of an oscillator card: a 44 x 44 toggleable button showing the icon of
    its wave on the shared control fill, with the wave's description as tooltip.

    The cell does not light itself when clicked; its card lights the cell of the wave parameter's
    current choice. Message thread only.
*/
class WaveCell : public juce::Button
{
public:
    static constexpr int size = 44;

    /** Width and height of the box the icons are drawn in; y grows downwards. */
    static constexpr float iconWidth = 28.0f;
    static constexpr float iconHeight = 9.0f;

    /** A cell for a zelvane::dsp::WaveShape index 0..8. */
    explicit WaveCell (int waveIndex);

    int getWaveIndex() const noexcept { return wave; }

    /** Tooltip text of a wave 0..8; empty for any other index. */
    static juce::String describeWave (int waveIndex);

    /** The icon of a wave in the 28 x 9 icon box; any index outside 1..8 gives the saw icon.
        Built on first use and kept for the life of the program. Message thread. */
    static const juce::Path& iconPath (int waveIndex);

    /** The transform that fits the icon box into a cell of this size: 2 px margin, uniform scale,
        centred. */
    static juce::AffineTransform iconTransform (int width, int height) noexcept;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    int wave;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCell)
};
} // namespace zelvane::ui::widgets
