#pragma once

namespace zelvane::dsp
{
/** Oscillator waveforms, in the order of the "osc1Wave", "osc2Wave" and "subWave" choice lists. */
enum WaveShape : int
{
    saw = 0,
    square,
    pulse,
    sinePulse,
    halfSine,
    resSaw,
    resTriangle,
    resTrapezoid,
    pwm,
    numWaveShapes
};

/** Modulation sources, in the order of the "modNSource" choice list. */
enum ModSource : int
{
    sourceOff = 0,
    sourceVelocity,
    sourceKey,
    sourceModWheel,
    sourceAftertouch,
    sourceLfo1,
    sourceDcwEnvOsc1,
    sourceDcwEnvOsc2,
    numModSources
};

/** Modulation destinations, in the order of the "modNDest" choice list. */
enum ModDestination : int
{
    destOff = 0,
    destCutoff,
    destDrive,
    destAmp,
    destOsc1Dcw,
    destOsc2Dcw,
    destSubLevel,
    destPitch,
    destOsc1Level,
    destOsc2Level,
    destOsc2Detune,
    destOsc2DetuneHz,
    destOsc2Phase,
    destSubDcw,
    destResonance,
    destFilterEnv,
    destDrift,
    destLfo1Rate,
    destLfo1Depth,
    destOutput,
    destNoiseLevel,
    destOsc1PulseWidth,
    destOsc2PulseWidth,
    numModDestinations
};

/** Slots of the modulation matrix ("mod1…" to "mod4…"); every list of slots is this long. */
constexpr int numModSlots = 4;

/** One modulation-matrix slot as read for the current chunk. */
struct ModSlot
{
    int source = sourceOff;      ///< ModSource index
    int destination = destOff;   ///< ModDestination index
    float amount = 0.0f;         ///< -1..1
    int curve = 0;               ///< 0 "lin", 1 "exp"
};
} // namespace zelvane::dsp
