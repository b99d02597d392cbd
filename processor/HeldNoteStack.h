#pragma once

#include <array>
#include <cstddef>

/** One held key: MIDI note 0..127 and its velocity 0..1. */
struct HeldNote
{
    int note = 0;
    float velocity = 0.0f;
};

/** The held-note stack of the monophonic voice: last-note priority, oldest key at index 0 and the
    most recent on top, each note number at most once. Every change returns what the voice has to
    do, so the processor only forwards the answer to the engine. Audio thread only (cleared also
    from prepareToPlay while processing is stopped); never allocates. */
class HeldNoteStack
{
public:
    static constexpr int capacity = 128;

    /** What the voice does after a key change. */
    struct VoiceCommand
    {
        enum class Action { none, start, release };

        Action action = Action::none;
        int note = -1;          ///< for start: the MIDI note to play
        float velocity = 0.0f;  ///< for start: 0..1
        bool legato = false;    ///< for start: keep the envelopes running
    };

    /** A key goes down. It moves to the top (a key already held is not duplicated) and starts the
        voice, legato when legatoEnabled and some key was held before. A note outside 0..127 or a
        full stack changes nothing. */
    VoiceCommand noteOn (int note, float velocity, bool legatoEnabled) noexcept;

    /** A key goes up. With no key left the voice is released; otherwise, if the key now on top is
        not the sounding one, the voice returns to it, always legato. */
    VoiceCommand noteOff (int note, int soundingNote) noexcept;

    /** Forgets every held key. */
    void clear() noexcept { heldNoteCount = 0; }

    int size() const noexcept { return heldNoteCount; }

    /** Entry at index 0 (oldest) .. size() - 1 (top). */
    const HeldNote& operator[] (int index) const noexcept { return heldNotes[(std::size_t) index]; }

private:
    void remove (int note) noexcept;

    std::array<HeldNote, capacity> heldNotes {};
    int heldNoteCount = 0;
};
