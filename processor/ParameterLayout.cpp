#include "processor/ParameterLayout.h"
#include "processor/ZelvaneAudioProcessor.h"

#include <cmath>

namespace
{
constexpr int parameterVersionHint = 1;

// The choice lists. Their order is their meaning: the wave index is zelvane::dsp::WaveShape, the
// source index zelvane::dsp::ModSource and the destination index zelvane::dsp::ModDestination.
// Built on first use (while the first processor is constructed) and never changed afterwards.
const juce::StringArray& waveChoices()               { static const juce::StringArray list { "saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm" }; return list; }
const juce::StringArray& oscillatorModeChoices()     { static const juce::StringArray list { "mix", "ring" }; return list; }
const juce::StringArray& phaseModeChoices()          { static const juce::StringArray list { "free", "first", "per" }; return list; }
const juce::StringArray& subModeChoices()            { static const juce::StringArray list { "sine", "pd" }; return list; }
const juce::StringArray& detuneModeChoices()         { static const juce::StringArray list { "cents", "hz" }; return list; }
const juce::StringArray& stereoModeChoices()         { static const juce::StringArray list { "wide", "mono" }; return list; }
const juce::StringArray& octaveChoices()             { static const juce::StringArray list { "-2", "-1", "0", "+1", "+2" }; return list; }
const juce::StringArray& driveModeChoices()          { static const juce::StringArray list { "soft", "diode", "fold" }; return list; }
const juce::StringArray& filterModelChoices()        { static const juce::StringArray list { "ladder", "diode", "state", "phase" }; return list; }
const juce::StringArray& noiseColourChoices()        { static const juce::StringArray list { "white", "pink", "brown" }; return list; }
const juce::StringArray& drivePositionChoices()      { static const juce::StringArray list { "pre filter", "post filter" }; return list; }
const juce::StringArray& subRoutingChoices()         { static const juce::StringArray list { "pre drive", "post filter" }; return list; }
const juce::StringArray& lfoShapeChoices()           { static const juce::StringArray list { "sine", "tri", "sqr", "s&h" }; return list; }
const juce::StringArray& lfoSyncChoices()            { static const juce::StringArray list { "free", "sync" }; return list; }
const juce::StringArray& lfoRetriggerChoices()       { static const juce::StringArray list { "free", "retrig" }; return list; }
const juce::StringArray& curveChoices()              { static const juce::StringArray list { "lin", "exp" }; return list; }
const juce::StringArray& modulationSourceChoices()   { static const juce::StringArray list { "off", "velocity", "key", "mod wheel", "aftertouch", "lfo 1", "dcw env osc 1", "dcw env osc 2" }; return list; }
const juce::StringArray& modulationDestinationChoices()
{
    static const juce::StringArray list { "off", "cutoff", "drive", "amp", "osc1 dcw", "osc2 dcw", "sub level", "pitch",
                                          "osc1 level", "osc2 level", "osc2 detune", "osc2 detune hz", "osc2 phase",
                                          "sub dcw", "resonance", "filter env", "drift", "lfo1 rate", "lfo1 depth",
                                          "output", "noise level", "osc1 pw", "osc2 pw" };
    return list;
}

// Arrow U+2192 between the two words, written as UTF-8 bytes.
const juce::String velocityArrowName (const char* target)
{
    return juce::String (juce::CharPointer_UTF8 ("vel\xe2\x86\x92")) + target;
}

juce::NormalisableRange<float> linearRange (float start, float end)
{
    return { start, end, 0.0f, 1.0f, false };
}

void addFloat (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& id,
               const juce::String& name, juce::NormalisableRange<float> range, float defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, parameterVersionHint },
                                                             name, range, defaultValue));
}

void addLinear (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& id,
                const juce::String& name, float start, float end, float defaultValue)
{
    addFloat (layout, id, name, linearRange (start, end), defaultValue);
}

