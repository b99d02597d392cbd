#include "ui/UserFileChooser.h"

#include "files/UserFileReader.h"
#include "presets/UserPresetFiles.h"
#include "ui/KeyboardFocus.h"
#include "ui/TextFieldDialog.h"
#include "ui/WindowOwnership.h"

namespace zelvane::ui
{
namespace
{
constexpr int chosenResult = 1;
constexpr int cancelResult = 0;
const char* const newFolderButtonText = "New Folder";
const char* const folderNameField = "Folder Name";

int browserFlags (UserFileChooser::Mode mode)
{
    return (mode == UserFileChooser::Mode::open ? juce::FileBrowserComponent::openMode
                                                : juce::FileBrowserComponent::saveMode)
         | juce::FileBrowserComponent::canSelectFiles;
}

// The browser is given only the folder: handed a file, it also selects that file's row once the
// folder's list has arrived from its thread, and the selection puts the file's name into the
// name field over whatever the user has typed since the window opened. The name is proposed in
// the field instead (see the constructor).
juce::File folderToShow (const juce::File& start)
{
    return start == juce::File() || files::isFolder (start) ? start : start.getParentDirectory();
}
} // namespace

/** Escape on a text field of the window, taken before the field itself sees it: a field would
    keep the first press for itself (the folder box's field ends its editing on it). Every text
    field of the window that gets the keys, the folder box's (made anew each time it is edited)
    included, is watched. */
class UserFileChooser::EscapeKey : public juce::KeyListener,
                                   private juce::FocusChangeListener
{
public:
    explicit EscapeKey (UserFileChooser& chooserToServe) : chooser (chooserToServe)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
    }

    ~EscapeKey() override
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
    }

    void watch (juce::Component& field)
    {
        field.addKeyListener (this);
    }

    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        if (! key.isKeyCode (juce::KeyPress::escapeKey))
            return false;

        chooser.cancel();
        return true;
    }

private:
    void globalFocusChanged (juce::Component* focused) override;

    UserFileChooser& chooser;
};

/** The framework's dialog box, its keys in the name field, its window its owner's. */
class UserFileChooser::Window : public juce::FileChooserDialogBox
{
public:
    Window (UserFileChooser& chooserToServe, const juce::String& title, juce::Component* ownerComponent)
        : juce::FileChooserDialogBox (title, {}, chooserToServe.browser, chooserToServe.mode == Mode::save,
                                      chooserToServe.browser.findColour (juce::AlertWindow::backgroundColourId)),
          chooser (chooserToServe), owner (ownerComponent)
    {
    }

    /** The button that answers with the file (Open or Save). */
    juce::Button* findActionButton() const
    {
        return findButton (*this, chooser.browser.getActionVerb());
    }

    /** The button that asks for a new folder's name (shown in the save mode only). */
    juce::Button* findNewFolderButton() const
    {
        return findButton (*this, TRANS (newFolderButtonText));
    }

protected:
    void activeWindowStatusChanged() override
    {
        juce::FileChooserDialogBox::activeWindowStatusChanged();

        // The name field gets the keys when the window manager first activates the window (the
        // framework may hand them to a button then), and later whenever nothing in the window
        // holds them. Where the user had moved them (a button, the folder box), the framework
        // gives them back after a switch to another window, and they stay there.
        if (! isActiveWindow())
            return;

        auto* focused = getCurrentlyFocusedComponent();

        if (! activatedBefore || focused == nullptr || focused == this || ! isParentOf (focused))
            focusDialogField (chooser.getNameField());

        activatedBefore = true;
    }

    // The window system's focus arriving after the window was activated gives the keys back to
    // the window itself; it passes them on.
    void focusGained (FocusChangeType) override
    {
        focusDialogField (chooser.getNameField());
    }

    void visibilityChanged() override
    {
        juce::FileChooserDialogBox::visibilityChanged();

        // Called before the window is mapped: the window manager sees the owner from the start.
        if (isVisible() && isOnDesktop())
            setOwnerWindow (*this, owner.getComponent());
    }

private:
    static juce::Button* findButton (const juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;

            if (auto* inside = findButton (*child, text))
                return inside;
        }

        return nullptr;
    }

    UserFileChooser& chooser;
    juce::Component::SafePointer<juce::Component> owner;
    bool activatedBefore = false;
};

void UserFileChooser::EscapeKey::globalFocusChanged (juce::Component* focused)
{
    if (auto* field = dynamic_cast<juce::TextEditor*> (focused))
        if (chooser.window != nullptr && chooser.window->isParentOf (field))
            watch (*field);
}

//==============================================================================
UserFileChooser::UserFileChooser (const juce::String& title, const juce::File& start, const juce::String& pattern,
                                  Mode modeToUse, juce::Component* owner)
    : mode (modeToUse),
      filter (pattern.isEmpty() ? juce::String ("*") : pattern, {}, {}),
      browser (browserFlags (mode), folderToShow (start), &filter, nullptr),
      escapeKey (std::make_unique<EscapeKey> (*this))
{
    // Before the window is made: its Open or Save button starts enabled for the name proposed.
    if (auto* field = getNameField(); field != nullptr && start != folderToShow (start))
        field->setText (start.getFileName(), false);

    window = std::make_unique<Window> (*this, title, owner);

    // The editor's look: among the rest, the button that holds the keys shows it.
    window->setLookAndFeel (&look);

    if (auto* field = getNameField())
    {
        field->onReturnKey = [this] { returnInNameField(); };

        // The browser puts the name of the row last clicked back into the field whenever the
        // field loses the keys, a switch to another window included: a name typed over it would
        // be lost. What the field shows is what opens.
        field->onFocusLost = nullptr;
        escapeKey->watch (*field);
    }

    // The framework's own box for the name leaves the keys with its window or its first button,
    // and draws itself in the framework's look: the program's dialog instead.
    if (auto* newFolder = window->findNewFolderButton())
        newFolder->onClick = [this] { askForNewFolder(); };
}

