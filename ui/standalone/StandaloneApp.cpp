// The standalone program's application object. Built only into the standalone program (see
// CMakeLists.txt), in place of the framework's own, which it follows in everything but one: the
// frame keeps its keys ("filterState", "audioSetup", "shouldMuteInput", "lastStateFile",
// "windowX", "windowY") in the program's one settings file, through the same shared object that
// the editor and the preset browser write, so no writer drops another's keys. SIGTERM and SIGHUP
// quit it as the close button does, a lost display still leaves the sound saved, and a start
// without its devices leaves the saved device set-up as the user chose it. The frame's Options
// menu saves and loads state files through the program's own file boxes, which take typing, and
// reads a chosen file only when it is a regular file of a sensible size; every window the program
// opens belongs to its main window. The window opens wholly on its screen, at a smaller scale than
// the stored one when that one does not fit.

#include "ui/SettingsStore.h"
#include "ui/WindowOwnership.h"
#include "ui/standalone/DeviceSetupKeeper.h"
#include "ui/standalone/EditorWindowKeeper.h"
#include "ui/standalone/ProgramEndHooks.h"
#include "ui/standalone/StateFileDialogs.h"
#include "ui/standalone/WindowFit.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/detail/juce_CreatePluginFilter.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>
#include <optional>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace zelvane::ui
{
namespace
{
/** Without a JACK server, the JACK library writes a few lines of connection errors to the
    terminal each time the device list is scanned; the program then simply uses ALSA. Those lines
    are dropped. The framework installs its own error handler once it has connected to a server,
    so nothing is hidden while JACK is in use. */
void quietenJackLibrary()
{
   #if JUCE_LINUX || JUCE_BSD
    // The same library the framework opens; it is never unloaded.
    auto* library = dlopen ("libjack.so.0", RTLD_LAZY);

    if (library == nullptr)
        return;

    using SetMessageFunction = void (*) (void (*) (const char*));

    for (const auto* name : { "jack_set_error_function", "jack_set_info_function" })
        if (auto* set = reinterpret_cast<SetMessageFunction> (dlsym (library, name)))
            set ([] (const char*) {});
   #endif
}

/** Opens the window wholly on a screen: at the stored scale where the window fits it, else at
    the largest scale that fits, which is not stored (the next start on a larger screen has the
    user's scale again). The screen is the one the saved position lies on, or the main one. */
void fitWindowToItsScreen (juce::StandaloneFilterWindow& window, juce::PropertySet& settings)
{
    auto* processor = window.getAudioProcessor();
    auto* editor = processor != nullptr ? dynamic_cast<Editor*> (processor->getActiveEditor()) : nullptr;

    if (editor == nullptr)
        return;

    // Everything of the window around the editor: the title bar, the border and the frame's
    // notice above the editor when it shows one.
    const auto editorArea = window.getLocalArea (editor, editor->getLocalBounds());
    const juce::BorderSize<int> frame (editorArea.getY(), editorArea.getX(), window.getHeight() - editorArea.getBottom(),
                                       window.getWidth() - editorArea.getRight());

    // Where the frame stored the window's top left corner when the program last ended.
    std::optional<juce::Point<int>> savedPosition;

    if (settings.containsKey ("windowX") && settings.containsKey ("windowY"))
        savedPosition = juce::Point<int> (settings.getIntValue ("windowX"), settings.getIntValue ("windowY"));

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = savedPosition.has_value() ? displays.getDisplayForRect (window.getBounds().withPosition (*savedPosition))
                                                    : displays.getPrimaryDisplay();

    if (display == nullptr)
        return;

    const auto fit = fitWindowToScreen (display->userArea, frame, editor->getDisplayScale(), savedPosition);

    if (! juce::approximatelyEqual (fit.scale, editor->getDisplayScale()))
        editor->showScaleForScreen (fit.scale);

    window.setBounds (fit.bounds);
}

//==============================================================================
/** The framework's standalone frame, its Options menu the same but for the state files: their
    file boxes take the typed name, Return and Escape as the preset chooser does, and a chosen
    state file is read only when it is a regular file of a sensible size. */
class ProgramWindow final : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

private:
    // The frame's Options button calls this (it is the button's listener).
    void buttonClicked (juce::Button*) override
    {
        enum Item { audioSettings = 1, saveState, loadState, resetState };

        juce::PopupMenu menu;
        menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
        menu.addSeparator();
        menu.addItem (saveState, TRANS ("Save current state..."));
        menu.addItem (loadState, TRANS ("Load a saved state..."));
        menu.addSeparator();
        menu.addItem (resetState, TRANS ("Reset to default state"));

        menu.showMenuAsync (juce::PopupMenu::Options(), [safeThis = juce::Component::SafePointer<ProgramWindow> (this)] (int item)
        {
            if (safeThis == nullptr || item == 0)
                return;

            if (item == saveState)
                safeThis->stateFiles.askToSave();
            else if (item == loadState)
                safeThis->stateFiles.askToLoad();
            else
                safeThis->handleMenuResult (item);
        });
    }

    StateFileDialogs stateFiles { [this] { return getAudioProcessor(); }, pluginHolder->settings.get(), *this };
};

//==============================================================================
class StandaloneApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override          { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        settings = std::make_unique<juce::SharedResourcePointer<SettingsStore>>();
        quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });
        quietenJackLibrary();

        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            // No display: no window, but the instrument still runs on the devices.
            pluginHolder = createPluginHolder();
            return;
        }

        mainWindow = std::make_unique<ProgramWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            createPluginHolder());

        // The frame opens at the stored scale, centred or at the saved place, however large.
        fitWindowToItsScreen (*mainWindow, settings->get());

        // Before the window shows: its first activation hands the keys to the editor.
        windowKeeper = std::make_unique<EditorWindowKeeper> (*mainWindow, [window = mainWindow.get()]() -> Editor*
        {
            auto* processor = window->getAudioProcessor();
            return processor != nullptr ? dynamic_cast<Editor*> (processor->getActiveEditor()) : nullptr;
        });
        // Every window the program opens belongs to its main window.
        ownerWindowKeeper = std::make_unique<OwnerWindowKeeper> (*mainWindow);
        mainWindow->setVisible (true);
        displayLossHook = std::make_unique<DisplayLossHook> ([this] { saveEverything(); });
    }

    void shutdown() override
    {
        displayLossHook = nullptr;
        auto deviceSetup = deviceSetupKeeper != nullptr ? deviceSetupKeeper->setupToSave() : nullptr;
        deviceSetupKeeper = nullptr;

        // A quit that did not pass through systemRequestedQuit (Ctrl+C in a terminal, which the
        // framework turns into a plain quit) must not lose the sound: save it here as well.
        if (pluginHolder != nullptr)
            pluginHolder->savePluginState();

        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // The window stores its position and the holder its device set-up on the way out; the
        // settings go last, saving everything they were given.
        pluginHolder = nullptr;
        ownerWindowKeeper = nullptr;
        windowKeeper = nullptr;
        mainWindow = nullptr;

        if (settings != nullptr)
        {
            // In place of the set-up the holder stored, which is whatever opened at this start.
            if (deviceSetup != nullptr)
                (*settings)->setValue ("audioSetup", deviceSetup.get());

            (*settings)->save();
        }

        settings = nullptr;
        quitSignals = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (pluginHolder != nullptr)
            pluginHolder->savePluginState();

        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            // Let the dialogs close, then ask again.
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    /** What the usual shutdown stores, for an end that skips it (the display lost). */
    void saveEverything()
    {
        mainWindow->pluginHolder->savePluginState();
        (*settings)->setValue ("windowX", mainWindow->getX());
        (*settings)->setValue ("windowY", mainWindow->getY());

        if (auto deviceSetup = deviceSetupKeeper->setupToSave())
            (*settings)->setValue ("audioSetup", deviceSetup.get());

        (*settings)->save();
    }

    std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder()
    {
        // Read before the devices open: the holder's device manager rewrites it from what opens.
        auto savedDeviceSetup = (*settings)->getXmlValue ("audioSetup");

        // The holder writes through the shared settings object but does not own it.
        auto holder = std::make_unique<juce::StandalonePluginHolder> (&settings->get(), false);
        deviceSetupKeeper = std::make_unique<DeviceSetupKeeper> (holder->deviceManager, std::move (savedDeviceSetup));
        return holder;
    }

    // Declared first: outlives the window and the holder, which write to it as they go.
    std::unique_ptr<juce::SharedResourcePointer<SettingsStore>> settings;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<EditorWindowKeeper> windowKeeper;
    std::unique_ptr<OwnerWindowKeeper> ownerWindowKeeper;
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<DisplayLossHook> displayLossHook;
    std::unique_ptr<DeviceSetupKeeper> deviceSetupKeeper;
};
} // namespace
} // namespace zelvane::ui

JUCE_CREATE_APPLICATION_DEFINE (zelvane::ui::StandaloneApp)