void addSwitch (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& id,
                const juce::String& name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, parameterVersionHint },
                                                            name, defaultValue));
}

void addChoice (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& id,
                const juce::String& name, const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, parameterVersionHint },
                                                              name, choices, defaultIndex));
}
} // namespace

juce::NormalisableRange<float> makeLogRange (float start, float end)
{
    float skew = 0.4f;

    if (start > 0.0f && end > 0.0f)
        skew = std::log (0.5f) / std::log ((std::sqrt (start * end) - start) / (end - start));

    return { start, end, 0.0f, skew, false };
}

juce::NormalisableRange<float> makeEnvelopeTimeRange()
{
    return makeLogRange (0.001f, 4.0f);
}

void addAdsrParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                        const juce::String& idPrefix, const juce::String& namePrefix,
                        float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds)
{
    addFloat (layout, idPrefix + "Attack", namePrefix + " attack", makeEnvelopeTimeRange(), attackSeconds);
    addFloat (layout, idPrefix + "Decay", namePrefix + " decay", makeEnvelopeTimeRange(), decaySeconds);
    addLinear (layout, idPrefix + "Sustain", namePrefix + " sustain", 0.0f, 1.0f, sustainLevel);
    addFloat (layout, idPrefix + "Release", namePrefix + " release", makeEnvelopeTimeRange(), releaseSeconds);
}

