/*
 * Drives a preset navigation strip with synthetic mouse presses, button clicks and key presses,
 * and checks which callbacks it fires, what name it ends up with and what it paints. A fixture
 * lays the strip out at a fixed size and records callbacks in two lists, one for plain actions and
 * one for new names. Clicks, menu results and the end of a rename arrive through the message
 * queue, so the tests act, pump messages until a condition holds, then compare the lists. Where
 * nothing more may happen, they pump a little longer so that a late or repeated callback would
 * show up.
 */
#include "ui/views/PresetNavStrip.h"

#include "ui/LookAndFeel.h"
#include "ui/Palette.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/Snapshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using zelvane::test::MouseDriver;
using zelvane::test::pumpMessagesUntil;
using zelvane::ui::widgets::PresetNavStrip;

/** The strip as the header sizes it, with every callback counted. */
struct StripFixture
{
    StripFixture()
    {
        strip.setLookAndFeel (&lookAndFeel);
        // The tests' pixel positions rest on this size: arrows at x 0 to 43 and 164 to 207, the
        // name between them from 52 to 163, and BROWSE from 216 up to the right edge at 312.
        strip.setBounds (0, 0, 312, 96);

        strip.onPrevious = [this] { calls.push_back ("previous"); };
        strip.onNext = [this] { calls.push_back ("next"); };
        strip.onBrowse = [this] { calls.push_back ("browse"); };
        strip.onSave = [this] { calls.push_back ("save"); };
        strip.onSaveAs = [this] { calls.push_back ("saveAs"); };
        strip.onLoadFromFile = [this] { calls.push_back ("loadFromFile"); };
        strip.onRevealFolder = [this] { calls.push_back ("revealFolder"); };
        // Kept apart from calls because the argument matters here: a test can compare the exact
        // names and, by the list's length, how often a rename was committed.
        strip.onRename = [this] (juce::String name) { renames.push_back (name); };
    }

    ~StripFixture() { strip.setLookAndFeel (nullptr); }

    void press (juce::Point<float> position, juce::ModifierKeys mods = MouseDriver::left())
    {
        mouse.press (position, mods);
    }

    // Starts a rename with a left press on the name. The reference is to the strip's own editor,
    // so use it only while the rename is running.
    juce::TextEditor& startRename()
    {
        press (nameSpot);
        jassert (strip.renameEditor != nullptr);
        return *strip.renameEditor;
    }

    // Inside the name area, which spans x 52 to 163 and y 22 to 65.
    const juce::Point<float> nameSpot { 100.0f, 40.0f };

    // Declared before the strip so that it is destroyed after it; the mouse driver follows the
    // strip because it is built from it.
    zelvane::ui::LookAndFeel lookAndFeel;
    PresetNavStrip strip;
    MouseDriver mouse { strip };
    std::vector<juce::String> calls;
    std::vector<juce::String> renames;
};

// Any alpha above zero counts, so a faint antialiased edge of a letter is enough. An empty area
// gives false.
bool anyPixelOpaque (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return true;

    return false;
}
} // namespace

TEST (PresetStripCaption, ZeroFillsToTwoDigitsAndKeepsLongerNumbers)
{
    using zelvane::ui::widgets::presetStripCaption;
    EXPECT_EQ (presetStripCaption (7, 64), "PRESET 07 / 64");
    // The preset number is not capped at the total.
    EXPECT_EQ (presetStripCaption (123, 64), "PRESET 123 / 64");
    EXPECT_EQ (presetStripCaption (1, 1), "PRESET 01 / 01");
}

TEST (PresetStrip, ArrowsAndBrowseCallTheirCallbacks)
{
    StripFixture f;
    ASSERT_EQ (f.strip.prevButton.getBounds(), juce::Rectangle<int> (0, 22, 44, 44));
    ASSERT_EQ (f.strip.nextButton.getBounds(), juce::Rectangle<int> (164, 22, 44, 44));
    ASSERT_EQ (f.strip.browseButton.getBounds(), juce::Rectangle<int> (216, 22, 96, 44));

    // triggerClick only posts a message; the callback runs once the queue is pumped, in the order
    // of the clicks.
    f.strip.prevButton.triggerClick();
    f.strip.nextButton.triggerClick();
    f.strip.browseButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return f.calls.size() == 3; }));
    EXPECT_EQ (f.calls, (std::vector<juce::String> { "previous", "next", "browse" }));

    // Without targets the clicks are skipped.
    PresetNavStrip bare;
    bare.prevButton.triggerClick();
    bare.browseButton.triggerClick();
    // The posted clicks must be delivered while the strip still exists, or its unset callbacks
    // would not be put to the test.
    zelvane::test::pumpMessagesFor (50);
}

