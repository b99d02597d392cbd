#pragma once

#include <utility>

namespace zelvane::test
{
/** The heavy patch, as plain parameter values: four active slots, LFO to cutoff, drift, ring,
    wide stereo, diode filter at high resonance, fold drive, noise, hard sync, a PD sub. The
    benchmark measures it and the reference test keeps its sound. */
inline constexpr std::pair<const char*, float> heavyPatchSettings[] {
    { "mode", 1 }, { "stereoMode", 0 }, { "oscDrift", 0.6f }, { "osc1DcwDepth", 0.7f },
    { "osc2Wave", 5 }, { "osc2Level", 0 }, { "osc2Detune", 7 }, { "syncOsc2", 1 },
    { "subMode", 1 }, { "subWave", 2 }, { "subLevel", -6 }, { "subDcwDepth", 0.5f },
    { "noiseLevel", -24 }, { "noiseColour", 1 }, { "noiseRouting", 0.5f },
    { "filterModel", 1 }, { "filterReso", 0.9f }, { "filterCutoff", 1200 }, { "filterEnvAmount", 24 },
    { "driveMode", 2 }, { "drive", 18 }, { "driveAutoMakeup", 1 },
    { "lfo1Depth", 0.8f }, { "lfo1Rate", 3 },
    { "mod1Source", 1 }, { "mod1Dest", 3 }, { "mod1Amount", 0.5f },
    { "mod2Source", 5 }, { "mod2Dest", 1 }, { "mod2Amount", 0.4f },
    { "mod3Source", 3 }, { "mod3Dest", 7 }, { "mod3Amount", 0.05f },
    { "mod4Source", 6 }, { "mod4Dest", 5 }, { "mod4Amount", 0.6f }, { "matrix4Curve", 1 }
};
} // namespace zelvane::test
