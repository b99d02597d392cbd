#include "ui/Editor.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Palette.h"
#include "ui/SettingsStore.h"
#include "ui/standalone/EditorWindowKeeper.h"
#include "support/EditorWindowKeeperTestAccess.h"
#include "support/MessagePump.h"
#include "support/OutsideXClient.h"
#include "support/Snapshot.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

// The standalone program's window resized from outside, as another X client (the window
// manager, xdotool) does it: every size is read back from the X server, which is what the user
// sees, not from the framework's own record of it.

namespace
{
using zelvane::ui::Editor;
using zelvane::ui::EditorWindowKeeperTestAccess;
using zelvane::test::OutsideXClient;
using zelvane::test::pumpMessagesUntil;

std::string describe (const std::optional<OutsideXClient::Size>& size)
{
    return size.has_value() ? std::to_string (size->width) + " x " + std::to_string (size->height) : "(unreadable)";
}

class EditorWindowSize : public testing::Test
{
protected:
    /** The framework's standalone frame in brief: its content gives the editor its whole area,
        constrained, and follows the editor's size; the window follows the content. */
    struct FrameContent : juce::Component
    {
        explicit FrameContent (Editor& editorToHold) : held (editorToHold) { addAndMakeVisible (held); }
        void resized() override { held.setBoundsConstrained (getLocalBounds()); }
        void childBoundsChanged (juce::Component*) override { setSize (held.getRight(), held.getBottom()); }
        Editor& held;
    };

    EditorWindowSize()
    {
        window.setResizable (true, false);
        window.setContentNonOwned (&frame, true);
        window.setContentComponentSize (editor.getWidth(), editor.getHeight());
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);
        pumpMessagesUntil ([this] { return window.isShowing() && server().has_value(); });

        // The first paint sends the frame's bounds to the server again; done here, it cannot
        // undo a size set from outside.
        window.getPeer()->performAnyPendingRepaintsNow();
        keeper = std::make_unique<zelvane::ui::EditorWindowKeeper> (window, [this] { return &editor; });
    }

    ~EditorWindowSize() override
    {
        keeper = nullptr;
        window.clearContentComponent();
    }

    unsigned long windowId() { return (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (window.getPeer()->getNativeHandle()); }
    std::optional<OutsideXClient::Size> server() { return outside.sizeOf (windowId()); }

    /** The window that holds the editor exactly at a scale. */
    OutsideXClient::Size windowSizeAt (float scale) const
    {
        const auto border = window.getContentComponentBorder();
        const auto editorSize = Editor::sizeForScale (scale);
        return { editorSize.getWidth() + border.getLeftAndRight(), editorSize.getHeight() + border.getTopAndBottom() };
    }

    /** The scale the editor's own rule picks for a window size. */
    float scaleFor (OutsideXClient::Size windowSize)
    {
        const auto border = window.getContentComponentBorder();
        auto bounds = juce::Rectangle<int> (windowSize.width - border.getLeftAndRight(), windowSize.height - border.getTopAndBottom());
        editor.getConstrainer()->checkBounds (bounds, editor.getBounds(), {}, false, false, false, false);
        return (float) bounds.getWidth() / Editor::logicalWidth;
    }

    /** Whether the keeper's settle is still to come. */
    bool keeperIsSettling() const { return EditorWindowKeeperTestAccess::isSettling (*keeper); }

    /** Waits until the server reports the size and the keeper has nothing left to do, so that no
        settle of its own comes after the test's next step (a loaded machine may take a while). */
    bool settlesOn (OutsideXClient::Size size)
    {
        return pumpMessagesUntil ([&] { return server() == size && ! keeperIsSettling(); }, 5000);
    }

    /** At a scale, as the scale keys set it, and settled there. */
    void startAt (float scale)
    {
        editor.setDisplayScale (scale);
        ASSERT_TRUE (settlesOn (windowSizeAt (scale))) << "the server has " << describe (server()) << ", wanted scale " << scale;
    }

    /** Maximised by the window manager at a size, and settled there. */
    void maximiseAt (OutsideXClient::Size size)
    {
        outside.setMaximised (windowId(), true);
        outside.resize (windowId(), size);
        const auto border = window.getContentComponentBorder();
        const auto area = juce::Rectangle<int> (size.width - border.getLeftAndRight(), size.height - border.getTopAndBottom());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.isSizeHeldFromOutside() && editor.getLocalBounds() == area
                                                     && ! keeperIsSettling(); }, 5000))
            << "the editor is " << editor.getBounds().toString();
    }

    zelvane::test::TemporaryHome home;
    ZelvaneAudioProcessor processor;
    Editor editor { processor };
    FrameContent frame { editor };
    juce::DocumentWindow window { "Zelvane", juce::Colours::black, 0 };
    std::unique_ptr<zelvane::ui::EditorWindowKeeper> keeper;
    OutsideXClient outside;
    juce::SharedResourcePointer<zelvane::ui::SettingsStore> settings;
};
} // namespace

