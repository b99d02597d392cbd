/*
 * Opens the save box on an existing file and presses its buttons to check that the boxes it raises
 * use the program's own LookAndFeel. Each box is awaited, checked, written out as a snapshot and
 * dismissed before the next button is pressed. Windows and clicks are handled through the message
 * queue, so each step pumps messages until its effect shows.
 */
#include "ui/UserFileChooser.h"

#include "ui/LookAndFeel.h"
#include "support/MessagePump.h"
#include "support/ModalWindows.h"
#include "support/Snapshot.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

// The framework's own boxes that open inside the file box: its question before a file is
// replaced and its "New Folder" box.

namespace
{
using zelvane::test::findButton;
using zelvane::test::frontAlert;
using zelvane::test::frontModal;
using zelvane::test::noneOpen;
using zelvane::test::pumpMessagesUntil;

TEST (UserFileChooser, TheBoxesItOpensAreDrawnInTheEditorsLook)
{
    zelvane::test::TemporaryFolder folder;
    const auto existing = folder / "saved.state";
    // The file has to exist, or Save would have nothing to ask about replacing.
    ASSERT_TRUE (existing.replaceWithText ("state"));

    zelvane::ui::UserFileChooser chooser ("Save current state", existing, "*", zelvane::ui::UserFileChooser::Mode::save);
    chooser.launch ([] (const juce::File&) {});
    auto* window = chooser.getWindow();
    ASSERT_TRUE (pumpMessagesUntil ([window] { return window->isShowing(); }));

    const struct
    {
        const char* button;
        const char* opens;
    } cases[] {
        { "Save", "File already exists" },
        { "New Folder", "New Folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        auto* button = findButton (*window, c.button);
        ASSERT_NE (button, nullptr);
        button->triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([] { return frontAlert() != nullptr && frontAlert()->isShowing(); }));
        auto* box = frontAlert();
        EXPECT_EQ (box->getName(), c.opens);
        EXPECT_NE (dynamic_cast<zelvane::ui::LookAndFeel*> (&box->getLookAndFeel()), nullptr) << "the framework's look";
        zelvane::test::writeSnapshot (*box, juce::String ("Chooser-") + c.opens);

        box->exitModalState (0);
        // The file box must be the front modal window again, because a box still open above it
        // would block the next button.
        ASSERT_TRUE (pumpMessagesUntil ([window] { return frontModal() == window; }));
    }

    window->exitModalState (0);
    // Waits for the windows to go while the chooser and the folder still exist.
    EXPECT_TRUE (pumpMessagesUntil (noneOpen));
}
} // namespace
