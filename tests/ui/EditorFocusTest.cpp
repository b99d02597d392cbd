#include "ui/Editor.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/WindowOwnership.h"
#include "ui/standalone/EditorWindowKeeper.h"
#include "ui/standalone/StateFileDialogs.h"
#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/ParameterMenus.h"
#include "ui/widgets/ValueText.h"
#include "support/KnobWidgetTestAccess.h"
#include "support/MessagePump.h"
#include "support/ModalWindows.h"
#include "support/MouseEvents.h"
#include "support/SocketFile.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// Where the keys go while the user types: into the text field that is open, and back to the
// editor when it closes, never to a button that the next Return would press.

namespace
{
using zelvane::ui::Editor;
using zelvane::test::closeWhatIsOpen;
using zelvane::test::findButton;
using zelvane::test::frontAlert;
using zelvane::test::frontChooser;
using zelvane::test::frontModal;
using zelvane::test::noneOpen;
using zelvane::test::pumpMessagesFor;
using zelvane::test::pumpMessagesUntil;

constexpr int enterValueItem = 6;   // the knob menu's "Enter value..."

juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

juce::String describe (const juce::Component* c)
{
    return c == nullptr ? juce::String ("nothing")
                        : juce::String (typeid (*c).name()) + " \"" + c->getName() + "\" \"" + c->getTitle() + "\"";
}

/** The name field of a file box's file browser. */
juce::TextEditor* nameFieldOf (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (dynamic_cast<juce::FileBrowserComponent*> (&parent) != nullptr)
            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                return field;

        if (auto* inside = nameFieldOf (*child))
            return inside;
    }

    return nullptr;
}

template <typename Part>
Part* findPart (juce::Component& parent, const juce::String& title)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* part = dynamic_cast<Part*> (child); part != nullptr && part->getTitle() == title)
            return part;

        if (auto* inside = findPart<Part> (*child, title))
            return inside;
    }

    return nullptr;
}

/** Keys into a window as the window system delivers them, to whichever component holds the
    keyboard in it. */
void type (juce::ComponentPeer& peer, const juce::String& text)
{
    for (auto character : text)
        peer.handleKeyPress (juce::KeyPress (character, {}, character));
}

void press (juce::ComponentPeer& peer, int keyCode) { peer.handleKeyPress (juce::KeyPress (keyCode)); }

/** Counts the moves of the keys, for waiting until the window system's focus events have all
    arrived. */
struct FocusMoves : juce::FocusChangeListener
{
    FocusMoves() { juce::Desktop::getInstance().addFocusChangeListener (this); }
    ~FocusMoves() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }
    void globalFocusChanged (juce::Component*) override { ++count; }

    /** Waits until the window holds the system's focus and the keys have stopped moving. */
    static bool settleWith (juce::ComponentPeer& peer)
    {
        FocusMoves moves;
        return zelvane::test::pumpMessagesUntil ([&peer] { return peer.isFocused(); })
            && zelvane::test::pumpMessagesUntilQuiet ([&moves] { return moves.count; });
    }

    int count = 0;
};

void pressCtrlEquals (juce::ComponentPeer& peer) { peer.handleKeyPress (juce::KeyPress ('=', juce::ModifierKeys::ctrlModifier, '=')); }

/** The editor in a window of its own, as the standalone program shows it, driven through the
    window's peer as the window system drives it. It starts on factory preset 2, edited, with the
    keys on the editor. */
class EditorFocus : public testing::Test
{
protected:
    EditorFocus()
    {
        zelvane::test::parkSystemPointerOffTestWindows();
        window.setContentNonOwned (&editor, true);
        window.setVisible (true);
        window.toFront (true);
        pumpMessagesUntil ([this] { return window.isShowing() && window.hasKeyboardFocus (true); });
        pumpMessagesFor (50);
        send ({}, 0);

        // On preset 2, the previous arrow would load another sound.
        editor.getPresetActions().loadFactoryPresetAt (2);
        drive().setValueNotifyingHost (0.5f);
        editor.grabKeyboardFocus();
    }

    ~EditorFocus() override
    {
        pumpMessagesUntil (noneOpen, 1000);
        window.clearContentComponent();
    }

    juce::ComponentPeer& peer() { return *window.getPeer(); }
    zelvane::ui::widgets::PresetNavStrip& strip() { return editor.getHeader().presetStrip; }
    juce::RangedAudioParameter& drive() { return *processor.apvts.getParameter ("drive"); }
    juce::File userFile (const juce::String& name) const { return home / (".config/Zelvane/User/" + name); }

    /** Looks after the window as the standalone program does. */
    void keepWindowAsTheStandaloneProgramDoes()
    {
        keeper = std::make_unique<zelvane::ui::EditorWindowKeeper> (window, [this] { return &editor; });
    }

    /** Ctrl+= scales the window up when the editor has the keys; the scale goes back to 1. */
    bool ctrlEqualsScalesUp()
    {
        pressCtrlEquals (peer());
        const auto scaled = juce::approximatelyEqual (editor.getDisplayScale(), 1.25f);
        editor.setDisplayScale (1.0f);
        return scaled;
    }

    /** A press and release at a point of a part, in its own coordinates, a second after the
        last click unless it is the second click of a double-click. */
    void click (juce::Component& part, juce::Point<float> where, bool secondOfDouble = false)
    {
        const auto position = window.getLocalPoint (&part, where);
        clock += secondOfDouble ? 100 : 1000;
        send (position, juce::ModifierKeys::leftButtonModifier);
        send (position, 0);
    }

    void doubleClick (juce::Component& part)
    {
        const auto centre = part.getLocalBounds().getCentre().toFloat();
        click (part, centre);
        click (part, centre, true);
    }

    /** What a Return on the main page must leave alone. */
    struct Preset
    {
        int number;
        juce::String name;
        float drive;
    };

    Preset current()
    {
        return { editor.getPresetActions().getFactoryIndex(), processor.getPresetName(), drive().getValue() };
    }