UserFileChooser::~UserFileChooser()
{
    onFinished = nullptr;
    masterReference.clear();
    closeNewFolderDialog();
    message.close();

    if (window->isCurrentlyModal (false))
        window->exitModalState (cancelResult);

    window->setLookAndFeel (nullptr);
}

void UserFileChooser::launch (std::function<void (const juce::File&)> whenFinished)
{
    onFinished = std::move (whenFinished);
    window->centreWithDefaultSize (nullptr);

    juce::WeakReference<UserFileChooser> weakThis (this);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([weakThis] (int result)
    {
        if (weakThis != nullptr)
            weakThis->finish (result);
    }), false);

    // Without a window manager the window is active at once; with one, the window's activation
    // follows.
    openDialogField (getNameField());
}

juce::Component* UserFileChooser::getWindow() const noexcept
{
    return window.get();
}

void UserFileChooser::finish (int result)
{
    const auto file = result == chosenResult ? browser.getSelectedFile (0) : juce::File();
    window->setVisible (false);

    // Taken out first: the answer may delete this chooser.
    auto done = std::move (onFinished);
    onFinished = nullptr;

    if (done)
        done (file);
}

void UserFileChooser::cancel()
{
    if (window->isCurrentlyModal (false))
        window->exitModalState (cancelResult);
}

void UserFileChooser::returnInNameField()
{
    auto* field = getNameField();

    if (field == nullptr || field->getText().trim().isEmpty() || ! window->isCurrentlyModal (false))
        return;

    // Relative to the folder shown, or a full path; the same file the browser answers with. A
    // socket is no folder, though the framework takes it for one.
    const auto named = browser.getRoot().getChildFile (field->getText());

    if (files::isFolder (named))
    {
        browser.setRoot (named);
        field->clear();
        return;
    }

    if (mode == Mode::open)
    {
        // A name that is not there stays in the field to be mended. Anything else of that name
        // (a pipe, a socket, a link that leads nowhere) is the answer, and whoever reads it says
        // why it cannot be used.
        if (files::hasEntry (named))
            window->exitModalState (chosenResult);

        return;
    }

    // Saving goes through the box's own button, which asks before it replaces a file.
    if (files::isFolder (named.getParentDirectory()))
        if (auto* action = window->findActionButton(); action != nullptr && action->isEnabled())
            action->triggerClick();
}

void UserFileChooser::askForNewFolder()
{
    closeNewFolderDialog();

    newFolderDialog = std::make_unique<TextFieldDialog> (TRANS (newFolderButtonText),
                                                         TRANS ("Please enter the name for the folder"), window.get());
    newFolderDialog->addField (folderNameField, {}, {});
    newFolderDialog->addButton (TRANS ("Create Folder"), chosenResult, juce::KeyPress (juce::KeyPress::returnKey));
    newFolderDialog->addButton (TRANS ("Cancel"), cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::WeakReference<UserFileChooser> weakThis (this);
    newFolderDialog->show (juce::ModalCallbackFunction::create ([weakThis] (int result)
    {
        if (weakThis == nullptr || weakThis->newFolderDialog == nullptr)
            return;

        const auto name = weakThis->newFolderDialog->getFieldText();
        weakThis->closeNewFolderDialog();

        if (result == chosenResult)
            weakThis->createFolder (name);
    }));
}

void UserFileChooser::createFolder (const juce::String& typedName)
{
    const auto name = juce::File::createLegalFileName (typedName.trim());

    if (name.isEmpty())
        return;

    const auto folder = browser.getRoot().getChildFile (name);

    if (const auto created = folder.createDirectory(); created.failed() || ! files::isFolder (folder))
    {
        const auto why = created.failed() ? created.getErrorMessage() : juce::String ("a file of that name is in the way.");
        message = showOwnedMessageBox (juce::MessageBoxOptions::makeOptionsOk (juce::MessageBoxIconType::WarningIcon,
                                                                               "Folder not created",
                                                                               "\"" + presets::nameForMessage (name)
                                                                                   + "\" could not be created: " + why,
                                                                               "OK", window.get()),
                                       nullptr);
    }

    browser.refresh();
}

void UserFileChooser::closeNewFolderDialog()
{
    if (newFolderDialog == nullptr)
        return;

    // Taken out first, so that a callback run by the closing finds no dialog.
    const auto closing = std::move (newFolderDialog);

    if (closing->isCurrentlyModal (false))
        closing->exitModalState (cancelResult);
}

juce::TextEditor* UserFileChooser::getNameField() const
{
    // The browser's one text field of its own; the folder box's field lies inside the box.
    for (auto* child : browser.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;

    return nullptr;
}

} // namespace zelvane::ui
