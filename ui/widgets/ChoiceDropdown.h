#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace zelvane::ui::widgets
{
/** A combo box bound to one choice parameter through the tree's combo-box attachment, listing
    the parameter's choice names upper-cased. The look draws it (control fill, chevron, value
    text). The mouse wheel does not change the choice. Message thread only. */
class ChoiceDropdown : public juce::Component
{
public:
    /** A parameter id that is not a choice parameter gives an empty box. */
    ChoiceDropdown (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& name);
    ~ChoiceDropdown() override;

    /** Justification of the shown text; repaints only when it changes. */
    void setJustification (juce::Justification justification);

    void resized() override;

    juce::ComboBox& getBox() noexcept { return box; }

private:
    juce::ComboBox box;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceDropdown)
};
} // namespace zelvane::ui::widgets