    zelvane::test::TemporaryHome home;
    ZelvaneAudioProcessor processor;
    Editor editor { processor };
    juce::DocumentWindow window { "Zelvane", juce::Colours::black, 0 };
    std::unique_ptr<zelvane::ui::EditorWindowKeeper> keeper;

private:
    void send (juce::Point<float> position, int buttons)
    {
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys (buttons),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 clock);
    }

    juce::int64 clock = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (EditorFocus, AClosingFieldHandsTheKeysToTheEditorSoReturnThenKeepsThePreset)
{
    const struct
    {
        const char* what;
        bool tempo;          // else the preset name
        int closingKey;
        const char* typed;
    } cases[] {
        { "rename, Return", false, juce::KeyPress::returnKey, "Renamed" },
        { "rename, Escape", false, juce::KeyPress::escapeKey, "Renamed" },
        { "tempo, Return",  true,  juce::KeyPress::returnKey, "98" },
        { "tempo, Escape",  true,  juce::KeyPress::escapeKey, "98" },
    };

    auto& bpm = editor.getHeader().bpmDisplay;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor.getPresetActions().loadFactoryPresetAt (2);
        drive().setValueNotifyingHost (0.5f);
        const auto before = current();
        editor.grabKeyboardFocus();

        if (c.tempo)
            doubleClick (bpm);
        else
            click (strip(), { 100.0f, 40.0f });

        auto* field = c.tempo ? bpm.getEditor() : strip().renameEditor.get();
        ASSERT_NE (field, nullptr);
        ASSERT_TRUE (field->hasKeyboardFocus (false));

        type (peer(), c.typed);
        press (peer(), c.closingKey);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! bpm.isEditing() && ! strip().isRenaming(); }));
        const auto afterClosing = current();
        const auto renamed = ! c.tempo && c.closingKey == juce::KeyPress::returnKey;
        EXPECT_EQ (afterClosing.name, renamed ? juce::String ("Renamed") : before.name);
        EXPECT_EQ (focused(), &editor) << describe (focused());

        // A second Return, as a user confirming the name again, changes nothing.
        press (peer(), juce::KeyPress::returnKey);
        pumpMessagesFor (50);
        const auto afterReturn = current();
        EXPECT_EQ (afterReturn.number, before.number);
        EXPECT_EQ (afterReturn.name, afterClosing.name);
        EXPECT_FLOAT_EQ (afterReturn.drive, before.drive) << "the sound was replaced";
    }
}

TEST_F (EditorFocus, AClickOnAPresetArrowLeavesTheKeysWithTheEditor)
{
    for (auto* arrow : { &strip().prevButton, &strip().nextButton })
    {
        SCOPED_TRACE (arrow->getName().toStdString());
        editor.getPresetActions().loadFactoryPresetAt (2);
        editor.grabKeyboardFocus();

        click (*arrow, arrow->getLocalBounds().getCentre().toFloat());
        ASSERT_TRUE (pumpMessagesUntil ([this] { return editor.getPresetActions().getFactoryIndex() != 2; }));
        EXPECT_EQ (focused(), &editor) << describe (focused());

        // Return is no second click on the arrow.
        const auto stepped = editor.getPresetActions().getFactoryIndex();
        press (peer(), juce::KeyPress::returnKey);
        pumpMessagesFor (50);
        EXPECT_EQ (editor.getPresetActions().getFactoryIndex(), stepped);
    }
}

// A window manager maps a new dialog and activates it a moment later; until then the editor's
// window keeps the keys, and on activation the dialog's window gives them to its default
// component, a button.
TEST_F (EditorFocus, ADialogWithATextFieldTakesTheTypingOnceItsWindowIsActive)
{
    ASSERT_TRUE (editor.getPresetActions().saveCurrentPresetAs ("Lead").wasOk());
    const auto leadFile = userFile ("Lead.xml");
    const auto leadText = leadFile.loadFileAsString();
    ASSERT_TRUE (leadFile.setLastModificationTime (juce::Time (2020, 0, 1, 12, 0)));
    const auto leadTime = leadFile.getLastModificationTime();
    drive().setValueNotifyingHost (0.25f);

    auto* routing = processor.apvts.getParameter ("noiseRouting");

    const struct
    {
        const char* what;
        std::function<void()> open;
        const char* fieldName;
        const char* initialText;
        const char* typed;
        std::function<void()> check;
    } cases[] {
        { "Save preset as", [this] { strip().onSaveAs(); }, "name", "Lead", "Keeper", [&]
          {
              EXPECT_EQ (leadFile.loadFileAsString(), leadText) << "saved over the current preset's file";
              EXPECT_EQ (leadFile.getLastModificationTime(), leadTime) << "saved over the current preset's file";
              EXPECT_TRUE (userFile ("Keeper.xml").existsAsFile());
              EXPECT_EQ (processor.getPresetName(), "Keeper");
          } },
        { "Type value", [this, routing] { zelvane::ui::hidden::promptForFloatValue (routing, "Noise routing",
                                                                                    zelvane::ui::widgets::formatPercent,
                                                                                    &editor); },
          "value", "0%", "35%", [routing] { EXPECT_NEAR (routing->getValue(), 0.35f, 1.0e-6f); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor.grabKeyboardFocus();
        c.open();
        ASSERT_TRUE (pumpMessagesUntil ([] { return frontAlert() != nullptr && frontAlert()->isShowing(); }));
        auto* dialog = frontAlert();
        auto* field = dialog->getTextEditor (c.fieldName);
        ASSERT_NE (field, nullptr);
        ASSERT_EQ (field->getText(), c.initialText);
        pumpMessagesFor (100);   // the field's own notifications of its initial text

        editor.grabKeyboardFocus();
        ASSERT_FALSE (dialog->isActiveWindow());
        dialog->getPeer()->handleFocusGain();

        EXPECT_TRUE (field->hasKeyboardFocus (false)) << describe (focused());
        EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, field->getTotalNumChars())) << "typing replaces the text";

        type (*dialog->getPeer(), c.typed);
        press (*dialog->getPeer(), juce::KeyPress::returnKey);
        ASSERT_TRUE (pumpMessagesUntil (noneOpen));
        c.check();

        // Closed, the dialog gives the keys back to the editor.
        EXPECT_TRUE (pumpMessagesUntil ([this] { return editor.hasKeyboardFocus (false); })) << describe (focused());
    }
}

// A click on the menu's own window takes the keys from the editor's window; when the menu has
// closed, the window gets them back and hands them to the component that had them, the knob.
TEST_F (EditorFocus, EnterValueChosenFromAKnobsMenuWithTheMouseTakesTheTyping)
{
    auto* knob = findPart<zelvane::ui::widgets::KnobWidget> (editor, "CUTOFF");
    ASSERT_NE (knob, nullptr);
    auto* cutoff = processor.apvts.getParameter ("filterCutoff");

    knob->grabKeyboardFocus();
    peer().handleFocusLoss();
    zelvane::ui::widgets::KnobWidgetTestAccess::menuResult (*knob) (enterValueItem);
    peer().handleFocusGain();

    auto* field = knob->getInlineEditor();
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->hasKeyboardFocus (false)) << describe (focused());

    type (peer(), "440");
    press (peer(), juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpMessagesUntil ([knob] { return knob->getInlineEditor() == nullptr; }));
    EXPECT_NEAR (cutoff->convertFrom0to1 (cutoff->getValue()), 440.0f, 0.01f);
}

