#include "ui/PresetFileDialogs.h"

#include "ui/WindowOwnership.h"

namespace zelvane::ui
{
namespace
{
const char* const nameField = "name";
const char* const loadChooserTitle = "Load Zelvane preset";
const char* const presetFilePattern = "*.xml";
constexpr int saveResult = 1;
constexpr int cancelResult = 0;
} // namespace

PresetFileDialogs::PresetFileDialogs (juce::Component& parentComponent, presets::PresetActions& presetActions)
    : parent (parentComponent), actions (presetActions)
{
}

PresetFileDialogs::~PresetFileDialogs()
{
    // The weak references die first (the master is the last member), so the answers of what
    // closes below find nothing to call.
    masterReference.clear();
    closeSaveDialog();
    chooser = nullptr;
    ownChooser = nullptr;
    question.close();
    message.close();
}

//==============================================================================
void PresetFileDialogs::save()
{
    // After a rename onto the name of another preset's file, that file holds another sound: it
    // is replaced only when the user says so. The current preset's own file is written silently.
    const auto name = actions.proposedSaveName();

    if (actions.saveWouldReplaceAnotherPreset (name))
    {
        askBeforeReplacing (name);
        return;
    }

    if (const auto result = actions.saveCurrentPreset(); result.failed())
        showFailure ("Preset not saved", result);
}

void PresetFileDialogs::saveAs()
{
    closeSaveDialog();

    saveDialog = std::make_unique<TextFieldDialog> ("Save preset", "Name your preset", &parent);
    saveDialog->setLookAndFeel (&parent.getLookAndFeel());
    saveDialog->addField (nameField, actions.proposedSaveName(), "Preset name:");
    saveDialog->addButton ("Save", saveResult, juce::KeyPress (juce::KeyPress::returnKey));
    saveDialog->addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::WeakReference<PresetFileDialogs> weakThis (this);
    saveDialog->show (juce::ModalCallbackFunction::create ([weakThis] (int result)
    {
        if (weakThis == nullptr || weakThis->saveDialog == nullptr)
            return;

        const auto name = weakThis->saveDialog->getFieldText().trim();
        weakThis->closeSaveDialog();

        // The keys go back to the editor, not to a button that Return would press.
        if (weakThis->parent.isShowing())
            weakThis->parent.grabKeyboardFocus();

        if (result == saveResult)
            weakThis->saveAsNamed (name);
    }));
}

void PresetFileDialogs::saveAsNamed (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return;

    if (actions.saveWouldReplaceAnotherPreset (trimmed))
        askBeforeReplacing (trimmed);
    else
        saveWithoutAsking (trimmed);
}

void PresetFileDialogs::askBeforeReplacing (const juce::String& name)
{
    const auto fileName = presets::nameForMessage (actions.getFiles().fileForPreset (name).getFileName());
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle ("Replace preset?")
                             .withMessage ("Your preset folder already holds \"" + fileName
                                           + "\", another preset. Replace it with this sound?")
                             .withButton ("Replace")
                             .withButton ("Cancel")
                             .withAssociatedComponent (&parent);

    juce::WeakReference<PresetFileDialogs> weakThis (this);
    question = showOwnedMessageBox (options, [weakThis, name] (int result)
    {
        // The first button answers 1, the last (Cancel, Escape) 0.
        if (weakThis != nullptr && result == 1)
            weakThis->saveWithoutAsking (name);
    });
}

void PresetFileDialogs::saveWithoutAsking (const juce::String& name)
{
    if (const auto result = actions.saveCurrentPresetAs (name); result.failed())
        showFailure ("Preset not saved", result);
}

//==============================================================================
void PresetFileDialogs::loadFromFile()
{
    const auto& files = actions.getFiles();

    if (const auto created = files.createFolder(); created.failed())
    {
        showFailure ("Preset not loaded", created);
        return;
    }

    juce::WeakReference<PresetFileDialogs> weakThis (this);
    const auto whenChosen = [weakThis] (const juce::File& file)
    {
        if (weakThis == nullptr)
            return;

        // Chosen or cancelled, the keys go back to the editor.
        if (weakThis->parent.isShowing())
            weakThis->parent.grabKeyboardFocus();

        if (file != juce::File())
            weakThis->loadChosenFile (file);
    };

    // The system's own chooser where there is one; else ours, which takes the typing.
    if (juce::FileChooser::isPlatformDialogAvailable())
    {
        chooser = std::make_unique<juce::FileChooser> (loadChooserTitle, files.getFolder(), presetFilePattern);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [whenChosen] (const juce::FileChooser& finished) { whenChosen (finished.getResult()); });
        return;
    }

    ownChooser = std::make_unique<UserFileChooser> (loadChooserTitle, files.getFolder(), presetFilePattern,
                                                   UserFileChooser::Mode::open, &parent);
    ownChooser->launch ([weakThis, whenChosen] (const juce::File& file)
    {
        // Its window and its folder scanning go as soon as it has answered.
        if (weakThis != nullptr)
            weakThis->ownChooser = nullptr;

        whenChosen (file);
    });
}

void PresetFileDialogs::loadChosenFile (const juce::File& file)
{
    if (const auto result = actions.loadPresetFile (file); result.failed())
        showFailure ("Preset not loaded", result);
}

void PresetFileDialogs::revealFolder()
{
    if (const auto result = actions.getFiles().revealFolder(); result.failed())
        showFailure ("Folder not shown", result);
}

//==============================================================================
void PresetFileDialogs::showFailure (const juce::String& title, const juce::Result& result)
{
    message = showOwnedMessageBox (juce::MessageBoxOptions::makeOptionsOk (juce::MessageBoxIconType::WarningIcon,
                                                                           title, result.getErrorMessage(), "OK", &parent),
                                   nullptr);
}

void PresetFileDialogs::closeSaveDialog()
{
    if (saveDialog == nullptr)
        return;

    // Taken out first, so that a callback run by the closing finds no dialog.
    const auto closing = std::move (saveDialog);

    if (closing->isCurrentlyModal (false))
        closing->exitModalState (cancelResult);

    closing->setLookAndFeel (nullptr);
}
} // namespace zelvane::ui
