/*
 * Runs a real Editor on a real processor and checks its window sizes and scales, pages, keys,
 * settings, preset strip, footer and clean-up. The tests drive it through its callbacks, key
 * handler and timerCallback, then read the result back from the editor, the processor or the disk.
 * One editor hands its settings to the next through a shared store and a settings file in a
 * temporary home, so a test that needs saved values writes them before it builds the editor. Work
 * that the editor puts off to the message loop shows only after the test has pumped messages.
 */
#include "ui/Editor.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/views/BrowseViewImpl.h"
#include "ui/views/Favourites.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/ModulationWiring.h"
#include "support/MessagePump.h"
#include "support/Snapshot.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{
using zelvane::ui::Editor;
using zelvane::ui::SettingsStore;
using zelvane::test::pumpMessagesFor;
using zelvane::test::pumpMessagesUntil;

/** The settings file and the user presets live in a fresh home folder for the test's life. */
class EditorTest : public testing::Test
{
protected:
    juce::File settingsFile() const { return home / ".config/Zelvane/Zelvane.settings"; }
    // Saving from the preset strip is expected to write "<name>.xml" here, and both reveal actions
    // open this folder.
    juce::File userFolder() const { return home / ".config/Zelvane/User"; }

    // Replaces the whole file, so a value left out of valuesXml is absent rather than kept; an
    // empty string leaves a PROPERTIES element with no values.
    void writeSettings (const juce::String& valuesXml) const
    {
        // The home starts fresh, so the folders above the file may not exist yet; createDirectory
        // makes the missing parents too.
        settingsFile().getParentDirectory().createDirectory();
        settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + valuesXml
                                        + "</PROPERTIES>\n");
    }

    // Gives the character both as key code and as text, with Ctrl as the sole modifier: ctrl ('+')
    // carries no Shift, whatever a real keyboard would need to type it.
    static juce::KeyPress ctrl (juce::juce_wchar character)
    {
        return juce::KeyPress (character, juce::ModifierKeys::ctrlModifier, character);
    }

    // Takes raw modifier flags, 0 for none, and gives the key no text character.
    static juce::KeyPress escape (int modifiers = 0)
    {
        return juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys (modifiers), 0);
    }

    // Declared before the processor on purpose: members are built in this order and destroyed in
    // reverse, so the processor starts and ends with the temporary home in place.
    zelvane::test::TemporaryHome home;
    ZelvaneAudioProcessor processor;
};

//==============================================================================
TEST_F (EditorTest, OpensAtTheSavedScaleSnappedToTheTable)
{
    // A null saved means that the file holds no displayScale at all. The sizes are 1332 x 900
    // times the chosen scale. "1.2" is nearest to 1.25 and gives 1665 x 1125; "0.875" lies halfway
    // between 0.75 and 1.0 and goes to the lower one; "7" ends at the largest. "nope" has to give
    // 1.0, while reading it as the number 0 would lead to 0.75.
    struct Case { const char* saved; int width, height; };
    const Case cases[] = {
        { nullptr, 1332, 900 },
        { "1.1",   1332, 900 },
        { "1.2",   1665, 1125 },
        { "0.875", 999, 675 },
        { "1.5",   1998, 1350 },
        { "7",     1998, 1350 },
        { "nope",  1332, 900 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.saved == nullptr ? "absent" : c.saved);
        writeSettings (c.saved == nullptr ? juce::String() : "<VALUE name=\"displayScale\" val=\"" + juce::String (c.saved) + "\"/>");

        // Built inside the loop because the saved scale is applied on construction, and gone again
        // before the next case rewrites the file.
        Editor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
        EXPECT_EQ (editor.getCurrentPage(), Editor::mainPage);
        EXPECT_TRUE (editor.isResizable());
    }
}