// A click on another control commits the open field and leaves the keys on the control clicked.
TEST_F (EditorFocus, AClickOnAnotherKnobWhileAValueFieldIsOpenLeavesTheKeysOnTheKnobClicked)
{
    auto* cutoffKnob = findPart<zelvane::ui::widgets::KnobWidget> (editor, "CUTOFF");
    auto* resoKnob = findPart<zelvane::ui::widgets::KnobWidget> (editor, "RESO");
    ASSERT_NE (cutoffKnob, nullptr);
    ASSERT_NE (resoKnob, nullptr);
    auto* cutoff = processor.apvts.getParameter ("filterCutoff");
    auto* reso = processor.apvts.getParameter ("filterReso");

    cutoffKnob->grabKeyboardFocus();
    press (peer(), juce::KeyPress::returnKey);
    ASSERT_NE (cutoffKnob->getInlineEditor(), nullptr);
    type (peer(), "440");

    click (*resoKnob, resoKnob->getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (pumpMessagesUntil ([cutoffKnob] { return cutoffKnob->getInlineEditor() == nullptr; }));
    EXPECT_NEAR (cutoff->convertFrom0to1 (cutoff->getValue()), 440.0f, 0.01f);
    EXPECT_TRUE (resoKnob->hasKeyboardFocus (false)) << describe (focused());

    const auto resoBefore = reso->getValue();
    press (peer(), juce::KeyPress::upKey);
    pumpMessagesFor (50);
    EXPECT_GT (reso->getValue(), resoBefore) << "Up did not reach RESO";
    EXPECT_NEAR (cutoff->convertFrom0to1 (cutoff->getValue()), 440.0f, 0.01f) << "Up moved CUTOFF";
}

// The standalone program's window: when the window system activates it and nothing inside holds
// the keys, the framework gives them to the window itself, which does nothing with them.
TEST_F (EditorFocus, TheStandaloneWindowGivesTheEditorTheKeysWhenItFirstShows)
{
    window.setVisible (false);
    keepWindowAsTheStandaloneProgramDoes();
    window.setVisible (true);
    peer().handleFocusGain();

    EXPECT_TRUE (pumpMessagesUntil ([this] { return editor.hasKeyboardFocus (false); })) << describe (focused());
    EXPECT_TRUE (ctrlEqualsScalesUp());
}

TEST_F (EditorFocus, TheStandaloneWindowGivesTheEditorTheKeysWhenItIsActivatedAfterAFieldClosedOnTheWayOut)
{
    keepWindowAsTheStandaloneProgramDoes();
    auto& bpm = editor.getHeader().bpmDisplay;
    auto* cutoffKnob = findPart<zelvane::ui::widgets::KnobWidget> (editor, "CUTOFF");
    ASSERT_NE (cutoffKnob, nullptr);

    const struct
    {
        const char* what;
        std::function<juce::Component*()> open;
    } cases[] {
        { "rename", [this] { click (strip(), { 100.0f, 40.0f }); return strip().renameEditor.get(); } },
        { "tempo", [this, &bpm] { doubleClick (bpm); return bpm.getEditor(); } },
        { "value", [this, cutoffKnob]
          {
              cutoffKnob->grabKeyboardFocus();
              press (peer(), juce::KeyPress::returnKey);
              return cutoffKnob->getInlineEditor();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor.grabKeyboardFocus();
        auto* field = c.open();
        ASSERT_NE (field, nullptr);
        ASSERT_TRUE (field->hasKeyboardFocus (false)) << describe (focused());

        // Another window activated: the field commits and closes on the way out.
        peer().handleFocusLoss();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! bpm.isEditing() && ! strip().isRenaming()
                                                     && cutoffKnob->getInlineEditor() == nullptr; }));

        // Back again, as a click on the title bar brings it.
        peer().handleFocusGain();
        click (window, { 300.0f, 8.0f });
        EXPECT_TRUE (pumpMessagesUntil ([this] { return editor.hasKeyboardFocus (false); })) << describe (focused());
        EXPECT_TRUE (ctrlEqualsScalesUp());
    }
}

TEST_F (EditorFocus, TheStandaloneWindowsOwnButtonsTakeNoKeysFromAClick)
{
    // As the frame's Options button sits in its title bar.
    juce::TextButton options ("Options");
    int clicks = 0;
    options.onClick = [&clicks] { ++clicks; };
    window.Component::addAndMakeVisible (options);
    options.setBounds (8, 4, 60, 16);
    keepWindowAsTheStandaloneProgramDoes();

    // A click moves the keys only inside the window that holds the system's keyboard focus; a
    // dialog of an earlier test may have had it last.
    window.toFront (true);
    ASSERT_TRUE (FocusMoves::settleWith (peer()));
    peer().handleFocusGain();
    editor.grabKeyboardFocus();
    click (options, options.getLocalBounds().getCentre().toFloat());
    pumpMessagesFor (50);
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (editor.hasKeyboardFocus (false)) << describe (focused());

    // Return is no second click on the button.
    press (peer(), juce::KeyPress::returnKey);
    pumpMessagesFor (50);
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (ctrlEqualsScalesUp());
    window.removeChildComponent (&options);
}

