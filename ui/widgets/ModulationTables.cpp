/*
 * Derives what widgets show of modulation from the parameter table: source tags, names, colours
 * and destinations. A colour lookup by identifier goes through the source index, so an unknown
 * identifier becomes 0 and gets the accent. Nothing here changes after start-up.
 */
#include "ui/widgets/ModulationTables.h"

#include "dsp/ModulationTypes.h"
#include "processor/ParameterTable.h"
#include "ui/Palette.h"

namespace zelvane::ui::matrix
{
// Filled during static initialisation, whose order across source files is unspecified, so no other
// file's static initialiser may read it.
const juce::StringArray sourceTags = []
{
    juce::StringArray tags;
    for (int source = 0; source < dsp::numModSources; ++source)
        tags.add (params::modSourceInfo (source).tag);
    return tags;
}();

juce::StringArray sourceDisplayNames()
{
    juce::StringArray names;
    for (int source = 1; source < dsp::numModSources; ++source)
        names.add (params::modSourceInfo (source).displayName);
    return names;
}

int sourceIndexForId (const juce::String& sourceId)
{
    return params::modSourceForIdentifier (sourceId);
}

juce::Colour sourceColourForId (const juce::String& sourceId)
{
    return sourceColourForIndex (sourceIndexForId (sourceId));
}

juce::Colour sourceColourForIndex (int source)
{
    switch (source)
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
    // An unlisted parameter gives the same result as a row that holds destOff, so callers can't
    // tell them apart.
    if (const auto* row = params::findParameter (parameterId))
        return row->destination;

    return dsp::destOff;
}
} // namespace zelvane::ui::matrix