// The framework records the editor's snapped size as the window's while it handles the server's
// configure event, and sends it nowhere: the window stays at the size set, the editor cut off or
// in bands, unless the keeper asks the server.
TEST_F (EditorWindowSize, ASizeSetFromOutsideSettlesOnTheSizeThatHoldsTheEditor)
{
    ASSERT_TRUE (outside.isConnected());

    const OutsideXClient::Size sizes[] { { 1500, 1050 }, { 2300, 1500 }, { 900, 650 }, { 2000, 600 },
                                         { 1400, 960 },  { 1100, 760 },  { 1800, 1200 }, { 1340, 2000 } };

    for (const auto size : sizes)
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        startAt (1.0f);
        const auto scale = scaleFor (size);

        outside.resize (windowId(), size);
        EXPECT_TRUE (settlesOn (windowSizeAt (scale))) << "the server has " << describe (server()) << ", wanted scale " << scale;
        EXPECT_FLOAT_EQ (editor.getDisplayScale(), scale);
        EXPECT_EQ (editor.getBounds(), Editor::sizeForScale (scale));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return window.getWidth() == server()->width && window.getHeight() == server()->height; }))
            << "the frame records " << window.getWidth() << " x " << window.getHeight();
    }
}

// The keeper reads the server's size over a connection of its own, so its settle can come due
// after a size set from outside has reached the server but before the frame has handled the
// configure event (a busy message thread): the editor then still has its size from before. A
// settle run at that moment leaves the new size alone, and the window settles on it afterwards.
TEST_F (EditorWindowSize, ASettleBeforeTheFrameHasHandledASizeFromOutsideLeavesThatSize)
{
    ASSERT_TRUE (outside.isConnected());

    const struct
    {
        const char* what;
        std::function<void()> before;
        OutsideXClient::Size size;
        float scale;
    } cases[] {
        { "settled at 100 %", [this] { startAt (1.0f); }, { 900, 650 }, 0.75f },
        { "right after Ctrl+= from 100 %", [this]
          {
              startAt (1.0f);
              editor.keyPressed (juce::KeyPress ('=', juce::ModifierKeys::ctrlModifier, '='));
              ASSERT_TRUE (pumpMessagesUntil ([this] { return server() == windowSizeAt (1.25f); }, 5000)) << describe (server());
          }, { 900, 650 }, 0.75f },
        { "maximised, then no longer", [this]
          {
              startAt (1.0f);
              maximiseAt ({ 2560, 1600 });
              outside.setMaximised (windowId(), false);
          }, windowSizeAt (1.0f), 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.before();
        ASSERT_FALSE (HasFatalFailure());

        // On the server now; the frame's configure event waits, unhandled, until messages are
        // dispatched again.
        outside.resize (windowId(), c.size);
        EditorWindowKeeperTestAccess::settleNow (*keeper);
        EXPECT_TRUE (server() == c.size) << "the keeper asked the server for " << describe (server());

        EXPECT_TRUE (settlesOn (windowSizeAt (c.scale))) << "the server has " << describe (server()) << ", wanted scale " << c.scale;
        EXPECT_FLOAT_EQ (editor.getDisplayScale(), c.scale);
    }
}

// The keeper gives up on a size the window manager turns the fit down from, but a size set again
// after its fit went through is a new request.
TEST_F (EditorWindowSize, TheSameSizeSetFromOutsideAgainAndAgainIsFittedEachTime)
{
    ASSERT_TRUE (outside.isConnected());
    startAt (1.0f);
    const OutsideXClient::Size size { 2300, 1500 };
    const auto fitted = windowSizeAt (scaleFor (size));

    for (int time = 1; time <= 4; ++time)
    {
        SCOPED_TRACE ("time " + juce::String (time));
        outside.resize (windowId(), size);
        EXPECT_TRUE (settlesOn (fitted)) << "the server has " << describe (server());
        EXPECT_FALSE (editor.isSizeHeldFromOutside());
    }
}

// A maximised window keeps the window manager's size; the editor shows at the largest scale that
// fits, centred, the margin in its own background. Restored, it snaps and fits again.
TEST_F (EditorWindowSize, AMaximisedWindowShowsTheEditorCentredAtTheLargestScaleThatFits)
{
    ASSERT_TRUE (outside.isConnected());
    const auto border = window.getContentComponentBorder();

    const auto largest = windowSizeAt (1.5f);
    const struct
    {
        OutsideXClient::Size size;
        float scale;
    } cases[] {
        { { 2560, 1600 }, 1.5f },
        { { 2000, 1200 }, 1.25f },   // 1998 wide would fit, 1350 high would not
        { { 1400, 1300 }, 1.0f },
        { { 900, 600 }, 0.75f },     // nothing fits: the smallest, cut off
        { largest, 1.5f },           // exactly a scale's window: that scale, with no margin
        { windowSizeAt (1.25f), 1.25f },
        { { largest.width, largest.height - 1 }, 1.25f },   // a pixel short: the scale below
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.size.width) + " x " + juce::String (c.size.height));
        startAt (1.0f);

        maximiseAt (c.size);
        ASSERT_FALSE (HasFatalFailure());
        const auto area = juce::Rectangle<int> (c.size.width - border.getLeftAndRight(), c.size.height - border.getTopAndBottom());
        EXPECT_FLOAT_EQ (editor.getDisplayScale(), c.scale);
        EXPECT_FLOAT_EQ (settings->getDisplayScale(), 1.0f) << "the window manager's scale was stored as the user's";
        EXPECT_TRUE (server() == c.size) << describe (server());

        // The header's top left corner, 24 logical pixels in, in a centred content.
        const auto shown = Editor::sizeForScale (c.scale);
        const auto header = editor.getLocalArea (&editor.getHeader(), editor.getHeader().getLocalBounds());
        const auto margin = juce::Point<int> (juce::jmax (0, area.getWidth() - shown.getWidth()) / 2,
                                              juce::jmax (0, area.getHeight() - shown.getHeight()) / 2);
        EXPECT_EQ (header.getPosition().toString(),
                   (margin + juce::Point<int> (juce::roundToInt (24 * c.scale), juce::roundToInt (24 * c.scale))).toString());

        // Ctrl+= changes nothing while the window manager holds the size.
        editor.keyPressed (juce::KeyPress ('=', juce::ModifierKeys::ctrlModifier, '='));
        EXPECT_EQ (editor.getLocalBounds(), area.withZeroOrigin());

        if (c.size == OutsideXClient::Size { 2560, 1600 })
        {
            // The margins, left and below, in the editor's background (the grain a shade over it).
            // Into the tests' own home folder, for a person to look at.
            const auto temporaryHome = juce::String (std::getenv ("HOME"));
            ::setenv ("HOME", home.previousHome().toRawUTF8(), 1);
            const auto image = zelvane::test::writeSnapshot (editor, "editor_maximised_2560x1600");
            ::setenv ("HOME", temporaryHome.toRawUTF8(), 1);

            for (const auto point : { juce::Point<int> (margin.x / 2, area.getHeight() / 2),
                                      juce::Point<int> (area.getWidth() / 2, area.getHeight() - margin.y / 2) })
            {
                const auto pixel = image.getPixelAt (point.x, point.y);
                EXPECT_LE (std::abs (pixel.getBrightness() - zelvane::ui::palette::background.getBrightness()), 0.03f)
                    << pixel.toDisplayString (false) << " at " << point.toString();
            }
        }

        // Restored to its size before, the window holds the editor exactly again.
        outside.setMaximised (windowId(), false);
        outside.resize (windowId(), windowSizeAt (1.0f));
        EXPECT_TRUE (pumpMessagesUntil ([this] { return ! editor.isSizeHeldFromOutside(); }, 5000));
        EXPECT_TRUE (settlesOn (windowSizeAt (1.0f))) << "the server has " << describe (server());
        EXPECT_EQ (editor.getBounds(), Editor::sizeForScale (1.0f));
    }
}

// Maximised, the editor shows at the window manager's scale, which is not the user's choice: the
// scale stored for the next start stays the one the window had before, whichever it was.
TEST_F (EditorWindowSize, TheNextStartOpensAtTheScaleTheWindowHadBeforeItWasMaximised)
{
    ASSERT_TRUE (outside.isConnected());

    for (const auto scale : { 1.25f, 0.75f, 1.5f, 1.0f })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        startAt (scale);
        maximiseAt ({ 2560, 1600 });
        ASSERT_FALSE (HasFatalFailure());
        EXPECT_FLOAT_EQ (editor.getDisplayScale(), 1.5f);

        // The settings as the program saves them when it quits, read as its next start reads them.
        ASSERT_TRUE (settings->save());
        const zelvane::ui::SettingsStore nextStart (zelvane::ui::SettingsStore::getDefaultFile());
        EXPECT_FLOAT_EQ (nextStart.getDisplayScale(), scale);

        outside.setMaximised (windowId(), false);
        outside.resize (windowId(), windowSizeAt (scale));
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! editor.isSizeHeldFromOutside(); }, 5000));
    }
}