// "Load preset from file": the window manager activates the chooser a moment after it appears.
TEST_F (EditorFocus, TheLoadChooserTakesTheTypedNameReturnOpensItAndEscapeFromItsFieldCancels)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file chooser is used here";

    ASSERT_TRUE (editor.getPresetActions().saveCurrentPresetAs ("Lead").wasOk());
    editor.getPresetActions().loadFactoryPresetAt (2);
    const auto factoryName = processor.getPresetName();

    const auto openChooser = [this]
    {
        editor.grabKeyboardFocus();
        strip().onLoadFromFile();
        EXPECT_TRUE (pumpMessagesUntil ([] { return frontChooser() != nullptr && frontChooser()->isShowing(); }));
        return frontChooser();
    };
    const auto closeLeftOpen = []
    {
        if (auto* chooser = frontChooser())
            chooser->exitModalState (0);

        pumpMessagesUntil (noneOpen);
    };

    auto* chooser = openChooser();
    ASSERT_NE (chooser, nullptr);
    auto* field = nameFieldOf (*chooser);
    ASSERT_NE (field, nullptr);

    editor.grabKeyboardFocus();
    chooser->getPeer()->handleFocusGain();
    EXPECT_TRUE (field->hasKeyboardFocus (false)) << describe (focused());

    type (*chooser->getPeer(), "Lead.xml");
    press (*chooser->getPeer(), juce::KeyPress::returnKey);
    EXPECT_TRUE (pumpMessagesUntil (noneOpen)) << "Return left the chooser open";
    closeLeftOpen();
    EXPECT_EQ (processor.getPresetName(), "Lead");
    EXPECT_TRUE (pumpMessagesUntil ([this] { return editor.hasKeyboardFocus (false); })) << describe (focused());

    // Escape from the field, holding the keys as after a click into it, cancels.
    editor.getPresetActions().loadFactoryPresetAt (2);
    chooser = openChooser();
    ASSERT_NE (chooser, nullptr);
    field = nameFieldOf (*chooser);
    ASSERT_NE (field, nullptr);
    field->grabKeyboardFocus();
    type (*chooser->getPeer(), "Lead.xml");
    press (*chooser->getPeer(), juce::KeyPress::escapeKey);
    EXPECT_TRUE (pumpMessagesUntil (noneOpen)) << "Escape left the chooser open";
    closeLeftOpen();
    EXPECT_EQ (processor.getPresetName(), factoryName);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return editor.hasKeyboardFocus (false); })) << describe (focused());
}

// The standalone frame holds the editor in a content component that fits the editor into any
// size the window gets (the editor snaps to a scale) and follows the editor's own size changes;
// a size from outside that snaps to the scale already shown changes nothing in it.
TEST_F (EditorFocus, AWindowSizeSetFromOutsideSettlesOnTheEditorsNearestScale)
{
    struct FrameContent : juce::Component
    {
        explicit FrameContent (Editor& editorToHold) : held (editorToHold) { addAndMakeVisible (held); }
        void resized() override { held.setBoundsConstrained (getLocalBounds()); }
        void childBoundsChanged (juce::Component*) override { setSize (held.getRight(), held.getBottom()); }
        Editor& held;
    } frame { editor };

    window.setContentNonOwned (&frame, true);
    window.setContentComponentSize (Editor::logicalWidth, Editor::logicalHeight);
    const auto border = window.getContentComponentBorder();
    const auto windowSizeFor = [&border] (juce::Rectangle<int> editorSize)
    {
        return juce::Rectangle<int> (editorSize.getWidth() + border.getLeftAndRight(), editorSize.getHeight() + border.getTopAndBottom());
    };
    ASSERT_EQ (window.getLocalBounds(), windowSizeFor (Editor::sizeForScale (1.0f)));
    ASSERT_EQ (editor.getBounds(), Editor::sizeForScale (1.0f));
    keepWindowAsTheStandaloneProgramDoes();

    const struct
    {
        int width, height;
        float scale;
    } cases[] {
        { 1500, 1000, 1.0f },   // the editor snaps to the scale it has: bands around it
        { 1200, 844, 1.0f },    // the same, cut off
        { 1750, 1200, 1.25f },  // a scale of its own: the frame follows the editor
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        window.setSize (c.width, c.height);
        const auto wanted = windowSizeFor (Editor::sizeForScale (c.scale));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return window.getLocalBounds() == wanted; }, 1000))
            << window.getLocalBounds().toString() << ", wanted " << wanted.toString();
        EXPECT_FLOAT_EQ (editor.getDisplayScale(), c.scale);
        editor.setDisplayScale (1.0f);
    }
}

//==============================================================================
// The dialogs' windows belong to the editor's window, typed text survives a switch to another
// window, and the file chooser's keys.

namespace
{
/** A file of the user preset folder's sub-folder "sub", holding the current sound with CUTOFF at
    the given frequency under the given name. */
juce::File writeSubFolderPreset (ZelvaneAudioProcessor& processor, const juce::File& userFolder, float cutoffHz,
                                 const juce::String& name)
{
    auto xml = processor.getStateXml();
    xml->setAttribute ("displayName", name);

    for (auto* param : xml->getChildIterator())
        if (param->getStringAttribute ("id") == "filterCutoff")
            param->setAttribute ("value", cutoffHz);

    const auto file = userFolder.getChildFile ("sub").getChildFile (name + ".xml");
    file.getParentDirectory().createDirectory();
    xml->writeTo (file);
    return file;
}
} // namespace

TEST_F (EditorFocus, EveryDialogsWindowBelongsToTheEditorsWindow)
{
    auto* knob = findPart<zelvane::ui::widgets::KnobWidget> (editor, "CUTOFF");
    ASSERT_NE (knob, nullptr);
    ASSERT_TRUE (editor.getPresetActions().saveCurrentPresetAs ("Lead").wasOk());
    editor.getPresetActions().loadFactoryPresetAt (3);
    editor.getPresetActions().renamePreset ("Lead");
    zelvane::ui::StateFileDialogs stateFiles ([this] { return &processor; }, nullptr, window);

    const struct
    {
        const char* what;
        std::function<void()> open;
    } cases[] {
        { "Save preset", [this] { strip().onSaveAs(); } },
        { "Cutoff", [this, knob] { zelvane::ui::hidden::promptForFloatValue (processor.apvts.getParameter ("filterCutoff"),
                                                                                 "Cutoff", {}, knob); } },
        { "Replace preset?", [this] { strip().onSave(); } },
        { "Preset not loaded", [this] { editor.getPresetDialogs().loadChosenFile (home / "missing.xml"); } },
        { "Load Zelvane preset", [this] { strip().onLoadFromFile(); } },
        { "Save current state", [&stateFiles] { stateFiles.askToSave(); } },
        { "Load a saved state", [&stateFiles] { stateFiles.askToLoad(); } },
        { "State not loaded", [&stateFiles, this] { stateFiles.loadFrom (home / "missing.state"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (juce::String (c.what).startsWith ("Load") || juce::String (c.what).startsWith ("Save current"))
            if (juce::FileChooser::isPlatformDialogAvailable())
                continue;

        editor.grabKeyboardFocus();
        c.open();
        ASSERT_TRUE (pumpMessagesUntil ([] { return frontModal() != nullptr && frontModal()->isShowing(); }));
        auto* dialog = frontModal();
        EXPECT_EQ (dialog->getName(), c.what);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return zelvane::ui::getOwnerWindowHandle (*dialog) == peer().getNativeHandle(); }, 500))
            << zelvane::ui::getOwnerWindowHandle (*dialog) << ", wanted " << peer().getNativeHandle();

        dialog->exitModalState (0);
        ASSERT_TRUE (pumpMessagesUntil (noneOpen));
    }
}