TEST_F (EditorTest, EveryScaleHasItsSizeAndThePagesKeepTheirLogicalBounds)
{
    Editor editor (processor);
    // Matched by index with displayScales, in the order 0.75, 1.0, 1.25, 1.5. A scale added to
    // that table needs its row here.
    const int sizes[][2] = { { 999, 675 }, { 1332, 900 }, { 1665, 1125 }, { 1998, 1350 } };

    for (size_t i = 0; i < zelvane::ui::displayScales.size(); ++i)
    {
        editor.setDisplayScale (zelvane::ui::displayScales[i]);
        EXPECT_EQ (editor.getWidth(), sizes[i][0]);
        EXPECT_EQ (editor.getHeight(), sizes[i][1]);

        // The content is scaled as a whole: the footer's bottom right corner lands on the
        // window's at every scale, less the 24-px margin.
        const auto footerInEditor = editor.getLocalArea (&editor.getFooter(), editor.getFooter().getLocalBounds());
        // At 0.75 the right edge is expected at 1308 * 0.75 = 981 and the bottom at 876 * 0.75 =
        // 657. One pixel of tolerance covers the rounding to whole coordinates.
        EXPECT_NEAR (footerInEditor.getRight(), (1332 - 24) * zelvane::ui::displayScales[i], 1.0);
        EXPECT_NEAR (footerInEditor.getBottom(), (900 - 24) * zelvane::ui::displayScales[i], 1.0);
    }

    // The editor is still at 1.5 here, yet these bounds are in the unscaled 1332 x 900 space.
    // Header, canvas and footer stack with 12-px gaps: 24 to 120, 132 to 768, 780 to 876.
    EXPECT_EQ (editor.getHeader().getBounds(), juce::Rectangle<int> (24, 24, 1284, 96));
    EXPECT_EQ (editor.getCanvas().getBounds(), juce::Rectangle<int> (24, 132, 1284, 636));
    EXPECT_EQ (editor.getFooter().getBounds(), juce::Rectangle<int> (24, 780, 1284, 96));
    EXPECT_EQ (editor.getBrowser().getBounds(), juce::Rectangle<int> (24, 0, 1284, 900));
    // The settings panel ends at the canvas's right edge (888 + 420 = 1308), and both it and the
    // matrix page end at the canvas's bottom (308 + 460 = 768).
    EXPECT_EQ (editor.getSettingsPanel().getBounds(), juce::Rectangle<int> (888, 132, 420, 636));
    EXPECT_EQ (editor.getMatrixPage().getBounds(), juce::Rectangle<int> (24, 308, 1284, 460));
}

TEST_F (EditorTest, AHostSizeOffTheGridSettlesOnTheNearestScaleOnce)
{
    Editor editor (processor);

    // The mean ratio of 1400 x 950 is 1.053: back to 1332 x 900 once the resize has returned.
    editor.setSize (1400, 950);
    // The host's size has to stand when setSize returns; the snap comes later from the message
    // loop, which is why the next check pumps messages.
    EXPECT_EQ (editor.getWidth(), 1400);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.getWidth() == 1332; }));
    EXPECT_EQ (editor.getHeight(), 900);
    EXPECT_FLOAT_EQ (editor.getDisplayScale(), 1.0f);

    // A host that refuses the snap and puts its size back is not asked again and again.
    struct StubbornHost : public juce::Component
    {
        // JUCE calls this on the parent after each move or resize of a child. The width test ends
        // the recursion, since putting the size back calls this method again from within itself.
        void childBoundsChanged (juce::Component* child) override
        {
            ++resizes;
            if (child->getWidth() != 1420)
                child->setSize (1420, 960);
        }
        int resizes = 0;
    } host;

    host.addAndMakeVisible (editor);
    editor.setSize (1420, 960);
    // Long enough for repeated snaps to show up. One refused snap makes three calls: the first
    // resize, the snap and the size put back. A second attempt would add two more and pass the
    // limit of 4.
    pumpMessagesFor (300);
    EXPECT_EQ (editor.getWidth(), 1420);
    EXPECT_LE (host.resizes, 4);
    // The host is declared later and so is destroyed first; the editor leaves it before that.
    host.removeChildComponent (&editor);
}

