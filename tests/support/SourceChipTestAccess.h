#pragma once

#include "ui/widgets/ControlMenu.h"
#include "ui/widgets/SourceChip.h"

namespace zelvane::ui::widgets
{
/** Reaches the source chip's assign menu as it would be shown, and the handling of a chosen item,
    without opening a menu window. */
struct SourceChipTestAccess
{
    static juce::PopupMenu menu (const SourceChip& chip) { return chip.createAssignMenu(); }
    static void choose (SourceChip& chip, int itemId) { chip.onAssignMenuResult (itemId); }
    static std::function<void (int)> menuResult (SourceChip& chip)
    {
        return guardedMenuResult (chip, &SourceChip::onAssignMenuResult);
    }
    static bool isPressed (const SourceChip& chip) { return chip.pressed; }
    static bool isHovered (const SourceChip& chip) { return chip.hovered; }
};
} // namespace zelvane::ui::widgets