TEST_F (EditorFocus, WithoutAWindowManagerTheChoosersNameFieldHasTheKeysBeforeAnyFocusEvent)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file chooser is used here";

    editor.grabKeyboardFocus();
    strip().onLoadFromFile();
    auto* chooser = frontChooser();
    ASSERT_NE (chooser, nullptr);
    auto* field = nameFieldOf (*chooser);
    ASSERT_NE (field, nullptr);

    EXPECT_TRUE (field->hasKeyboardFocus (false)) << describe (focused());
    type (*chooser->getPeer(), "Lead");
    EXPECT_EQ (field->getText(), "Lead");

    chooser->exitModalState (0);
    EXPECT_TRUE (pumpMessagesUntil (noneOpen));
}

// Another program's window activated and then this one's again: the field has the keys back with
// what was typed, its caret and its selection, and the next key goes on from there.
TEST_F (EditorFocus, TextTypedIntoADialogSurvivesASwitchToAnotherWindowAndBack)
{
    const struct
    {
        const char* what;
        std::function<void()> open;
        std::function<juce::TextEditor*()> field;
    } cases[] {
        { "Save preset as", [this] { strip().onSaveAs(); }, [] { return frontAlert()->getTextEditor ("name"); } },
        { "Type value", [this] { zelvane::ui::hidden::promptForFloatValue (&drive(), "Drive", {}, &editor); },
          [] { return frontAlert()->getTextEditor ("value"); } },
        { "Load Zelvane preset", [this] { strip().onLoadFromFile(); }, [] { return nameFieldOf (*frontChooser()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (juce::String (c.what).startsWith ("Load") && juce::FileChooser::isPlatformDialogAvailable())
            continue;

        editor.grabKeyboardFocus();
        c.open();
        ASSERT_TRUE (pumpMessagesUntil ([] { return frontModal() != nullptr && frontModal()->isShowing(); }));
        auto& dialogPeer = *frontModal()->getPeer();
        auto* field = c.field();
        ASSERT_NE (field, nullptr);

        // The window system's own focus events for the windows opened and closed before come
        // first: the switch below is then the only one.
        ASSERT_TRUE (FocusMoves::settleWith (dialogPeer));
        dialogPeer.handleFocusGain();
        ASSERT_TRUE (field->hasKeyboardFocus (false)) << describe (focused());

        // Typing replaces the text the field opened with.
        type (dialogPeer, "ab");
        ASSERT_EQ (field->getText(), "ab");

        dialogPeer.handleFocusLoss();
        pumpMessagesFor (50);
        dialogPeer.handleFocusGain();
        pumpMessagesFor (50);
        EXPECT_TRUE (field->hasKeyboardFocus (false)) << describe (focused());
        EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (2, 2)) << "the text was selected again";

        type (dialogPeer, "c");
        EXPECT_EQ (field->getText(), "abc");

        frontModal()->exitModalState (0);
        ASSERT_TRUE (pumpMessagesUntil (noneOpen));
    }
}

// The chooser's keys: Return loads a file named with a folder in it at once, Escape cancels with
// one press from its folder box as from its name field, and Return on the focused Cancel button
// cancels.
TEST_F (EditorFocus, TheLoadChoosersKeysOpenAPathAtOnceAndCancelWithOnePress)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file chooser is used here";

    const auto userFolder = userFile ({});
    const auto delta = writeSubFolderPreset (processor, userFolder, 2345.0f, "delta");
    const auto gamma = writeSubFolderPreset (processor, userFolder, 3456.0f, "gamma");
    auto* cutoff = processor.apvts.getParameter ("filterCutoff");
    const auto cutoffHz = [cutoff] { return cutoff->convertFrom0to1 (cutoff->getValue()); };

    const auto openChooser = [this]
    {
        editor.grabKeyboardFocus();
        strip().onLoadFromFile();
        EXPECT_TRUE (pumpMessagesUntil ([] { return frontChooser() != nullptr && frontChooser()->isShowing(); }));
        return frontChooser();
    };

    const struct
    {
        const char* what;
        juce::String typed;
        float cutoffAfter;   // 0: nothing loaded
    } loads[] {
        { "a path relative to the folder shown", "sub/delta.xml", 2345.0f },
        { "a full path", gamma.getFullPathName(), 3456.0f },
    };

    for (const auto& c : loads)
    {
        SCOPED_TRACE (c.what);
        editor.getPresetActions().loadFactoryPresetAt (2);
        auto* chooser = openChooser();
        ASSERT_NE (chooser, nullptr);
        auto* field = nameFieldOf (*chooser);
        ASSERT_NE (field, nullptr);

        // The window system's focus events for the windows opened and closed before (the last
        // chooser's among them) come first; then the name field has the keys.
        ASSERT_TRUE (FocusMoves::settleWith (*chooser->getPeer()));
        ASSERT_TRUE (field->hasKeyboardFocus (false)) << describe (focused());

        type (*chooser->getPeer(), c.typed);
        ASSERT_EQ (field->getText(), c.typed);
        press (*chooser->getPeer(), juce::KeyPress::returnKey);
        EXPECT_TRUE (pumpMessagesUntil (noneOpen))
            << "one Return left " << describe (frontModal()) << " open; the keys are with " << describe (focused());
        EXPECT_NEAR (cutoffHz(), c.cutoffAfter, 0.5f);

        if (auto* left = frontChooser())
            left->exitModalState (0);

        pumpMessagesUntil (noneOpen);
    }

    const struct
    {
        const char* what;
        std::function<void (juce::FileChooserDialogBox&)> moveKeys;
        int key;
    } cancels[] {
        { "Escape in the folder box", [] (juce::FileChooserDialogBox& chooser)
          {
              auto* folderBox = findPart<juce::ComboBox> (chooser, {});
              ASSERT_NE (folderBox, nullptr);
              auto* label = dynamic_cast<juce::Label*> (folderBox->getChildComponent (0));
              ASSERT_NE (label, nullptr);
              label->showEditor();
              ASSERT_NE (label->getCurrentTextEditor(), nullptr);
              ASSERT_TRUE (label->getCurrentTextEditor()->hasKeyboardFocus (false)) << describe (focused());
              pumpMessagesFor (50);   // the notice of the move of the keys
          }, juce::KeyPress::escapeKey },
        { "Escape in the name field", [] (juce::FileChooserDialogBox&) {}, juce::KeyPress::escapeKey },
        { "Return on the focused Cancel button", [] (juce::FileChooserDialogBox& chooser)
          {
              juce::TextButton* cancel = nullptr;

              for (auto* child : chooser.getContentComponent()->getChildren())
                  if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Cancel")
                      cancel = button;

              ASSERT_NE (cancel, nullptr);
              cancel->grabKeyboardFocus();
              ASSERT_TRUE (cancel->hasKeyboardFocus (false)) << describe (focused());
          }, juce::KeyPress::returnKey },
    };

    for (const auto& c : cancels)
    {
        SCOPED_TRACE (c.what);
        editor.getPresetActions().loadFactoryPresetAt (2);
        const auto before = cutoffHz();
        auto* chooser = openChooser();
        ASSERT_NE (chooser, nullptr);
        type (*chooser->getPeer(), "sub/delta.xml");
        c.moveKeys (*chooser);
        press (*chooser->getPeer(), c.key);
        EXPECT_TRUE (pumpMessagesUntil (noneOpen, 500)) << "one press left the chooser open";
        EXPECT_FLOAT_EQ (cutoffHz(), before) << "a file was loaded";

        if (auto* left = frontChooser())
            left->exitModalState (0);

        pumpMessagesUntil (noneOpen);
    }
}

// "Load a saved state...": only a saved state, in a regular file of a sensible size, is loaded;
// anything else is said in a message at once, with the reason, and the sound stays.
TEST_F (EditorFocus, ALoadedStateFileIsReadOnlyWhenItIsASavedStateInARegularFileOfASensibleSize)
{
    zelvane::ui::StateFileDialogs stateFiles ([this] { return &processor; }, nullptr, window);
    const auto folder = home / "states";
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const auto saved = folder.getChildFile ("saved.state");
    drive().setValueNotifyingHost (0.75f);
    stateFiles.saveTo (saved);
    ASSERT_TRUE (saved.existsAsFile());

    const auto pipe = folder.getChildFile ("pipe");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zeroes = folder.getChildFile ("zeroes");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zeroes, true));
    const zelvane::test::SocketFile socket (folder.getChildFile ("sock.xml"));
    ASSERT_TRUE (socket.isBound());
    const auto dangling = folder.getChildFile ("dangling.state");
    ASSERT_TRUE (folder.getChildFile ("nowhere.state").createSymbolicLink (dangling, true));
    const auto loop = folder.getChildFile ("loop.state");
    ASSERT_TRUE (loop.createSymbolicLink (loop, true));
    const auto huge = folder.getChildFile ("huge.state");
    {
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        const juce::MemoryBlock block (1 << 20, true);

        for (juce::int64 written = 0; written <= zelvane::ui::StateFileDialogs::maxStateBytes; written += (juce::int64) block.getSize())
            out.write (block.getData(), block.getSize());
    }

    // Regular files that hold no saved state of this instrument: a preset, text, a file whose size
    // reads 0 but that holds text, another program's state in the same binary frame.
    ASSERT_TRUE (editor.getPresetActions().saveCurrentPresetAs ("Lead").wasOk());
    const auto text = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("a line of notes\n"));
    const auto foreign = folder.getChildFile ("foreign.state");
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHERSTATE"), blob);
        ASSERT_TRUE (foreign.replaceWithData (blob.getData(), blob.getSize()));
    }

    const juce::String special ("it is a pipe, a device or a socket, not a file.");
    const juce::String leadsNowhere ("the file cannot be opened: it is a link that leads to no file.");
    const juce::String notAState ("it is not a saved state of this instrument.");
    const struct { juce::File file; juce::String why; } cases[] {
        { pipe, special }, { zeroes, special }, { folder.getChildFile ("sock.xml"), special },
        { dangling, leadsNowhere }, { loop, leadsNowhere },
        { huge, "it is too large." }, { folder.getChildFile ("missing.state"), "the file does not exist." },
        { userFile ("Lead.xml"), notAState }, { text, notAState }, { foreign, notAState },
        { juce::File ("/proc/self/status"), notAState },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName().toStdString());
        drive().setValueNotifyingHost (0.25f);
        const auto started = juce::Time::getMillisecondCounter();
        stateFiles.loadFrom (c.file);
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u);
        EXPECT_FLOAT_EQ (drive().getValue(), 0.25f) << "the sound changed";

        if (! pumpMessagesUntil ([] { return frontAlert() != nullptr; }))
        {
            ADD_FAILURE() << "no message";
            continue;
        }

        auto* box = frontAlert();
        EXPECT_EQ (box->getName(), "State not loaded");
        // The frame around the editor has the framework's look; the message the editor's.
        EXPECT_NE (dynamic_cast<zelvane::ui::LookAndFeel*> (&box->getLookAndFeel()), nullptr) << "the framework's look";
        EXPECT_TRUE (box->getDescription().contains ("\"" + c.file.getFileName() + "\" was not loaded: " + c.why
                                                     + " The current sound stays."))
            << box->getDescription();
        box->exitModalState (0);
        ASSERT_TRUE (pumpMessagesUntil (noneOpen));
    }

    stateFiles.loadFrom (saved);
    EXPECT_FLOAT_EQ (drive().getValue(), 0.75f);
    EXPECT_TRUE (noneOpen());
}

