/*
 * Connects the sound engine to the parameter tree: each engine parameter is looked up once by its
 * identifier, and the result is one struct of pointers to the live values, so the search by name
 * need not be repeated. The identifiers are spelt as in the parameter table, whose rows "legato"
 * and "lfoSyncBpm" are not bound here.
 */
#include "processor/EngineBinding.h"
#include "processor/ParameterTable.h"

namespace zelvane
{
dsp::EngineParameters bindEngineParameters (juce::AudioProcessorValueTreeState& tree)
{
    dsp::EngineParameters p;
    // JUCE keeps each raw value in an atomic that belongs to the tree, so the result must not
    // outlive the tree. The value is in the parameter's own terms: 2 for the third choice of a
    // list, not a normalised position.
    auto get = [&tree] (const juce::String& id)
    {
        jassert (params::findParameter (id) != nullptr); // every identifier comes from the table
        return tree.getRawParameterValue (id);
    };

    p.phaseMode = get ("phaseMode");           p.mode = get ("mode");
    p.detuneMode = get ("detuneMode");         p.stereoMode = get ("stereoMode");
    p.osc1Wave = get ("osc1Wave");             p.osc2Wave = get ("osc2Wave");
    p.subWave = get ("subWave");               p.subMode = get ("subMode");
    p.syncOsc1 = get ("syncOsc1");             p.syncOsc2 = get ("syncOsc2");
    p.driveMode = get ("driveMode");           p.drivePosition = get ("drivePosition");
    p.driveAutoMakeup = get ("driveAutoMakeup");
    p.filterModel = get ("filterModel");       p.noiseColour = get ("noiseColour");
    p.subRouting = get ("subRouting");
    p.velToFilterEnv = get ("velToFilterEnv"); p.velToDrive = get ("velToDrive");
    p.osc2PhaseOffset = get ("osc2PhaseOffset");
    p.lfo1Retrig = get ("lfo1Retrig");
    p.glideTime = get ("glideTime");           p.octave = get ("octave");
    p.osc1Level = get ("osc1Level");           p.osc2Level = get ("osc2Level");
    p.subLevel = get ("subLevel");             p.drive = get ("drive");
    p.osc2Detune = get ("osc2Detune");         p.osc2DetuneHz = get ("osc2DetuneHz");
    p.osc1DcwDepth = get ("osc1DcwDepth");     p.osc2DcwDepth = get ("osc2DcwDepth");
    p.oscDrift = get ("oscDrift");             p.subDcwDepth = get ("subDcwDepth");
    p.filterCutoff = get ("filterCutoff");     p.filterReso = get ("filterReso");
    p.filterEnvAmount = get ("filterEnvAmount");
    p.outputGain = get ("outputGain");
    p.lfo1Rate = get ("lfo1Rate");             p.lfo1Depth = get ("lfo1Depth");
    p.lfo1Phase = get ("lfo1Phase");
    p.noiseLevel = get ("noiseLevel");         p.noiseRouting = get ("noiseRouting");
    p.osc1PulseWidth = get ("osc1PulseWidth"); p.osc2PulseWidth = get ("osc2PulseWidth");
    p.driveGain = get ("driveGain");           p.driveEnabled = get ("driveEnabled");
    p.filterEnabled = get ("filterEnabled");

    for (int i = 0; i < dsp::numModSlots; ++i)
    {
        using params::SlotPart;
        // The braces take source, destination, amount and curve in that order. Identifiers count
        // slots from 1, so slots[0] takes "mod1Source" to "matrix1Curve".
        p.slots[i] = { get (params::slotParameterId (i + 1, SlotPart::source)),
                       get (params::slotParameterId (i + 1, SlotPart::destination)),
                       get (params::slotParameterId (i + 1, SlotPart::amount)),
                       get (params::slotParameterId (i + 1, SlotPart::curve)) };
    }

    // Works because the four envelopes share their suffixes: "osc1Dcw" finds "osc1DcwAttack",
    // "osc1DcwDecay" and so on.
    auto group = [&get] (const juce::String& prefix) -> dsp::EngineParameters::AdsrGroup
    {
        return { get (prefix + "Attack"), get (prefix + "Decay"), get (prefix + "Sustain"), get (prefix + "Release") };
    };
    p.amp = group ("amp");
    p.filter = group ("filter");
    p.osc1Dcw = group ("osc1Dcw");
    p.osc2Dcw = group ("osc2Dcw");

    p.lfo1Shape = get ("lfo1Shape");
    p.lfo1Sync = get ("lfo1Sync");

    // A raw value carries no limits, so the range comes from the parameter object. When the tree
    // has no "lfo1Rate", no range is stored and the flag stays as constructed.
    if (auto* rate = dynamic_cast<juce::RangedAudioParameter*> (tree.getParameter ("lfo1Rate")))
    {
        p.lfoRateRange = rate->getNormalisableRange();
        p.hasLfoRateRange = true;
    }
    return p;
}
} // namespace zelvane
