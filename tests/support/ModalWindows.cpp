/*
 * Finds, reads and closes modal windows through the framework's modal manager, where index 0 is
 * the front one. The typed lookups go through frontModal, so they give nullptr when a window of
 * another kind is in front.
 */
#include "support/ModalWindows.h"

#include "support/MessagePump.h"

namespace zelvane::test
{
juce::Component* frontModal()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
}

juce::AlertWindow* frontAlert() { return dynamic_cast<juce::AlertWindow*> (frontModal()); }

juce::FileChooserDialogBox* frontChooser() { return dynamic_cast<juce::FileChooserDialogBox*> (frontModal()); }

juce::String messageOf (const juce::AlertWindow& alert)
{
    // With the name "Save", the description "Save. Replace it?" yields "Replace it?". Without that
    // prefix the result is empty.
    return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
}

bool noneOpen() { return frontModal() == nullptr; }

juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;

        if (auto* inside = findButton (*child, text))
            return inside;
    }

    return nullptr;
}

void closeWhatIsOpen()
{
    while (auto* open = frontModal())
    {
        open->exitModalState (0);
        // Completion callbacks arrive as messages, so they need this pumping to run. A modal
        // window that one of them opens is caught by the next pass.
        pumpMessagesFor (10);
    }

    pumpMessagesUntil (noneOpen);
}
} // namespace zelvane::test
