#include "ui/PresetFileChooser.h"

#include "ui/KeyboardFocus.h"

namespace zelvane::ui
{
namespace
{
constexpr int openResult = 1;
constexpr int cancelResult = 0;
} // namespace

/** The framework's dialog box, its keys in the name field. */
class PresetFileChooser::Window : public juce::FileChooserDialogBox
{
public:
    Window (PresetFileChooser& chooserToServe, const juce::String& title)
        : juce::FileChooserDialogBox (title, {}, chooserToServe.browser, false,
                                      chooserToServe.browser.findColour (juce::AlertWindow::backgroundColourId)),
          chooser (chooserToServe)
    {
    }

protected:
    void activeWindowStatusChanged() override
    {
        juce::FileChooserDialogBox::activeWindowStatusChanged();

        if (isActiveWindow())
            focusDialogField (chooser.getNameField());
    }

    // The window system's focus arriving after the window was activated gives the keys back to
    // the window itself; it passes them on.
    void focusGained (FocusChangeType) override
    {
        focusDialogField (chooser.getNameField());
    }

private:
    PresetFileChooser& chooser;
};

//==============================================================================
PresetFileChooser::PresetFileChooser (const juce::String& title, const juce::File& folder, const juce::String& pattern)
    : filter (pattern, {}, {}),
      browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, folder, &filter, nullptr)
{
    window = std::make_unique<Window> (*this, title);

    // The field would keep Escape for itself; here it cancels, as it does everywhere else in
    // the window.
    if (auto* field = getNameField())
        field->onEscapeKey = [this] { window->exitModalState (cancelResult); };
}

PresetFileChooser::~PresetFileChooser()
{
    onFinished = nullptr;

    if (window->isCurrentlyModal (false))
        window->exitModalState (cancelResult);
}

void PresetFileChooser::launch (std::function<void (const juce::File&)> whenFinished)
{
    onFinished = std::move (whenFinished);
    window->centreWithDefaultSize (nullptr);

    juce::WeakReference<PresetFileChooser> weakThis (this);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([weakThis] (int result)
    {
        if (weakThis != nullptr)
            weakThis->finish (result);
    }), false);

    // Without a window manager the window is active at once; with one, the window's activation
    // follows.
    focusDialogField (getNameField());
}

void PresetFileChooser::finish (int result)
{
    const auto file = result == openResult ? browser.getSelectedFile (0) : juce::File();
    window->setVisible (false);

    // Taken out first: the answer may delete this chooser.
    auto done = std::move (onFinished);
    onFinished = nullptr;

    if (done)
        done (file);
}

juce::TextEditor* PresetFileChooser::getNameField() const
{
    // The browser's one text field of its own; the folder box's field lies inside the box.
    for (auto* child : browser.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;

    return nullptr;
}
} // namespace zelvane::ui