// A box that opens on the last file (the state boxes) lists its folder on a thread of the
// framework's. Typing that comes before the list has arrived stays as typed: the arriving list
// does not put the last file's name back into the field.
TEST_F (EditorFocus, ABoxOpenedOnTheLastFileKeepsWhatWasTypedBeforeItsFolderWasListed)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file chooser is used here";

    const auto folder = home / "states";
    ASSERT_TRUE (folder.createDirectory().wasOk());
    juce::PropertySet settings;
    zelvane::ui::StateFileDialogs stateFiles ([this] { return &processor; }, &settings, window);

    const auto last = folder.getChildFile ("last.state");
    const auto wanted = folder.getChildFile ("wanted.state");
    drive().setValueNotifyingHost (0.75f);
    stateFiles.saveTo (wanted);
    drive().setValueNotifyingHost (0.25f);
    stateFiles.saveTo (last);

    for (const auto& typed : { wanted.getFileName(), wanted.getFullPathName() })
    {
        SCOPED_TRACE (typed.toStdString());
        settings.setValue ("lastStateFile", last.getFullPathName());   // the box opens on last.state
        drive().setValueNotifyingHost (0.5f);
        editor.grabKeyboardFocus();
        stateFiles.askToLoad();
        auto* chooser = frontChooser();
        ASSERT_NE (chooser, nullptr);
        auto* field = nameFieldOf (*chooser);
        ASSERT_NE (field, nullptr);
        ASSERT_EQ (field->getText(), last.getFileName());

        // The keys at once, before any message: the folder's list is still to come.
        type (*chooser->getPeer(), typed);
        auto* list = findPart<juce::FileListComponent> (*chooser, "Files");
        ASSERT_NE (list, nullptr);
        ASSERT_TRUE (pumpMessagesUntil ([list] { return ! list->directoryContentsList.isStillLoading(); }));
        pumpMessagesFor (100);   // the list's notice that it is complete, posted before it was
        EXPECT_EQ (field->getText(), typed);

        press (*chooser->getPeer(), juce::KeyPress::returnKey);
        EXPECT_TRUE (pumpMessagesUntil (noneOpen)) << "Return left the box open";
        EXPECT_FLOAT_EQ (drive().getValue(), 0.75f) << "not the file typed";

        if (auto* left = frontModal())
            left->exitModalState (0);

        pumpMessagesUntil (noneOpen);
    }
}

