#include "ui/widgets/ModulationWiring.h"

#include "dsp/ModulationTypes.h"
#include "processor/ParameterTable.h"
#include "processor/ZelvaneAudioProcessor.h"
#include "ui/widgets/KnobWidget.h"

#include <cmath>
#include <map>
#include <memory>

namespace zelvane::ui::matrix
{
namespace
{
constexpr int numDestinationSums = 32;
constexpr float liveModulationThreshold = 0.001f;

struct EditorHooks
{
    DestinationHook reveal, routeHover;
};

EditorHooks& hooksOf (const ZelvaneAudioProcessor& processor)
{
    // Entries stay after their editor clears them: an empty hook is harmless, and a processor
    // created later at the same address starts from empty hooks either way.
    static std::map<const ZelvaneAudioProcessor*, EditorHooks> hooks;
    return hooks[&processor];
}

/** The slot amount parameter a ring drag writes, held from begin to end so that the gesture it
    began is the one it ends, even when the slots change meanwhile. */
struct RingDrag
{
    juce::RangedAudioParameter* parameter = nullptr;
    bool active = false;
};

juce::RangedAudioParameter* routedAmountParameter (ZelvaneAudioProcessor& processor, int destination)
{
    return slotAmountParameter (processor, findSlotForDestination (processor, destination));
}

float plainValueOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue()));
}

float normalisedAmount (const juce::RangedAudioParameter& parameter, float amount)
{
    return parameter.convertTo0to1 (juce::jlimit (-1.0f, 1.0f, amount));
}

void installAmountHandlers (widgets::KnobWidget& knob, ZelvaneAudioProcessor& processor, int destination)
{
    auto drag = std::make_shared<RingDrag>();
    auto* owner = &processor;

    auto get = [owner, destination, drag]() -> float
    {
        auto* parameter = drag->active ? drag->parameter : routedAmountParameter (*owner, destination);
        return parameter != nullptr ? plainValueOf (*parameter) : 0.0f;
    };

    auto begin = [owner, destination, drag]
    {
        if (drag->active && drag->parameter != nullptr)
            drag->parameter->endChangeGesture();

        drag->parameter = routedAmountParameter (*owner, destination);
        drag->active = true;

        if (drag->parameter != nullptr)
            drag->parameter->beginChangeGesture();
    };

    auto set = [owner, destination, drag] (float amount)
    {
        if (! std::isfinite (amount))
            return;

        if (drag->active)
        {
            if (drag->parameter != nullptr)
                drag->parameter->setValueNotifyingHost (normalisedAmount (*drag->parameter, amount));
            return;
        }

        // A write outside a drag is a gesture of its own.
        if (auto* parameter = routedAmountParameter (*owner, destination))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (normalisedAmount (*parameter, amount));
            parameter->endChangeGesture();
        }
    };

    auto end = [drag]
    {
        if (! drag->active)
            return;

        if (drag->parameter != nullptr)
            drag->parameter->endChangeGesture();

        drag->parameter = nullptr;
        drag->active = false;
    };

    knob.setModulationAmountHandlers (std::move (get), std::move (begin), std::move (set), std::move (end));
}
} // namespace

//==================================================================================================
void DestinationHook::set (const void* ownerToken, std::function<void (int)> newFunction)
{
    owner = ownerToken;
    function = std::move (newFunction);
}

void DestinationHook::clear (const void* ownerToken)
{
    if (ownerToken != owner)
        return;

    owner = nullptr;
    function = nullptr;
}

void DestinationHook::operator() (int destination) const
{
    // A copy, so that the hook may be replaced or cleared while it runs.
    if (auto call = function)
        call (destination);
}

DestinationHook& revealInMatrixHook (const ZelvaneAudioProcessor& processor)
{
    return hooksOf (processor).reveal;
}

DestinationHook& routeHoverHook (const ZelvaneAudioProcessor& processor)
{
    return hooksOf (processor).routeHover;
}

//==================================================================================================
std::vector<KnobRegistration>& knobRegistry()
{
    static std::vector<KnobRegistration> registry;
    return registry;
}