TEST (PresetStrip, TheMenuOpensOnlyOnTheNameAndEachItemCallsItsCallback)
{
    StripFixture f;

    // Right-clicks beside the name area (on an arrow, on BROWSE, one pixel left of the name, below
    // the row) open nothing.
    for (auto spot : { juce::Point<float> (10.0f, 40.0f), juce::Point<float> (250.0f, 40.0f),
                       juce::Point<float> (51.0f, 40.0f), juce::Point<float> (100.0f, 70.0f),
                       juce::Point<float> (100.0f, 10.0f) })
    {
        f.press (spot, MouseDriver::right());
        // The name area starts at x 52 and covers y 22 to 65, so 51 misses it by one pixel, 70
        // lies below it and 10 in the caption above.
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0) << spot.toString();
        EXPECT_FALSE (f.strip.isRenaming()) << spot.toString();
    }

    // In the order of the menu's items: the index decides how many Down presses reach an entry.
    const std::vector<juce::String> expected { "save", "saveAs", "loadFromFile", "revealFolder" };

    for (int item = 0; item < (int) expected.size(); ++item)
    {
        f.calls.clear();
        f.press (f.nameSpot, MouseDriver::right());
        ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
        // The open menu is the modal component, so keys can be handed straight to it without real
        // keyboard focus. Item 2, for example, takes three Downs and then Return, giving
        // loadFromFile.
        auto* menu = juce::Component::getCurrentlyModalComponent();

        // Down from no highlight lands on the first item; separators are skipped.
        for (int step = 0; step <= item; ++step)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! f.calls.empty(); })) << expected[(size_t) item];
        EXPECT_EQ (f.calls, std::vector<juce::String> { expected[(size_t) item] });
    }

    // Dismissed: nothing is called.
    f.calls.clear();
    f.press (f.nameSpot, MouseDriver::right());
    // The menu has to be open before it can be dismissed, otherwise the check below would pass
    // without testing anything.
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getNumCurrentlyModalComponents() == 0; }));
    zelvane::test::pumpMessagesFor (50);
    EXPECT_TRUE (f.calls.empty());
}

TEST (PresetStrip, RenameCommitsTrimmedTextOnReturnAndDropsTheEditedMark)
{
    struct Case
    {
        const char* shownName;
        const char* typed;         // nullptr: commit the editor's starting text unchanged
        const char* expectedName;  // nullptr: no rename
    };

    // Spaces are trimmed and a trailing mark is dropped: "Warm Pad *" commits as "Warm Pad". Text
    // of spaces alone leaves nothing to commit, so the old name stays.
    const Case cases[] {
        { "Init", "  Deep Bass  ", "Deep Bass" },
        { "Init", "   ", nullptr },
        { "Pad *", nullptr, "Pad" },         // the editor starts with the shown text, mark included
        { "Pad *", "Warm Pad *", "Warm Pad" },
    };

    for (const auto& c : cases)
    {
        StripFixture f;
        f.strip.setPresetName (c.shownName);
        auto& editor = f.startRename();
        EXPECT_EQ (editor.getText(), c.shownName);
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (52, 22, 112, 44));

        if (c.typed != nullptr)
            editor.setText (c.typed, false);

        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! f.strip.isRenaming(); })) << c.typed;
        // Leaves time for a second commit, which would make the list below longer than one.
        zelvane::test::pumpMessagesFor (30);

        if (c.expectedName != nullptr)
        {
            EXPECT_EQ (f.renames, std::vector<juce::String> { c.expectedName });
            // Nothing but the commit sets the name here, so the strip must take it over itself.
            EXPECT_EQ (f.strip.presetName, c.expectedName);
        }
        else
        {
            EXPECT_TRUE (f.renames.empty());
            EXPECT_EQ (f.strip.presetName, c.shownName);
        }
    }
}

TEST (PresetStrip, EscapeCancelsAndFocusLossCommitsExactlyOnce)
{
    {
        StripFixture f;
        f.strip.setPresetName ("Bass");
        auto& editor = f.startRename();
        editor.setText ("Other", false);
        editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! f.strip.isRenaming(); }));
        EXPECT_TRUE (f.renames.empty());
        EXPECT_EQ (f.strip.presetName, "Bass");
    }

    {
        StripFixture f;
        auto& editor = f.startRename();
        editor.setText ("Lead", false);
        // A click elsewhere takes the focus away; a second loss (the editor going) must not commit again.
        editor.focusLost (juce::Component::focusChangedByMouseClick);
        // Were this loss to commit as well, the list would hold "Lead" twice.
        editor.focusLost (juce::Component::focusChangedByMouseClick);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! f.strip.isRenaming(); }));
        zelvane::test::pumpMessagesFor (50);
        EXPECT_EQ (f.renames, std::vector<juce::String> { "Lead" });
    }

    {
        // Destroying the strip while renaming commits nothing and does not crash.
        std::vector<juce::String> renames;
        // Held by pointer so the strip can be destroyed mid-rename. The list is declared first
        // because the callback refers to it and must not outlive it.
        auto strip = std::make_unique<PresetNavStrip>();
        strip->setBounds (0, 0, 312, 96);
        strip->onRename = [&] (juce::String name) { renames.push_back (name); };
        MouseDriver (*strip).press ({ 100.0f, 40.0f });
        ASSERT_TRUE (strip->isRenaming());
        strip.reset();
        zelvane::test::pumpMessagesFor (50);
        EXPECT_TRUE (renames.empty());
    }
}

TEST (PresetStrip, PaintsCaptionAndNameOnlyWhereTheyBelong)
{
    StripFixture f;
    const juce::Rectangle<int> nameArea { 52, 22, 112, 44 };

    // With an empty name only the caption is drawn: nothing is filled behind the parts.
    f.strip.setPresetNumber (7, 64);
    // At scale 1 the image's pixels match the strip's coordinates, so the same rectangles serve
    // for both.
    auto image = f.strip.createComponentSnapshot (f.strip.getLocalBounds(), false, 1.0f);
    EXPECT_FALSE (anyPixelOpaque (image, nameArea));
    EXPECT_TRUE (anyPixelOpaque (image, { 52, 0, 112, 22 }));

    f.strip.setPresetName ("murk line *");
    image = zelvane::test::writeSnapshot (f.strip, "preset-strip", zelvane::ui::palette::background);
    EXPECT_TRUE (anyPixelOpaque (image, nameArea));

    // While renaming the name is not painted; the editor is.
    f.startRename();
    zelvane::test::writeSnapshot (f.strip, "preset-strip-renaming", zelvane::ui::palette::background);
    // Taking the snapshot must leave the rename running; the picture itself is not compared here.
    EXPECT_TRUE (f.strip.isRenaming());
}
