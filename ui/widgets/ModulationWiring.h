#pragma once

#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/ModulationTables.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

class ZelvaneAudioProcessor;

namespace zelvane::ui::widgets
{
class KnobWidget;
}

/** Wiring of destination knobs to the modulation matrix, and the two editor hooks.

    The registry and the hooks are process-wide, but every entry belongs to one processor: a
    plug-in host may run several instances in one process, each with its own editor, and a
    refresh or a hook call only ever reaches the knobs and the editor of its own processor.

    Message thread only.
*/
namespace zelvane::ui::matrix
{
/** A wired knob of one processor's editor. */
struct KnobRegistration
{
    juce::WeakReference<juce::Component> knob;       ///< null once the knob is destroyed
    int destination = 0;                             ///< zelvane::dsp::ModDestination index
    const ZelvaneAudioProcessor* processor = nullptr; ///< owner; compared only, never dereferenced
    juce::String parameterId;                        ///< the knob's parameter, for its learn state
};

/** Every wired knob of the process, at most one entry per knob. */
std::vector<KnobRegistration>& knobRegistry();

/** Removes, keeping the order of the rest, the entries whose knob is gone or whose destination
    is 0 or less. */
void pruneKnobRegistry();

/** Registers a knob as the given destination of this processor and installs its modulation,
    MIDI-learn and reveal callbacks. */
void wireKnob (widgets::KnobWidget& knob, ZelvaneAudioProcessor& processor,
               const juce::String& parameterId, int destination);

/** Run by the editor's 50 ms timer: updates the ring, live position dot and learn state of
    every knob wired to this processor from its slots and the engine's per-slot outputs. */
void refreshModulationRings (ZelvaneAudioProcessor& processor);

/** A hook that one editor answers, called with a destination index.

    Setting it records an owner token (the editor); clearing with a token removes the function
    only when that owner set it, so an editor closing late never removes a newer editor's hook.
    Calling an empty hook does nothing.
*/
class DestinationHook
{
public:
    void set (const void* ownerToken, std::function<void (int)> function);
    void clear (const void* ownerToken);
    bool isSet() const noexcept { return function != nullptr; }
    void operator() (int destination) const;

private:
    const void* owner = nullptr;
    std::function<void (int)> function;
};

/** Asks this processor's editor to show the matrix page for a destination. */
DestinationHook& revealInMatrixHook (const ZelvaneAudioProcessor& processor);

/** Tells this processor's editor that a matrix row for a destination is hovered (0: none). */
DestinationHook& routeHoverHook (const ZelvaneAudioProcessor& processor);
} // namespace zelvane::ui::matrix