TEST_F (EditorTest, AHostResizeToAnotherScaleIsWhereTheNextEditorOpens)
{
    {
        // The inner scope closes this editor, so the next one can know the new scale only from
        // what was stored.
        Editor editor (processor);
        editor.setSize (1665, 1125);   // the host's window, sized to 125 %
        EXPECT_FLOAT_EQ (editor.getDisplayScale(), 1.25f);
    }

    Editor reopened (processor);
    EXPECT_EQ (reopened.getWidth(), 1665);
    EXPECT_EQ (reopened.getHeight(), 1125);
}

TEST_F (EditorTest, AScaleTheScreenChoseIsNotStoredUntilTheUserChoosesOne)
{
    // Each case starts with 1.5 stored and 0.75 on screen. The last field is what the store must
    // hold after the action, so 1.5 there means that nothing was written.
    struct Case
    {
        const char* what;
        std::function<void (Editor&)> then;
        float stored;
    };

    // The key steps start from the scale on screen, not from the stored one: Ctrl+= goes from 0.75
    // to 1.0, although 1.5 is in the file.
    const Case cases[] = {
        { "a size off the grid, snapped back", [] (Editor& editor)
          {
              // The ratios are 1010 / 1332 = 0.758 and 690 / 900 = 0.767, so the nearest scale is
              // still 0.75 and the window returns to 999 wide.
              editor.setSize (1010, 690);
              EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.getWidth() == 999; }));
          }, 1.5f },
        { "maximised and back", [] (Editor& editor)
          {
              // As the window keeper does: the size comes back before the hold ends.
              editor.holdSizeFromOutside (0.75f);
              // The mean ratio here is (1.020 + 0.816) / 2 = 0.918, nearer to 1.0 than to 0.75.
              // The hold keeps this passing size from being taken for a new scale.
              editor.setSize (1358, 734);
              editor.setSize (999, 675);
              editor.releaseSizeHeldFromOutside();
          }, 1.5f },
        { "Ctrl+=",                  [] (Editor& editor) { editor.keyPressed (ctrl ('=')); }, 1.0f },
        { "Ctrl+0",                  [] (Editor& editor) { editor.keyPressed (ctrl ('0')); }, 1.0f },
        { "75 % on the settings page", [] (Editor& editor) { editor.getSettingsPanel().onScaleChosen (0.75f); }, 0.75f },
        { "resized to 100 % from outside", [] (Editor& editor) { editor.setSize (1332, 900); }, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeSettings ("<VALUE name=\"displayScale\" val=\"1.5\"/>");

        Editor editor (processor);
        // Points to the same store object that the editor uses, so the checks see a change at
        // once, without going through the file.
        juce::SharedResourcePointer<SettingsStore> store;
        // Resizes the window to a size on the grid, just as the last case does from outside, but
        // must leave the stored 1.5 alone.
        editor.showScaleForScreen (0.75f);
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (999, 675));
        EXPECT_FLOAT_EQ (store->getDisplayScale(), 1.5f);

        c.then (editor);
        EXPECT_FLOAT_EQ (store->getDisplayScale(), c.stored);
    }
}

TEST_F (EditorTest, DraggingAnEdgeSnapsTheSizeAndKeepsTheOppositeEdge)
{
    Editor::SnapScaleConstrainer constrainer;
    // The limits are the window sizes at the smallest and the largest scale, 0.75 and 1.5.
    constrainer.setSizeLimits (999, 675, 1998, 1350);
    constrainer.setFixedAspectRatio (1332.0 / 900.0);

    const juce::Rectangle<int> previous (500, 300, 1332, 900);

    // Left edge dragged out by 300 px: the nearest scale is 1.25 and the right edge stays.
    auto bounds = previous.withLeft (200);
    // Changes bounds in place; the four flags say which edge is dragged, in the order top, left,
    // bottom, right. The dragged width is 1832 - 200 = 1632, a ratio of 1.225, which gives 1.25.
    // The unchanged height must not count: averaged in, it would pull the result down to 1.0. The
    // left edge then moves to 1832 - 1665 = 167.
    constrainer.checkBounds (bounds, previous, {}, false, true, false, false);
    EXPECT_EQ (bounds.getWidth(), 1665);
    EXPECT_EQ (bounds.getHeight(), 1125);
    EXPECT_EQ (bounds.getRight(), previous.getRight());

    // Top edge dragged in a little: still 1.0, the bottom edge stays.
    bounds = previous.withTop (340);
    // The height is 1200 - 340 = 860, a ratio of 0.956, so the bounds go back to exactly what they
    // were.
    constrainer.checkBounds (bounds, previous, {}, true, false, false, false);
    EXPECT_EQ (bounds, previous);
}