void pruneKnobRegistry()
{
    auto& registry = knobRegistry();
    registry.erase (std::remove_if (registry.begin(), registry.end(),
                                    [] (const KnobRegistration& entry)
                                    { return entry.knob == nullptr || entry.destination <= 0; }),
                    registry.end());
}

void wireKnob (widgets::KnobWidget& knob, ZelvaneAudioProcessor& processor,
               const juce::String& parameterId, int destination)
{
    pruneKnobRegistry();

    auto& registry = knobRegistry();
    auto entry = std::find_if (registry.begin(), registry.end(),
                               [&knob] (const KnobRegistration& r) { return r.knob.get() == &knob; });

    if (entry != registry.end())
    {
        entry->destination = destination;
        entry->processor = &processor;
        entry->parameterId = parameterId;
    }
    else
    {
        registry.push_back ({ juce::WeakReference<juce::Component> (&knob), destination, &processor, parameterId });
    }

    knob.setModulatable();
    knob.setHasRouting (findSlotForDestination (processor, destination) > 0);

    auto* owner = &processor;

    knob.setDropAssignHandler ([owner, destination] (int source)
                               { return assignSource (*owner, source, destination); });

    knob.setModulationSources (sourceDisplayNames(),
                               [owner, destination] (int source) { assignSource (*owner, source, destination); });

    knob.setModulationDescription ([owner, destination] { return describeModulation (*owner, destination); },
                                   [owner, destination] { removeModulation (*owner, destination); });

    installAmountHandlers (knob, processor, destination);

    // The handler lives inside the knob, so the knob outlives every call of it.
    knob.setMidiLearnHandler ([owner, parameterId, target = &knob]
                              {
                                  if (owner->isMidiLearnPending (parameterId))
                                  {
                                      owner->cancelMidiLearn();
                                      target->setLearnArmed (false);
                                  }
                                  else
                                  {
                                      owner->beginMidiLearn (parameterId);
                                      target->setLearnArmed (true);
                                  }
                              });

    knob.setRevealHandler ([owner, destination] { revealInMatrixHook (*owner) (destination); });
}

void refreshModulationRings (ZelvaneAudioProcessor& processor)
{
    pruneKnobRegistry();

    auto& tree = processor.apvts;
    float sums[numDestinationSums] = {};
    bool liveSlot[numDestinationSums] = {};   // a slot with a source targets the destination

    for (int slot = 1; slot <= dsp::numModSlots; ++slot)
    {
        const auto destination = choiceIndexOf (tree, params::slotParameterId (slot, params::SlotPart::destination));
        const auto source = choiceIndexOf (tree, params::slotParameterId (slot, params::SlotPart::source));

        if (destination >= 1 && destination < numDestinationSums && source > 0)
        {
            liveSlot[destination] = true;

            // Written by the audio thread on every sample; each value is read on its own.
            const auto output = processor.engine.modSlotOutputs[slot - 1].load (std::memory_order_relaxed);
            if (std::isfinite (output))
                sums[destination] += output;
        }
    }

    for (const auto& entry : knobRegistry())
    {
        if (entry.processor != &processor)
            continue;

        auto* knob = dynamic_cast<widgets::KnobWidget*> (entry.knob.get());
        if (knob == nullptr)
            continue;

        const auto d = entry.destination;
        const auto inRange = d >= 1 && d < numDestinationSums;
        const auto m = inRange ? sums[d] : 0.0f;

        // Each setter repaints the ring only when what it shows changes, so an idle editor
        // paints no knob at all.
        knob->setHasRouting (std::abs (m) > liveModulationThreshold || (inRange && liveSlot[d]));
        knob->setModulationPosition (juce::jlimit (0.0, 1.0, (double) m * 0.5 + 0.5));
        knob->refreshModulationAmount();

        // No notification exists when the audio thread completes a learn or another knob starts
        // one, so the armed display follows the processor's pending target here.
        if (knob->isLearnArmed() && ! processor.isMidiLearnPending (entry.parameterId))
            knob->setLearnArmed (false);
    }
}
} // namespace zelvane::ui::matrix