juce::AudioProcessorValueTreeState::ParameterLayout ZelvaneAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Oscillator 1
    addChoice (layout, "osc1Wave", "osc 1 wave", waveChoices(), 0);
    addLinear (layout, "osc1DcwDepth", "osc 1 dcw", 0.0f, 1.0f, 0.0f);
    addAdsrParameters (layout, "osc1Dcw", "osc 1 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    addLinear (layout, "osc1Level", "osc 1 level", -60.0f, 6.0f, 0.0f);
    addLinear (layout, "osc1PulseWidth", "osc 1 pw", 0.05f, 0.95f, 0.5f);
    addSwitch (layout, "syncOsc1", "osc 1 sync", false);

    // Oscillator 2
    addChoice (layout, "osc2Wave", "osc 2 wave", waveChoices(), 0);
    addLinear (layout, "osc2DcwDepth", "osc 2 dcw", 0.0f, 1.0f, 0.0f);
    addAdsrParameters (layout, "osc2Dcw", "osc 2 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    addLinear (layout, "osc2Level", "osc 2 level", -60.0f, 6.0f, -60.0f);
    addLinear (layout, "osc2Detune", "osc 2 detune", -100.0f, 100.0f, 0.0f);
    addLinear (layout, "osc2DetuneHz", "osc 2 detune hz", -20.0f, 20.0f, 0.0f);
    addChoice (layout, "detuneMode", "detune mode", detuneModeChoices(), 0);
    addLinear (layout, "osc2PhaseOffset", "osc 2 phase", -180.0f, 180.0f, 0.0f);
    addLinear (layout, "osc2PulseWidth", "osc 2 pw", 0.05f, 0.95f, 0.5f);
    addSwitch (layout, "syncOsc2", "osc 2 sync", false);

    addLinear (layout, "oscDrift", "drift", 0.0f, 1.0f, 0.0f);

    // Sub oscillator
    addChoice (layout, "subMode", "sub mode", subModeChoices(), 0);
    addChoice (layout, "subWave", "sub wave", waveChoices(), 0);
    addLinear (layout, "subDcwDepth", "sub dcw", 0.0f, 1.0f, 0.0f);
    addLinear (layout, "subLevel", "sub", -120.0f, 0.0f, -90.0f);
    addChoice (layout, "subRouting", "sub routing", subRoutingChoices(), 0);

    // Noise
    addLinear (layout, "noiseLevel", "noise level", -90.0f, 0.0f, -90.0f);
    addChoice (layout, "noiseColour", "noise colour", noiseColourChoices(), 0);
    addLinear (layout, "noiseRouting", "noise routing", 0.0f, 1.0f, 0.0f);

    addChoice (layout, "mode", "mode", oscillatorModeChoices(), 0);

    // Drive
    addSwitch (layout, "driveEnabled", "drive enabled", true);
    addLinear (layout, "drive", "drive", 0.0f, 24.0f, 0.0f);
    addLinear (layout, "velToDrive", velocityArrowName ("drive"), 0.0f, 1.0f, 0.0f);
    addLinear (layout, "driveGain", "drive makeup", -12.0f, 24.0f, 0.0f);
    addSwitch (layout, "driveAutoMakeup", "auto makeup", false);
    addChoice (layout, "driveMode", "drive mode", driveModeChoices(), 0);
    addChoice (layout, "drivePosition", "drive position", drivePositionChoices(), 0);

    // Filter
    addSwitch (layout, "filterEnabled", "filter enabled", true);
    addFloat (layout, "filterCutoff", "cutoff", makeLogRange (20.0f, 20000.0f), 20000.0f);
    addLinear (layout, "filterReso", "resonance", 0.0f, 1.0f, 0.0f);
    addLinear (layout, "filterEnvAmount", "env amount", -48.0f, 48.0f, 0.0f);
    addLinear (layout, "velToFilterEnv", velocityArrowName ("filter"), 0.0f, 1.0f, 0.0f);
    addChoice (layout, "filterModel", "filter model", filterModelChoices(), 0);
    addAdsrParameters (layout, "filter", "filter", 0.005f, 0.5f, 0.6f, 0.3f);

    addAdsrParameters (layout, "amp", "amp", 0.005f, 0.1f, 1.0f, 0.2f);

    // Voice and output
    addFloat (layout, "glideTime", "glide", makeLogRange (0.0f, 2.0f), 0.0f);
    addSwitch (layout, "legato", "legato", false);
    addChoice (layout, "phaseMode", "phase", phaseModeChoices(), 2);
    addChoice (layout, "stereoMode", "stereo", stereoModeChoices(), 1);
    addChoice (layout, "octave", "octave", octaveChoices(), 2);
    addLinear (layout, "outputGain", "output", -60.0f, 6.0f, -6.0f);

    // LFO 1
    addFloat (layout, "lfo1Rate", "lfo 1 rate", makeLogRange (0.05f, 20.0f), 1.0f);
    addLinear (layout, "lfo1Depth", "lfo 1 depth", 0.0f, 1.0f, 0.0f);
    addChoice (layout, "lfo1Shape", "lfo 1 shape", lfoShapeChoices(), 0);
    addChoice (layout, "lfo1Sync", "lfo 1 sync", lfoSyncChoices(), 0);
    addLinear (layout, "lfoSyncBpm", "sync bpm", 40.0f, 240.0f, 120.0f);
    addLinear (layout, "lfo1Phase", "lfo 1 phase", -180.0f, 180.0f, 0.0f);
    addChoice (layout, "lfo1Retrig", "lfo 1 retrig", lfoRetriggerChoices(), 0);

    // Modulation matrix: slot 1 routes velocity to the amplitude at half depth out of the box.
    for (int slot = 1; slot <= 4; ++slot)
    {
        const juce::String number (slot);
        const bool firstSlot = slot == 1;

        addChoice (layout, "mod" + number + "Source", "mod " + number + " src", modulationSourceChoices(), firstSlot ? 1 : 0);
        addChoice (layout, "mod" + number + "Dest", "mod " + number + " dst", modulationDestinationChoices(), firstSlot ? 3 : 0);
        addLinear (layout, "mod" + number + "Amount", "mod " + number + " amt", -1.0f, 1.0f, firstSlot ? 0.5f : 0.0f);
        addChoice (layout, "matrix" + number + "Curve", "mod " + number + " curve", curveChoices(), 0);
    }

    return layout;
}
