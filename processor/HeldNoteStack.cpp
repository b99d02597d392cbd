/*
 * Turns key changes into voice commands by keeping the held notes packed at the front of
 * heldNotes. Both noteOn and noteOff take the note out through remove, which keeps the order of
 * the others; noteOn then puts it on top, and noteOff looks at what is on top now.
 */
#include "processor/HeldNoteStack.h"

namespace
{
constexpr bool isMidiNote (int note) noexcept { return note >= 0 && note <= 127; }
}

HeldNoteStack::VoiceCommand HeldNoteStack::noteOn (int note, float velocity, bool legatoEnabled) noexcept
{
    if (! isMidiNote (note))
        return {};

    // A key that is already held counts as "some key was held", so pressing it again is legato.
    const bool wasEmpty = heldNoteCount == 0;
    remove (note);

    if (heldNoteCount >= capacity)
        return {};

    heldNotes[(std::size_t) heldNoteCount++] = { note, velocity };

    return { VoiceCommand::Action::start, note, velocity, legatoEnabled && ! wasEmpty };
}

HeldNoteStack::VoiceCommand HeldNoteStack::noteOff (int note, int soundingNote) noexcept
{
    if (! isMidiNote (note))
        return {};

    remove (note);

    if (heldNoteCount == 0)
        return { VoiceCommand::Action::release, -1, 0.0f, false };

    const auto& top = heldNotes[(std::size_t) heldNoteCount - 1];

    // Hold 60, then 64: releasing 64 restarts 60, while releasing 60 leaves 64 on top and
    // sounding, so the voice gets no command.
    if (top.note != soundingNote)
        return { VoiceCommand::Action::start, top.note, top.velocity, true };

    return {};
}

void HeldNoteStack::remove (int note) noexcept
{
    int kept = 0;

    for (int index = 0; index < heldNoteCount; ++index)
        if (heldNotes[(std::size_t) index].note != note)
            heldNotes[(std::size_t) kept++] = heldNotes[(std::size_t) index];

    heldNoteCount = kept;
}