TEST_F (EditorTest, PagesShowTheirPartsAndTakeTheFocus)
{
    Editor editor (processor);
    // Keyboard focus needs a component that is showing in a real window, and the short pump lets
    // the window system deliver its events.
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.toFront (true);
    pumpMessagesFor (50);

    struct Case { int page; bool canvas, browser, settings, matrix, footer; juce::Component* focus; };
    // One editor walks through the rows in order, so each row also tests the change from the page
    // before it; reordering them changes what is covered.
    const Case cases[] = {
        { Editor::browserPage,  false, true,  false, false, false, &editor.getBrowser() },
        // From the browser straight to the settings: canvas and footer are back.
        { Editor::settingsPage, true,  false, true,  false, true,  &editor.getSettingsPanel() },
        { Editor::matrixPage,   true,  false, false, true,  true,  &editor.getMatrixPage() },
        // Back on the main page the keys go to the editor, not to a control of the closed page.
        { Editor::mainPage,     true,  false, false, false, true,  &editor },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        editor.showPage (c.page);
        EXPECT_EQ (editor.getCurrentPage(), c.page);
        EXPECT_TRUE (editor.getHeader().isVisible());
        EXPECT_EQ (editor.getCanvas().isVisible(), c.canvas);
        EXPECT_EQ (editor.getBrowser().isVisible(), c.browser);
        EXPECT_EQ (editor.getSettingsPanel().isVisible(), c.settings);
        EXPECT_EQ (editor.getMatrixPage().isVisible(), c.matrix);
        EXPECT_EQ (editor.getFooter().isVisible(), c.footer);
        EXPECT_EQ (editor.getFooter().isMatrixActive(), c.page == Editor::matrixPage);

        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // A page may hand the focus on to one of its children, but on the main page the editor
        // itself must have it. With nothing focused the check fails on every row.
        EXPECT_TRUE (focused == c.focus || (c.focus != &editor && c.focus->isParentOf (focused)));
    }

    // The footer's MATRIX button and the knobs' "show in matrix" reach the same page.
    editor.getFooter().onMatrixToggle();
    EXPECT_EQ (editor.getCurrentPage(), Editor::matrixPage);
    editor.getFooter().onMatrixToggle();
    EXPECT_EQ (editor.getCurrentPage(), Editor::mainPage);
    zelvane::ui::matrix::revealInMatrixHook (processor) (1);
    EXPECT_EQ (editor.getCurrentPage(), Editor::matrixPage);
}

