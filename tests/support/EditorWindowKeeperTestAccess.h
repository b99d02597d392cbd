#pragma once

#include "ui/standalone/EditorWindowKeeper.h"

namespace zelvane::ui
{
/** Runs the keeper's settle when a test chooses, as its timer runs it, and tells whether one is
    still to come: a test can then put the settle between two events of the window system, or
    wait until the keeper has done all it will do. */
struct EditorWindowKeeperTestAccess
{
    static void settleNow (EditorWindowKeeper& keeper) { keeper.timerCallback(); }
    static bool isSettling (const EditorWindowKeeper& keeper) { return keeper.isTimerRunning(); }
};
} // namespace zelvane::ui
