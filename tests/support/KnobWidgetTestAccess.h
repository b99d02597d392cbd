#pragma once

#include "ui/widgets/KnobWidget.h"

namespace zelvane::ui::widgets
{
/** Reaches the knob's context menu as its right click builds it, and the handling of a chosen
    item, without opening a menu window. */
struct KnobWidgetTestAccess
{
    static juce::PopupMenu menu (KnobWidget& knob) { return knob.createContextMenu(); }
    static void choose (KnobWidget& knob, int itemId) { knob.handleMenuResult (itemId); }
    static std::function<void (int)> menuResult (KnobWidget& knob) { return knob.menuResultCallback(); }
};
} // namespace zelvane::ui::widgets
