#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::ui::widgets
{
/** A horizontal bar showing a modulation amount from -1 to 1 as a fill from the centre of its
    track, with the amount as a percentage beside it.

    The bar only shows a value; it takes no input and writes nothing. Message thread only.
*/
class BipolarBar : public juce::Component
{
public:
    static constexpr int defaultWidth = 272;
    static constexpr int defaultHeight = 44;
    static constexpr int defaultTrackWidth = 176;

    BipolarBar();

    /** Amount shown, -1..1; clamped, a non-finite value shows 0. */
    void setValue (float newValue);
    float getValue() const noexcept { return value; }

    /** Width of the track in pixels (at most the bar's width is used); 0 or more. */
    void setTrackWidth (int newTrackWidth);
    int getTrackWidth() const noexcept { return trackWidth; }

    /** Whether the percentage is drawn to the right of the track. */
    void setShowValueText (bool shouldShow);

    /** The text the bar shows for an amount: the amount x 100 rounded to the nearest whole number
        (halves to even), "0 %" for zero, otherwise signed: "+50 %", "-20 %" (ASCII hyphen). */
    static juce::String formatAmount (float amount);

    void paint (juce::Graphics&) override;

private:
    float value = 0.0f;
    int trackWidth = defaultTrackWidth;
    bool showValueText = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BipolarBar)
};
} // namespace zelvane::ui::widgets