TEST_F (EditorTest, KeyboardTable)
{
    Editor editor (processor);

    // The field used is what keyPressed returns. At either end of the scale table the key still
    // counts as used, though the scale stays the same.
    struct Case { const char* name; float scaleBefore; int pageBefore; juce::KeyPress key; bool used; float scaleAfter; int pageAfter; };
    const Case cases[] = {
        { "Ctrl+= steps up",          1.0f,  Editor::mainPage,     ctrl ('='), true,  1.25f, Editor::mainPage },
        { "Ctrl++ steps up",          0.75f, Editor::mainPage,     ctrl ('+'), true,  1.0f,  Editor::mainPage },
        { "Ctrl+= at the top",        1.5f,  Editor::mainPage,     ctrl ('='), true,  1.5f,  Editor::mainPage },
        { "Ctrl+- steps down",        1.25f, Editor::mainPage,     ctrl ('-'), true,  1.0f,  Editor::mainPage },
        { "Ctrl+_ steps down",        1.5f,  Editor::mainPage,     ctrl ('_'), true,  1.25f, Editor::mainPage },
        { "Ctrl+- at the bottom",     0.75f, Editor::mainPage,     ctrl ('-'), true,  0.75f, Editor::mainPage },
        { "Ctrl+0 resets",            0.75f, Editor::mainPage,     ctrl ('0'), true,  1.0f,  Editor::mainPage },
        { "Ctrl+= on the browser",    1.0f,  Editor::browserPage,  ctrl ('='), true,  1.25f, Editor::browserPage },
        { "plain = is not ours",      1.0f,  Editor::mainPage,     juce::KeyPress ('='), false, 1.0f, Editor::mainPage },
        { "Ctrl+other is not ours",   1.0f,  Editor::mainPage,     ctrl ('a'), false, 1.0f,  Editor::mainPage },
        { "Escape on the main page",  1.0f,  Editor::mainPage,     escape(), false, 1.0f, Editor::mainPage },
        { "Escape leaves browser",    1.0f,  Editor::browserPage,  escape(), true,  1.0f, Editor::mainPage },
        { "Escape leaves settings",   1.0f,  Editor::settingsPage, escape(), true,  1.0f, Editor::mainPage },
        { "Escape leaves matrix",     1.0f,  Editor::matrixPage,   escape(), true,  1.0f, Editor::mainPage },
        { "Shift+Escape stays",       1.0f,  Editor::browserPage,  escape (juce::ModifierKeys::shiftModifier), false, 1.0f, Editor::browserPage },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share one editor, so each sets its own scale and page first and does not
        // depend on the one before.
        editor.setDisplayScale (c.scaleBefore);
        editor.showPage (c.pageBefore);
        // Called directly, so neither a window nor focus is needed; the next test sends keys along
        // the real route.
        EXPECT_EQ (editor.keyPressed (c.key), c.used);
        EXPECT_FLOAT_EQ (editor.getDisplayScale(), c.scaleAfter);
        EXPECT_EQ (editor.getWidth(), Editor::sizeForScale (c.scaleAfter).getWidth());
        EXPECT_EQ (editor.getCurrentPage(), c.pageAfter);
    }
}

TEST_F (EditorTest, KeysReachTheEditorThroughTheBrowser)
{
    Editor editor (processor);
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.toFront (true);
    pumpMessagesFor (50);
    auto* peer = editor.getPeer();
    // The keys below go in through the peer, which hands them to the focused component and then up
    // through its parents. Without a window there is no peer to call.
    ASSERT_NE (peer, nullptr);

    // Ctrl+= while a search is being typed scales the window and types nothing.
    editor.showPage (Editor::browserPage);
    // Relies on the page's implementation being the browser's first child; if that changes, the
    // cast gives null and the assertion stops the test.
    auto* page = dynamic_cast<zelvane::ui::views::BrowseView::Impl*> (editor.getBrowser().getChildComponent (0));
    ASSERT_NE (page, nullptr);
    auto* search = page->list->searchBox.get();
    // The search box gets the key first, so the scale changes only if the box lets the key pass up
    // to the editor.
    search->grabKeyboardFocus();
    peer->handleKeyPress (ctrl ('='));
    EXPECT_FLOAT_EQ (editor.getDisplayScale(), 1.25f);
    EXPECT_TRUE (search->getText().isEmpty());
    editor.setDisplayScale (1.0f);

    // The browser's own keys: Down picks the next preset, Return loads it and returns to the
    // main page, where the strip shows it.
    editor.getBrowser().grabKeyboardFocus();
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    // No messages are pumped after Return, so the load and the page change have to be done within
    // the key press.
    EXPECT_EQ (editor.getCurrentPage(), Editor::mainPage);
    EXPECT_TRUE (processor.getPresetSource().startsWith ("factory:"));
    EXPECT_EQ (editor.getHeader().presetStrip.presetName, processor.getPresetName());
    EXPECT_EQ (editor.getHeader().presetStrip.presetNumber, editor.getPresetActions().getFactoryIndex());

    // Escape on the browser reaches the page itself, which closes it.
    editor.showPage (Editor::browserPage);
    peer->handleKeyPress (escape());
    EXPECT_EQ (editor.getCurrentPage(), Editor::mainPage);
}

