#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace zelvane::ui::widgets
{
/** The result callback of a control's popup menu: it hands the chosen item id (0 when the menu
    was dismissed) to the control's handler, and does nothing once the control is gone, since the
    result arrives after the menu closes. Message thread. */
template <typename Control>
std::function<void (int)> guardedMenuResult (Control& control, void (Control::*handler) (int))
{
    return [safeControl = juce::Component::SafePointer<Control> (&control), handler] (int itemId)
    {
        if (auto* c = safeControl.getComponent())
            (c->*handler) (itemId);
    };
}

/** Shows a control's popup menu asynchronously at the control, its result guarded as above. */
template <typename Control>
void showMenuAt (Control& control, juce::PopupMenu menu, void (Control::*handler) (int))
{
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&control),
                        guardedMenuResult (control, handler));
}
} // namespace zelvane::ui::widgets
