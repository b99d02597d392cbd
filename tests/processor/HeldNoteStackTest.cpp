/*
 * Feeds HeldNoteStack scripted key presses and releases and checks the command it returns for a
 * single voice: start a note, release it, or do nothing. The stack does not track what is
 * sounding, so the caller must remember the last started note and hand it to noteOff, as the
 * table-driven test does. The other tests look at the stack itself: its order, the velocities it
 * keeps, and its size when every key is down.
 */
#include "processor/HeldNoteStack.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using Action = HeldNoteStack::VoiceCommand::Action;

// One key event and the command expected in reply. The voice note and the legato flag are compared
// only when a start comes back; -1 and false fill them otherwise.
struct Step
{
    bool down;         // key down or up
    int note;
    bool legatoSwitch; // the "legato" parameter at this key down
    Action action;     // what the voice is told
    int voiceNote;     // for start
    bool legato;       // for start
};

struct Case
{
    const char* name;
    std::vector<Step> steps;
};

// Lists the held keys from the bottom of the stack to the top, so the most recently pressed one
// comes last.
std::vector<int> stackNotes (const HeldNoteStack& stack)
{
    std::vector<int> notes;
    for (int index = 0; index < stack.size(); ++index)
        notes.push_back (stack[index].note);
    return notes;
}
} // namespace

TEST (HeldNoteStack, VoiceFollowsTheKeysWithTheLegatoRule)
{
    const std::vector<Case> cases {
        { "first note after silence is never legato",
          { { true, 60, true, Action::start, 60, false } } },
        { "second key is legato only with the switch on",
          { { true, 60, false, Action::start, 60, false }, { true, 64, false, Action::start, 64, false } } },
        { "second key with the switch on",
          { { true, 60, true, Action::start, 60, false }, { true, 64, true, Action::start, 64, true } } },
        { "releasing the top returns to the held key, always legato",
          { { true, 60, false, Action::start, 60, false }, { true, 64, false, Action::start, 64, false },
            { false, 64, false, Action::start, 60, true } } },
        { "releasing a key under the top changes nothing, then the last key releases",
          { { true, 60, false, Action::start, 60, false }, { true, 64, false, Action::start, 64, false },
            { false, 60, false, Action::none, -1, false }, { false, 64, false, Action::release, -1, false } } },
        { "pressing a held key again moves it to the top, legato with the switch",
          { { true, 60, true, Action::start, 60, false }, { true, 64, true, Action::start, 64, true },
            { true, 60, true, Action::start, 60, true }, { false, 60, true, Action::start, 64, true } } },
        { "a held key pressed again while alone is legato with the switch",
          { { true, 60, true, Action::start, 60, false }, { true, 60, true, Action::start, 60, true },
            { false, 60, true, Action::release, -1, false } } },
        { "notes outside 0..127 are ignored",
          { { true, 128, true, Action::none, -1, false }, { true, -1, true, Action::none, -1, false },
            { true, 60, true, Action::start, 60, false }, { false, 200, true, Action::none, -1, false } } },
        { "releasing a key never pressed with nothing held still releases",
          { { false, 70, false, Action::release, -1, false } } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // Each case begins with no keys held, which is what makes its first valid press a start
        // without legato.
        HeldNoteStack stack;
        int sounding = -1;

        for (const auto& step : testCase.steps)
        {
            // The switch matters only on a key down. On a key up the sounding note decides: with
            // 60 and 64 held and 64 sounding, releasing 60 yields no action.
            const auto command = step.down ? stack.noteOn (step.note, 0.5f, step.legatoSwitch)
                                           : stack.noteOff (step.note, sounding);
            EXPECT_EQ (command.action, step.action) << "note " << step.note;

            if (command.action == Action::start)
            {
                EXPECT_EQ (command.note, step.voiceNote);
                EXPECT_EQ (command.legato, step.legato);
                // Taken from the command and not from the key, since a release can start a
                // different note: letting go of 64 may bring back 60.
                sounding = command.note;
            }
            else if (command.action == Action::release)
            {
                sounding = -1;
            }
        }
    }
}

TEST (HeldNoteStack, KeepsOrderAndVelocityOfRemainingKeys)
{
    HeldNoteStack stack;
    stack.noteOn (60, 0.1f, false);
    stack.noteOn (62, 0.2f, false);
    stack.noteOn (64, 0.3f, false);
    // Pressing a held key again moves its entry and replaces its velocity; it does not add a
    // second one, so 60, 62, 64 becomes 60, 64, 62.
    stack.noteOn (62, 0.9f, false);
    EXPECT_EQ (stackNotes (stack), (std::vector<int> { 60, 64, 62 }));

    // 62 is the sounding note, so 64 just leaves the middle of the stack.
    stack.noteOff (64, 62);
    EXPECT_EQ (stackNotes (stack), (std::vector<int> { 60, 62 }));

    // Returning to a key plays it with the velocity it was last struck with.
    const auto back = stack.noteOff (62, 62);
    EXPECT_EQ (back.note, 60);
    EXPECT_FLOAT_EQ (back.velocity, 0.1f);
}

TEST (HeldNoteStack, HoldsEveryNoteNumberOnce)
{
    HeldNoteStack stack;
    // The second round presses keys that are all held already. Each moves to the top, so the size
    // stays at 128 and the order ends as 0 to 127 again.
    for (int round = 0; round < 2; ++round)
        for (int note = 0; note < 128; ++note)
            EXPECT_EQ (stack.noteOn (note, 1.0f, false).action, Action::start);

    EXPECT_EQ (stack.size(), 128);
    EXPECT_EQ (stack[127].note, 127);

    stack.clear();
    EXPECT_EQ (stack.size(), 0);
}
