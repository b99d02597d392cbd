#include "ui/widgets/ModulationTables.h"

#include "dsp/ModulationTypes.h"
#include "ui/Palette.h"

#include <iterator>

namespace zelvane::ui::matrix
{
namespace
{
/** One row per source 1..7, in zelvane::dsp::ModSource order. */
struct SourceInfo
{
    const char* displayName;
    const char* identifier;
};

constexpr SourceInfo sources[] = {
    { "Velocity", "velocity" },
    { "Key", "key" },
    { "Mod wheel", "modwheel" },
    { "Aftertouch", "aftertouch" },
    { "LFO 1", "lfo1" },
    { "DCW env osc 1", "dcw1Env" },
    { "DCW env osc 2", "dcw2Env" },
};
static_assert (std::size (sources) == dsp::numModSources - 1);

struct DestinationOfParameter
{
    const char* parameterId;
    int destination;
};

constexpr DestinationOfParameter parameterDestinations[] = {
    { "filterCutoff", dsp::destCutoff },
    { "drive", dsp::destDrive },
    { "osc1DcwDepth", dsp::destOsc1Dcw },
    { "osc2DcwDepth", dsp::destOsc2Dcw },
    { "subLevel", dsp::destSubLevel },
    { "osc1Level", dsp::destOsc1Level },
    { "osc2Level", dsp::destOsc2Level },
    { "osc2Detune", dsp::destOsc2Detune },
    { "osc2DetuneHz", dsp::destOsc2DetuneHz },
    { "osc2PhaseOffset", dsp::destOsc2Phase },
    { "subDcwDepth", dsp::destSubDcw },
    { "filterReso", dsp::destResonance },
    { "filterEnvAmount", dsp::destFilterEnv },
    { "oscDrift", dsp::destDrift },
    { "lfo1Rate", dsp::destLfo1Rate },
    { "lfo1Depth", dsp::destLfo1Depth },
    { "outputGain", dsp::destOutput },
    { "noiseLevel", dsp::destNoiseLevel },
    { "osc1PulseWidth", dsp::destOsc1PulseWidth },
    { "osc2PulseWidth", dsp::destOsc2PulseWidth },
};
} // namespace

const juce::StringArray sourceTags { "OFF", "VEL", "KEY", "MWHL", "AT", "LFO1", "DCW1", "DCW2" };

juce::StringArray sourceDisplayNames()
{
    juce::StringArray names;
    for (const auto& source : sources)
        names.add (source.displayName);
    return names;
}

int sourceIndexForId (const juce::String& sourceId)
{
    for (int i = 0; i < (int) std::size (sources); ++i)
        if (sourceId == sources[i].identifier)
            return i + 1;

    return 0;
}

juce::Colour sourceColourForId (const juce::String& sourceId)
{
    switch (sourceIndexForId (sourceId))
    {
        case dsp::sourceVelocity:   return juce::Colour (palette::sourceVelocity);
        case dsp::sourceKey:        return juce::Colour (palette::sourceKey);
        case dsp::sourceModWheel:   return juce::Colour (palette::sourceModWheel);
        case dsp::sourceAftertouch: return juce::Colour (palette::sourceAftertouch);
        case dsp::sourceLfo1:       return juce::Colour (palette::sourceLfo);
        case dsp::sourceDcwEnvOsc1: return juce::Colour (palette::sourceDcw1);
        case dsp::sourceDcwEnvOsc2: return juce::Colour (palette::sourceDcw2);
        default:                    return juce::Colour (palette::accent);
    }
}

int destinationForParameterId (const juce::String& parameterId)
{
    for (const auto& entry : parameterDestinations)
        if (parameterId == entry.parameterId)
            return entry.destination;

    return dsp::destOff;
}
} // namespace zelvane::ui::matrix
