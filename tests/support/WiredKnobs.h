#pragma once

#include "ui/widgets/ModulationWiring.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::test
{
/** The destination a knob is wired to in the process's knob registry, 0 when it is not wired
    (or the component is null). */
inline int wiredDestinationOf (const juce::Component* knob)
{
    if (knob == nullptr)
        return 0;

    for (const auto& entry : ui::matrix::knobRegistry())
        if (entry.knob.get() == knob)
            return entry.destination;

    return 0;
}

/** Live registry entries of one processor. */
inline int countWiredKnobsOf (const void* processor)
{
    ui::matrix::pruneKnobRegistry();

    int count = 0;
    for (const auto& entry : ui::matrix::knobRegistry())
        count += (entry.processor == processor && entry.knob != nullptr) ? 1 : 0;

    return count;
}
} // namespace zelvane::test
