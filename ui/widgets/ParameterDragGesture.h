#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace zelvane::ui::widgets
{
/** The parameter writes of one mouse drag, as a host should see them.

    A parameter's change gesture opens on its first write that changes its value and closes when
    the drag ends, so a drag that moves nothing sends nothing, and every value a host receives
    falls inside a gesture of that parameter. Ending also happens on destruction, so a control
    destroyed mid-drag never leaves a gesture open.

    Message thread only.
*/
class ParameterDragGesture
{
public:
    ParameterDragGesture() = default;
    ~ParameterDragGesture();

    /** Writes a normalised value (clamped to 0..1) to the parameter, opening its gesture first
        when this is its first change of the drag. Does nothing for a null parameter, a
        non-finite value or a value the parameter already holds. */
    void write (juce::RangedAudioParameter* parameter, float normalisedValue);

    /** Closes every gesture this drag opened, in the order they were opened. */
    void end();

    /** True while the parameter's gesture is open. */
    bool isOpen (const juce::RangedAudioParameter* parameter) const;

private:
    std::vector<juce::RangedAudioParameter*> open;

    JUCE_DECLARE_NON_COPYABLE (ParameterDragGesture)
};
} // namespace zelvane::ui::widgets