TEST_F (EditorTest, SettingsKeepTheirDefaultsAndSurviveOtherWritersAndARestart)
{
    {
        Editor editor (processor);
        EXPECT_FLOAT_EQ (editor.getDisplayScale(), 1.0f);
        EXPECT_TRUE (editor.getShowTooltips());
        EXPECT_NE (editor.getTooltipWindow(), nullptr);

        // The settings page's choices go through the editor into the shared file.
        editor.getSettingsPanel().onScaleChosen (1.25f);
        editor.getSettingsPanel().onTooltipsChosen (false);
        EXPECT_EQ (editor.getTooltipWindow(), nullptr);
        // Index 2 is 1.25 in the order of the scale table.
        EXPECT_TRUE (editor.getSettingsPanel().scaleButtons[2].getToggleState());
        EXPECT_TRUE (editor.getSettingsPanel().tooltipsOffButton.getToggleState());

        // A second writer in the process (the browser's favourites) and a second editor write
        // the same object; nobody drops another's keys.
        juce::SharedResourcePointer<SettingsStore> store;
        zelvane::presets::Entry entry;
        entry.xml = "murk_line.xml";
        // In a fresh home the entry is no favourite yet, so flipping it adds its key to the store.
        zelvane::ui::views::flipFavourite (*store, entry);

        ZelvaneAudioProcessor otherProcessor;
        Editor otherEditor (otherProcessor);
        // The second editor opens at the scale chosen in the first one while that one is still
        // open.
        EXPECT_FLOAT_EQ (otherEditor.getDisplayScale(), 1.25f);
        // Tooltips are already off, so switching them on first makes the next call a real change,
        // and the value ends as the first editor left it.
        otherEditor.setShowTooltips (true);
        otherEditor.setShowTooltips (false);
    }

    // Every holder gone: what they wrote is on disk, together.
    const auto saved = juce::parseXML (settingsFile());
    // parseXML returns null for a missing or broken file, and the lines below use the result.
    ASSERT_NE (saved, nullptr);
    EXPECT_NE (saved->getChildByAttribute ("name", "displayScale"), nullptr);
    EXPECT_NE (saved->getChildByAttribute ("name", "showTooltips"), nullptr);
    EXPECT_NE (saved->getChildByAttribute ("name", "fav_murk_line.xml"), nullptr);

    Editor reopened (processor);
    EXPECT_EQ (reopened.getWidth(), 1665);
    EXPECT_FALSE (reopened.getShowTooltips());
    EXPECT_EQ (reopened.getTooltipWindow(), nullptr);

    reopened.setShowTooltips (true);
    EXPECT_NE (reopened.getTooltipWindow(), nullptr);
}

TEST_F (EditorTest, TimerFeedsTheFooterFromTheProcessor)
{
    Editor editor (processor);

    struct Case { int routes; const char* text; };
    const Case cases[] = { { 0, "No modulations active" }, { 1, "1 modulation active" }, { 2, "2 modulations active" } };

    for (const auto& c : cases)
    {
        // The processor keeps its routes from case to case, so all four slots are cleared first;
        // otherwise the counts would add up.
        for (int slot = 1; slot <= 4; ++slot)
            processor.apvts.getParameterAsValue ("mod" + juce::String (slot) + "Source") = 0;

        // Sources 1 and 5 (velocity, LFO) on cutoff and drive.
        if (c.routes > 0) zelvane::ui::matrix::assignSource (processor, 1, 1);
        // Comes on top of the first route, so a count of 2 means that both are set.
        if (c.routes > 1) zelvane::ui::matrix::assignSource (processor, 5, 2);

        // Stands in for the timer's tick, so the test need not wait for it.
        editor.timerCallback();
        EXPECT_EQ (editor.getFooter().getRoutingText(), c.text);
    }

    EXPECT_EQ (editor.getFooter().getVoiceCount(), 1);
}

