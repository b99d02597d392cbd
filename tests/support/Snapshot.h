#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::test
{
/** Renders a component at scale 1 and writes it as "<name>.png" into the snapshots folder of the
    tests' home folder, for a person to look at, over the backdrop colour (transparent by
    default) for components that fill nothing behind their parts. Returns the rendered image,
    without the backdrop. */
juce::Image writeSnapshot (juce::Component& component, const juce::String& name,
                           juce::Colour backdrop = juce::Colours::transparentBlack);

/** The same at a display scale: the component painted scale times larger, as the editor's scaled
    window shows it. */
juce::Image writeSnapshotAtScale (juce::Component& component, const juce::String& name, float scale,
                                  juce::Colour backdrop = juce::Colours::transparentBlack);
} // namespace zelvane::test
