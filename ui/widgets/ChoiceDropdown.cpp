/*
 * Fills a combo box with the upper-cased names of a choice parameter and lets a JUCE attachment
 * keep the two in step. The box is filled first and attached afterwards.
 */
#include "ui/widgets/ChoiceDropdown.h"

#include "ui/TextStyle.h"

namespace zelvane::ui::widgets
{
ChoiceDropdown::ChoiceDropdown (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                const juce::String& name)
    : box (juce::String())
{
    box.setWantsKeyboardFocus (true);
    box.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    box.setTitle (name);
    box.setTooltip (name);
    box.setHelpText ("Choose " + name.toLowerCase() + ".");
    box.setJustificationType (juce::Justification::centredLeft);
    box.setScrollWheelEnabled (false);

    // The cast gives null both for an unknown id and for a parameter of another type, and the list
    // then stays empty.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId)))
    {
        for (int index = 0; index < choice->choices.size(); ++index)
        {
            const auto text = choice->choices[index].toUpperCase();
            // Item ids start at 1 because JUCE reserves 0 for "nothing selected".
            if (text.isNotEmpty())
                box.addItem (text, index + 1);
        }
    }

    addAndMakeVisible (box);

    // Must follow the filling of the box: the attachment selects the current value's item on
    // construction, which needs the items to be there.
    if (tree.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (tree, parameterId, box);
}

ChoiceDropdown::~ChoiceDropdown()
{
    // The attachment listens to the box, so it has to go first.
    attachment.reset();
}

void ChoiceDropdown::setJustification (juce::Justification justification)
{
    if (box.getJustificationType() == justification)
        return;

    box.setJustificationType (justification);
    repaint();
}

void ChoiceDropdown::resized()
{
    box.setBounds (getLocalBounds());
}
} // namespace zelvane::ui::widgets