TEST_F (EditorTest, PresetStripFollowsTheStripsActionsAndTheHost)
{
    Editor editor (processor);
    auto& strip = editor.getHeader().presetStrip;
    EXPECT_EQ (strip.presetNumber, 1);
    EXPECT_EQ (strip.presetTotal, 64);

    // The arrows step through the factory presets.
    strip.onNext();
    EXPECT_EQ (strip.presetNumber, 2);
    EXPECT_TRUE (processor.getPresetSource().startsWith ("factory:"));
    // Kept for the checks further down, where the strip shows this name with a mark, without it,
    // and again after the host's restore.
    const auto secondName = processor.getPresetName();
    EXPECT_EQ (strip.presetName, secondName);

    // An edit shows the mark at the next tick; saving writes the file and clears it.
    processor.apvts.getParameterAsValue ("filterCutoff") = 1234.0f;
    editor.timerCallback();
    EXPECT_EQ (strip.presetName, secondName + " *");

    strip.onSave();
    // Built with the same helper that cleans file names, since a preset's name may hold characters
    // that a file name cannot.
    const auto saved = userFolder().getChildFile (zelvane::presets::sanitisePresetFileName (secondName) + ".xml");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (processor.getPresetSource(), "user:" + saved.getFullPathName());
    EXPECT_EQ (strip.presetName, secondName);
    // The source is now a user file, but the number still tells the place among the factory
    // presets.
    EXPECT_EQ (strip.presetNumber, 2);

    // The slash is kept in the name on the strip, although it could not stand in a file name.
    strip.onRename ("Lead / 2");
    EXPECT_EQ (strip.presetName, "Lead / 2");

    // After a user file, the arrows carry on from the last factory preset.
    strip.onNext();
    EXPECT_EQ (strip.presetNumber, 3);

    // The host restores a state saved with preset 2: the mark stays clear, yet the strip
    // follows the name and the source.
    ZelvaneAudioProcessor other;
    {
        // The other processor starts at preset 1 and this step takes it to 2. Its editor is closed
        // before the state is read, so the state comes from the processor alone.
        Editor otherEditor (other);
        otherEditor.getHeader().presetStrip.onNext();
    }
    juce::MemoryBlock state;
    other.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // With the edited flag clear, the flag cannot be what makes the strip update at the next tick;
    // the name and source have to be compared.
    ASSERT_FALSE (processor.isPresetDirty());
    editor.timerCallback();
    EXPECT_EQ (strip.presetNumber, 2);
    EXPECT_EQ (strip.presetName, secondName);

    // The browser's load is recorded by the editor.
    editor.showPage (Editor::browserPage);
    editor.getBrowser().onPresetLoaded ("murk_line.xml");
    EXPECT_EQ (processor.getPresetSource(), "factory:murk_line.xml");
}

TEST_F (EditorTest, ANewEditorShowsTheProcessorsPresetAndFindsItsNumber)
{
    // The number is the preset's place in the factory list, 5 for murk_line.xml. A source not
    // found there, a user file or an empty source gives 1, and an empty name shows as "init
    // clean".
    struct Case { const char* name; const char* source; bool edited; int number; const char* shown; };
    const Case cases[] = {
        { "murk line",  "factory:murk_line.xml",  false, 5, "murk line" },
        { "murk line",  "factory:murk_line.xml",  true,  5, "murk line *" },
        { "mine",       "factory:not_there.xml",  false, 1, "mine" },
        { "Deep Sub",   "user:/somewhere/Deep Sub.xml", false, 1, "Deep Sub" },
        { "",           "",                       false, 1, "init clean" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.source);
        // Also has to clear the edited flag: the third case follows an edited one on the same
        // processor and expects no mark.
        processor.setPresetInfo (c.name, c.source);
        if (c.edited)
            processor.markPresetEdited();

        // No timer tick follows, so the constructor itself must fill in the strip.
        Editor editor (processor);
        EXPECT_EQ (editor.getHeader().presetStrip.presetNumber, c.number);
        EXPECT_EQ (editor.getHeader().presetStrip.presetName, c.shown);
    }
}

