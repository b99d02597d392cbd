#pragma once

#include "ui/widgets/DetuneBar.h"
#include "ui/widgets/DriveCard.h"
#include "ui/widgets/LfoCard.h"
#include "ui/widgets/NoiseStrip.h"
#include "ui/widgets/OscCard.h"
#include "ui/widgets/SubStrip.h"
#include "ui/widgets/VoiceFilterPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ZelvaneAudioProcessor;

namespace zelvane::ui::views
{
/** The editor's main page (1284 x 636): the eight section panels of the sound on the twelve
    columns of 108 px, in two rows of 420 and 204 px with a 12 px gap between them.

    Row one: oscillator 1 (columns 0-3), the detune bar (4), oscillator 2 (5-8), the sub strip (9)
    and the noise strip (10-11); row two: the filter panel (0-5), the drive card (6-7) and the LFO
    card (8-11). The gutters show the background colour.

    The canvas owns the panels for its whole life and destroys them in reverse order. It has no
    state and no callbacks of its own. Message thread only.
*/
class SingleCanvasView : public juce::Component
{
public:
    static constexpr int width = 1284;
    static constexpr int height = 636;

    /** Builds the panels on the processor's tree; the processor must outlive the canvas. */
    explicit SingleCanvasView (ZelvaneAudioProcessor& processor);
    ~SingleCanvasView() override;

    void paint (juce::Graphics&) override;
    /** Places every panel at its fixed bounds; a canvas narrower or lower than 8 px moves
        nothing. */
    void resized() override;

    // Built in this order, set once and never replaced; destroyed from the LFO card back.
    const std::unique_ptr<widgets::OscCard> osc1Card;
    const std::unique_ptr<widgets::OscCard> osc2Card;
    const std::unique_ptr<widgets::DetuneBar> detuneBar;
    const std::unique_ptr<widgets::SubStrip> subStrip;
    const std::unique_ptr<widgets::NoiseStrip> noiseStrip;
    const std::unique_ptr<widgets::VoiceFilterPanel> filterPanel;
    const std::unique_ptr<widgets::DriveCard> driveCard;
    const std::unique_ptr<widgets::LfoCard> lfoCard;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleCanvasView)
};
} // namespace zelvane::ui::views