// A row clicked in the chooser puts its name into the name field; a name typed over it after
// that is what the field holds after a switch to another window and back.
TEST_F (EditorFocus, ANameTypedAfterARowWasClickedSurvivesASwitchToAnotherWindowAndBack)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file chooser is used here";

    ASSERT_TRUE (editor.getPresetActions().saveCurrentPresetAs ("Lead").wasOk());
    editor.grabKeyboardFocus();
    strip().onLoadFromFile();
    ASSERT_TRUE (pumpMessagesUntil ([] { return frontChooser() != nullptr && frontChooser()->isShowing(); }));
    auto* chooser = frontChooser();
    auto& chooserPeer = *chooser->getPeer();
    auto* field = nameFieldOf (*chooser);
    auto* list = findPart<juce::FileListComponent> (*chooser, "Files");
    ASSERT_NE (field, nullptr);
    ASSERT_NE (list, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([list] { return ! list->directoryContentsList.isStillLoading(); }));
    ASSERT_TRUE (FocusMoves::settleWith (chooserPeer));

    for (int row = 0; row < list->directoryContentsList.getNumFiles(); ++row)
        if (list->directoryContentsList.getFile (row).getFileName() == "Lead.xml")
            list->selectRow (row);

    ASSERT_EQ (field->getText(), "Lead.xml");
    field->grabKeyboardFocus();
    field->selectAll();
    type (chooserPeer, "sub/delta.xml");

    chooserPeer.handleFocusLoss();
    pumpMessagesFor (50);
    chooserPeer.handleFocusGain();
    pumpMessagesFor (50);
    EXPECT_TRUE (field->hasKeyboardFocus (false)) << describe (focused());
    EXPECT_EQ (field->getText(), "sub/delta.xml");

    chooser->exitModalState (0);
    EXPECT_TRUE (pumpMessagesUntil (noneOpen));
}

//==============================================================================
// The state boxes through the program's own file box (where the system offers none).

namespace
{
/** The program's own file box that a state box opens, with its name field and its file browser. */
struct StateBox
{
    juce::FileChooserDialogBox* chooser = nullptr;
    juce::TextEditor* field = nullptr;
    juce::FileBrowserComponent* browser = nullptr;
};

/** Asks for the save or the load box and finds the file box in front, with its name field and
    its file browser; a fatal failure when any of them is missing (call it in ASSERT_NO_FATAL_FAILURE). */
void openStateBox (zelvane::ui::StateFileDialogs& stateFiles, bool save, StateBox& box)
{
    if (save)
        stateFiles.askToSave();
    else
        stateFiles.askToLoad();

    box.chooser = frontChooser();
    ASSERT_NE (box.chooser, nullptr);
    box.field = nameFieldOf (*box.chooser);
    box.browser = findPart<juce::FileBrowserComponent> (*box.chooser, {});
    ASSERT_NE (box.field, nullptr);
    ASSERT_NE (box.browser, nullptr);
}

/** Waits for a message or a question over the box; without one, fails with what the box shows. */
bool alertOpensOver (const StateBox& box, const char* withoutOne)
{
    if (pumpMessagesUntil ([] { return frontAlert() != nullptr; }))
        return true;

    ADD_FAILURE() << withoutOne << "; the box shows " << box.browser->getRoot().getFullPathName()
                  << " and holds \"" << box.field->getText() << "\"";
    return false;
}
} // namespace