TEST_F (EditorTest, RevealGoesToTheUserFolderThroughTheDesktopOpener)
{
    // A stand-in for the desktop's opener, first on the path, that notes what it was given.
    zelvane::test::TemporaryFolder bin;
    const auto log = bin / "opened.txt";
    const auto opener = bin / "xdg-open";
    // The script appends its first argument to the log as one line. The last arguments ask for
    // plain text without a byte order mark and with Unix line ends, since the system must find
    // "#!" at the very start to run it.
    opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.getFullPathName() + "'\n", false, false, "\n");
    opener.setExecutePermission (true);

    // Copied into a String before PATH is changed, because setenv may invalidate the pointer that
    // getenv returned.
    const juce::String previousPath (std::getenv ("PATH"));
    ::setenv ("PATH", (bin.get().getFullPathName() + ":" + previousPath).toRawUTF8(), 1);

    {
        Editor editor (processor);
        editor.getHeader().presetStrip.onRevealFolder();
        editor.getSettingsPanel().onRevealUserFolder();
        // The opener runs as a process of its own, so the log fills some time after the calls.
        // Each poll reads it into a new array, because readLines adds to what an array already
        // holds.
        EXPECT_TRUE (pumpMessagesUntil ([&] { juce::StringArray lines; log.readLines (lines); return lines.size() >= 2; }, 5000));
    }

    ::setenv ("PATH", previousPath.toRawUTF8(), 1);
    // The fresh home has no such folder at the start, so it has to be created by the time it is
    // revealed.
    EXPECT_TRUE (userFolder().isDirectory());
    juce::StringArray lines;
    log.readLines (lines);
    EXPECT_EQ (lines[0], userFolder().getFullPathName());
}

TEST_F (EditorTest, ClosingTheEditorClosesItsDialogsAndReleasesItsHooks)
{
    {
        Editor editor (processor);
        EXPECT_TRUE (zelvane::ui::matrix::revealInMatrixHook (processor).isSet());
        editor.getHeader().presetStrip.onSaveAs();
        // The dialog is left open on purpose, so that closing the editor has something to close.
        ASSERT_NE (editor.getPresetDialogs().getSaveDialog(), nullptr);
        EXPECT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }

    // A modal component's end is finished through the message loop, so the count is read only
    // after a pump.
    pumpMessagesFor (50);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // The hooks are looked up by processor, which outlives the editor; one left set could call
    // into an editor that is gone.
    EXPECT_FALSE (zelvane::ui::matrix::revealInMatrixHook (processor).isSet());
    EXPECT_FALSE (zelvane::ui::matrix::routeHoverHook (processor).isSet());
    // Closing the dialog along with the editor must count as a cancel, not as a save under the
    // suggested name.
    EXPECT_FALSE (userFolder().getChildFile ("untitled.xml").exists());
}

TEST_F (EditorTest, SnapshotsOfEachPageAndScale)
{
    // Built before HOME is put back, so it starts with the fresh home's settings and opens at the
    // default scale.
    Editor editor (processor);
    ::setenv ("HOME", home.previousHome().toRawUTF8(), 1);

    for (const auto scale : zelvane::ui::displayScales)
    {
        editor.setDisplayScale (scale);
        // The scale goes into the name as a whole percentage, for example "editor_scale_75" for
        // 0.75.
        zelvane::test::writeSnapshot (editor, "editor_scale_" + juce::String (juce::roundToInt (scale * 100)));
    }

    // The loop above ends at 1.5; the page pictures are taken at 1.0, which is why each is 1332
    // wide.
    editor.setDisplayScale (1.0f);
    const std::pair<int, const char*> pages[] = { { Editor::browserPage, "browser" },
                                                   { Editor::settingsPage, "settings" },
                                                   { Editor::matrixPage, "matrix" } };
    for (const auto& [page, name] : pages)
    {
        editor.showPage (page);
        const auto image = zelvane::test::writeSnapshot (editor, juce::String ("editor_page_") + name);
        // The width is the one thing checked here; what the pictures show is left to whoever looks
        // at them.
        EXPECT_EQ (image.getWidth(), 1332);
    }
}
} // namespace
