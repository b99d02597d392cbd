#include "ui/standalone/StateFileDialogs.h"

#include "files/UserFileReader.h"
#include "files/UserFileWriter.h"
#include "presets/UserPresetFiles.h"
#include "processor/OutsideXml.h"
#include "ui/Editor.h"
#include "ui/WindowOwnership.h"

namespace zelvane::ui
{
namespace
{
const char* const lastFileKey = "lastStateFile";
const char* const stateRootTag = "PARAMS";   // the parameter tree's type, the root of every state

/** Whether the bytes hold a state this instrument saved: the framework's binary frame around XML
    whose root is the parameter tree's. The processor itself takes any frame that parses and sets
    every parameter it does not find to its default, which would lose the current sound. */
bool holdsState (const juce::MemoryBlock& bytes)
{
    const auto xml = parseStateBlob (bytes.getData(), static_cast<int> (bytes.getSize()));
    return xml != nullptr && xml->hasTagName (stateRootTag);
}

/** The editor inside the component (or the component itself), or nullptr when there is none. */
Editor* findEditorIn (juce::Component& component)
{
    if (auto* editor = dynamic_cast<Editor*> (&component))
        return editor;

    for (auto* child : component.getChildren())
        if (auto* editor = findEditorIn (*child))
            return editor;

    return nullptr;
}
} // namespace

StateFileDialogs::StateFileDialogs (std::function<juce::AudioProcessor*()> processor, juce::PropertySet* settingsToUse,
                                    juce::Component& ownerComponent)
    : getProcessor (std::move (processor)), settings (settingsToUse), owner (ownerComponent)
{
}

StateFileDialogs::~StateFileDialogs()
{
    // The weak references die first, so the answers of what closes below find nothing to call.
    masterReference.clear();
    systemChooser = nullptr;
    ownChooser = nullptr;
    message.close();
}

void StateFileDialogs::askToSave()
{
    choose (UserFileChooser::Mode::save, "Save current state", [this] (const juce::File& file) { saveTo (file); });
}

void StateFileDialogs::askToLoad()
{
    choose (UserFileChooser::Mode::open, "Load a saved state", [this] (const juce::File& file) { loadFrom (file); });
}

void StateFileDialogs::saveTo (const juce::File& file)
{
    auto* processor = getProcessor();

    if (processor == nullptr || file == juce::File())
        return;

    juce::MemoryBlock data;
    processor->getStateInformation (data);

    // The old file or the new one, never a part; a file not written is not the last one used.
    if (auto written = files::writeUserFile (file, data.getData(), data.getSize()); written.failed())
    {
        showFailure ("State not saved", "\"" + presets::pathForMessage (file) + "\" could not be written: "
                                        + written.getErrorMessage());
        return;
    }

    if (settings != nullptr)
        settings->setValue (lastFileKey, file.getFullPathName());
}

void StateFileDialogs::loadFrom (const juce::File& file)
{
    auto* processor = getProcessor();

    if (processor == nullptr || file == juce::File())
        return;

    // The next box opens where this one ended, whatever comes of the file.
    if (settings != nullptr)
        settings->setValue (lastFileKey, file.getFullPathName());

    const auto read = files::readUserFile (file, maxStateBytes);
    const auto notLoaded = [this, &file] (const juce::String& why)
    {
        showFailure ("State not loaded", "\"" + presets::nameForMessage (file.getFileName()) + "\" was not loaded: "
                                         + why + " The current sound stays.");
    };

    if (! read.ok())
    {
        notLoaded (files::describeUserFileOutcome (read.outcome));
        return;
    }

    if (! holdsState (read.bytes))
    {
        notLoaded ("it is not a saved state of this instrument.");
        return;
    }

    processor->setStateInformation (read.bytes.getData(), static_cast<int> (read.bytes.getSize()));
}

void StateFileDialogs::choose (UserFileChooser::Mode mode, const juce::String& title,
                               std::function<void (const juce::File&)> chosen)
{
    juce::WeakReference<StateFileDialogs> weakThis (this);
    const auto whenChosen = [weakThis, chosen] (const juce::File& file)
    {
        if (weakThis != nullptr && file != juce::File())
            chosen (file);
    };

    // The system's own chooser where there is one; else ours, which takes the typing.
    if (juce::FileChooser::isPlatformDialogAvailable())
    {
        const auto flags = mode == UserFileChooser::Mode::open
                               ? juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                               : juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                     | juce::FileBrowserComponent::warnAboutOverwriting;
        systemChooser = std::make_unique<juce::FileChooser> (title, startFor (mode), "*");
        systemChooser->launchAsync (flags, [whenChosen] (const juce::FileChooser& finished) { whenChosen (finished.getResult()); });
        return;
    }

    ownChooser = std::make_unique<UserFileChooser> (title, startFor (mode), "*", mode, &owner);
    ownChooser->launch ([weakThis, whenChosen] (const juce::File& file)
    {
        // Its window and its folder scanning go as soon as it has answered.
        if (weakThis != nullptr)
            weakThis->ownChooser = nullptr;

        whenChosen (file);
    });
}

juce::File StateFileDialogs::startFor (UserFileChooser::Mode mode) const
{
    const auto stored = settings != nullptr ? settings->getValue (lastFileKey) : juce::String();

    if (juce::File::isAbsolutePath (stored) && files::isFolder (juce::File (stored).getParentDirectory()))
        return juce::File (stored);

    // A box handed a folder that is not there shows its parent and proposes the folder's name as
    // the file's: Return would save the state as a file called "Documents".
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (! files::isFolder (folder))
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    return mode == UserFileChooser::Mode::save ? folder.getChildFile (defaultStateFileName) : folder;
}

void StateFileDialogs::showFailure (const juce::String& title, const juce::String& text)
{
    // Over the editor, so that the message takes its look and lies inside its window: the frame
    // around the editor has the framework's look.
    juce::Component* shownOver = findEditorIn (owner);

    if (shownOver == nullptr)
        shownOver = &owner;

    message = showOwnedMessageBox (juce::MessageBoxOptions::makeOptionsOk (juce::MessageBoxIconType::WarningIcon,
                                                                           title, text, "OK", shownOver),
                                   nullptr);
}
} // namespace zelvane::ui