// Return in the name field does what the name calls for: a folder is browsed, a name that is not
// there leaves the box open to be mended, a special file or a link that leads nowhere is answered
// with the message that says why it was not loaded, and a file that exists is replaced only after
// the user agrees.
TEST_F (EditorFocus, ReturnInAStateBoxDoesWhatTheTypedNameCallsFor)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file chooser is used here";

    const auto folder = home / "states";
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory().wasOk());
    juce::PropertySet settings;
    zelvane::ui::StateFileDialogs stateFiles ([this] { return &processor; }, &settings, window);

    const auto saved = folder.getChildFile ("saved.state");
    drive().setValueNotifyingHost (0.75f);
    stateFiles.saveTo (saved);
    const auto savedBytes = saved.loadFileAsString();
    ASSERT_TRUE (savedBytes.isNotEmpty());
    const zelvane::test::SocketFile socket (folder.getChildFile ("sock.xml"));
    ASSERT_TRUE (socket.isBound());
    ASSERT_TRUE (folder.getChildFile ("nowhere.state").createSymbolicLink (folder.getChildFile ("dangling.state"), true));
    ASSERT_TRUE (folder.getChildFile ("loop.state").createSymbolicLink (folder.getChildFile ("loop.state"), true));

    enum class Then { staysOpen, browses, says, asks };
    const struct
    {
        const char* what;
        bool save;
        const char* typed;
        Then then;
        const char* said;   // what the message or question says
    } cases[] {
        { "load, a name that is not there", false, "missing.state", Then::staysOpen, "" },
        { "load, a folder", false, "sub", Then::browses, "" },
        { "load, a socket", false, "sock.xml", Then::says, "it is a pipe, a device or a socket, not a file." },
        { "load, a link to nothing", false, "dangling.state", Then::says, "it is a link that leads to no file." },
        { "load, a loop of links", false, "loop.state", Then::says, "it is a link that leads to no file." },
        { "save, a file that exists", true, "saved.state", Then::asks, "saved.state" },
        { "save, a socket", true, "sock.xml", Then::asks, "sock.xml" },
        { "save, a folder", true, "sub", Then::browses, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settings.setValue ("lastStateFile", folder.getChildFile ("earlier.state").getFullPathName());
        drive().setValueNotifyingHost (0.25f);
        editor.grabKeyboardFocus();

        StateBox box;
        ASSERT_NO_FATAL_FAILURE (openStateBox (stateFiles, c.save, box));
        box.field->setText (c.typed, false);
        box.field->moveCaretToEnd();
        press (*box.chooser->getPeer(), juce::KeyPress::returnKey);
        pumpMessagesFor (100);

        switch (c.then)
        {
            case Then::staysOpen:
            case Then::browses:
                EXPECT_EQ (frontModal(), box.chooser) << describe (frontModal());
                EXPECT_EQ (box.browser->getRoot(), c.then == Then::browses ? folder.getChildFile (c.typed) : folder);
                EXPECT_EQ (box.field->getText(), c.then == Then::browses ? juce::String() : juce::String (c.typed));
                break;

            case Then::says:
                if (! alertOpensOver (box, "no message"))
                    break;

                EXPECT_EQ (frontChooser(), nullptr) << "the box stayed open behind the message";
                EXPECT_EQ (frontAlert()->getName(), "State not loaded");
                EXPECT_TRUE (frontAlert()->getDescription().contains (c.said)) << frontAlert()->getDescription();
                break;

            case Then::asks:
                if (! alertOpensOver (box, "nothing asked"))
                    break;

                EXPECT_EQ (frontAlert()->getName(), "File already exists");
                EXPECT_TRUE (frontAlert()->getDescription().contains (c.said)) << frontAlert()->getDescription();

                // Cancel: nothing written, the box open for another name.
                if (auto* cancel = findButton (*frontAlert(), "Cancel"))
                    cancel->triggerClick();
                else
                    ADD_FAILURE() << "no Cancel";

                EXPECT_TRUE (pumpMessagesUntil ([&box] { return frontModal() == box.chooser; })) << describe (frontModal());
                EXPECT_EQ (saved.loadFileAsString(), savedBytes);
                break;
        }

        EXPECT_FLOAT_EQ (drive().getValue(), 0.25f) << "the sound changed";
        closeWhatIsOpen();
    }

    EXPECT_EQ (saved.loadFileAsString(), savedBytes);
}

// With no last file, the state boxes open in the documents folder where there is one, else in the
// home folder; the save box proposes a state file's name there, never the folder's own name.
TEST_F (EditorFocus, TheFirstStateBoxesOpenInAFolderThatExistsAndSaveAStateFile)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file chooser is used here";

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto homeFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_EQ (documents.getParentDirectory(), homeFolder);
    ASSERT_FALSE (documents.exists());

    for (const auto withDocuments : { false, true })
    {
        SCOPED_TRACE (withDocuments ? "with a documents folder" : "without a documents folder");

        if (withDocuments)
        {
            documents.deleteFile();   // a file of its name, left by a failed save
            ASSERT_TRUE (documents.createDirectory().wasOk());
        }

        const auto folder = withDocuments ? documents : homeFolder;
        juce::PropertySet settings;
        zelvane::ui::StateFileDialogs stateFiles ([this] { return &processor; }, &settings, window);

        for (const auto save : { false, true })
        {
            SCOPED_TRACE (save ? "save" : "load");
            editor.grabKeyboardFocus();

            StateBox box;
            ASSERT_NO_FATAL_FAILURE (openStateBox (stateFiles, save, box));
            EXPECT_EQ (box.browser->getRoot(), folder);
            EXPECT_EQ (box.field->getText(), save ? juce::String ("Zelvane.state") : juce::String());

            if (! save)
            {
                closeWhatIsOpen();
                continue;
            }

            // Return saves the state under the name proposed.
            press (*box.chooser->getPeer(), juce::KeyPress::returnKey);
            EXPECT_TRUE (pumpMessagesUntil (noneOpen)) << "Return left the box open";
            EXPECT_TRUE (folder.getChildFile ("Zelvane.state").existsAsFile());
            EXPECT_EQ (documents.existsAsFile(), false) << "the state was saved as a file called Documents";
            EXPECT_EQ (settings.getValue ("lastStateFile"), folder.getChildFile ("Zelvane.state").getFullPathName());
            closeWhatIsOpen();
        }
    }
}

// "New Folder" in the save box opens a box with a name field; the keys are in that field, also
// after the window system activates its window, and typing names the folder.
TEST_F (EditorFocus, NewFolderInTheSaveBoxTakesTheTypedNameAtOnce)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file chooser is used here";

    const auto folder = home / "states";
    ASSERT_TRUE (folder.createDirectory().wasOk());
    juce::PropertySet settings;
    settings.setValue ("lastStateFile", folder.getChildFile ("earlier.state").getFullPathName());
    zelvane::ui::StateFileDialogs stateFiles ([this] { return &processor; }, &settings, window);

    stateFiles.askToSave();
    auto* chooser = frontChooser();
    ASSERT_NE (chooser, nullptr);
    ASSERT_TRUE (FocusMoves::settleWith (*chooser->getPeer()));
    auto* newFolder = findButton (*chooser, "New Folder");
    ASSERT_NE (newFolder, nullptr);
    ASSERT_TRUE (newFolder->isShowing());
    newFolder->triggerClick();

    ASSERT_TRUE (pumpMessagesUntil ([chooser] { return frontModal() != chooser && frontAlert() != nullptr && frontAlert()->isShowing(); }));
    auto* box = frontAlert();
    EXPECT_EQ (box->getName(), "New Folder");
    auto& boxPeer = *box->getPeer();
    ASSERT_TRUE (FocusMoves::settleWith (boxPeer));

    // As the window manager activates the new window.
    boxPeer.handleFocusGain();
    type (boxPeer, "myfolder");

    juce::TextEditor* field = nullptr;

    for (auto* child : box->getChildren())
        if (auto* editorField = dynamic_cast<juce::TextEditor*> (child))
            field = editorField;

    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "myfolder") << describe (focused());
    press (boxPeer, juce::KeyPress::returnKey);
    EXPECT_TRUE (pumpMessagesUntil ([&folder] { return folder.getChildFile ("myfolder").isDirectory(); }));
    EXPECT_TRUE (pumpMessagesUntil ([chooser] { return frontModal() == chooser; })) << describe (frontModal());
    closeWhatIsOpen();
}
