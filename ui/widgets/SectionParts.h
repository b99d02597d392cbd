#pragma once

#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/ValueText.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>

class ZelvaneAudioProcessor;

namespace zelvane::ui::widgets
{
/** A small knob of a section panel: captioned, given its value text, added to the panel as a
    visible child, bound to its parameter by a slider attachment (into the tree's undo manager)
    and, when the parameter answers to a modulation destination, wired to that destination of
    the processor's matrix.

    Returns null, and leaves the attachment empty, when the tree holds no such parameter. The
    caller keeps the attachment in a member declared after the knob, so it goes first.

    Message thread only.
*/
std::unique_ptr<KnobWidget> makeSectionKnob (juce::Component& panel,
                                             juce::AudioProcessorValueTreeState& tree,
                                             ZelvaneAudioProcessor& processor,
                                             const juce::String& parameterId,
                                             const juce::String& caption,
                                             bool bipolar,
                                             ValueFormatter formatter,
                                             std::unique_ptr<juce::SliderParameterAttachment>& attachment);

/** Dims a control of a switched-off section (alpha 0.4) or restores it (1.0); null is skipped. */
void setSectionDimmed (juce::Component* control, bool dimmed);

/** Whether a section's on-off switch is on: its raw value (the tree's atomic, looked up once by
    the panel) is at least 0.5. A missing switch (null) counts as on, so nothing is dimmed for
    it. Any thread. */
bool isSectionSwitchOn (const std::atomic<float>* switchValue) noexcept;

/** The title of a section panel in the section style, centred-left in its area, and while the
    section is off "BYPASSED" centred-right in its own area. Message thread. */
void paintSectionTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<int> titleArea,
                        bool bypassed, juce::Rectangle<int> bypassedArea);

} // namespace zelvane::ui::widgets
