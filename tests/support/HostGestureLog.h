#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <map>
#include <string>
#include <vector>

namespace zelvane::test
{
/** Records, in order, what a host sees of some parameters: gesture begins ('b'), value writes
    ('v') and gesture ends ('e'). Listens from construction to destruction. */
class HostGestureLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostGestureLog (std::vector<juce::AudioProcessorParameter*> watchedParameters)
        : parameters (std::move (watchedParameters))
    {
        for (auto* p : parameters)
            p->addListener (this);
    }

    explicit HostGestureLog (juce::AudioProcessorParameter& parameter)
        : HostGestureLog (std::vector<juce::AudioProcessorParameter*> { &parameter }) {}

    ~HostGestureLog() override
    {
        for (auto* p : parameters)
            p->removeListener (this);
    }

    struct Event
    {
        char kind;          ///< 'b', 'v' or 'e'
        int parameterIndex; ///< the parameter's index in its processor
        float value;        ///< normalised value for 'v'
    };

    const std::vector<Event>& events() const noexcept { return recorded; }
    void clear() { recorded.clear(); }

    /** The kinds of the recorded events in order, e.g. "bve" for one framed write. */
    std::string kinds() const
    {
        std::string result;
        for (const auto& e : recorded)
            result += e.kind;
        return result;
    }

    /** The normalised values written, in order. */
    std::vector<float> values() const
    {
        std::vector<float> result;
        for (const auto& e : recorded)
            if (e.kind == 'v')
                result.push_back (e.value);
        return result;
    }

    int count (char kind) const
    {
        int n = 0;
        for (const auto& e : recorded)
            n += e.kind == kind ? 1 : 0;
        return n;
    }

    /** True when every value write of a parameter falls between a begin and an end of that
        parameter, and every begin is matched by an end. */
    bool writesAreInsideGestures() const
    {
        std::map<int, int> depth;
        for (const auto& e : recorded)
        {
            auto& d = depth[e.parameterIndex];
            if (e.kind == 'b')
                ++d;
            else if (e.kind == 'e' && --d < 0)
                return false;
            else if (e.kind == 'v' && d <= 0)
                return false;
        }

        for (const auto& [index, d] : depth)
            if (d != 0)
                return false;

        return true;
    }

private:
    void parameterValueChanged (int parameterIndex, float newValue) override
    {
        recorded.push_back ({ 'v', parameterIndex, newValue });
    }

    void parameterGestureChanged (int parameterIndex, bool starting) override
    {
        recorded.push_back ({ starting ? 'b' : 'e', parameterIndex, 0.0f });
    }

    std::vector<juce::AudioProcessorParameter*> parameters;
    std::vector<Event> recorded;
};
} // namespace zelvane::test
