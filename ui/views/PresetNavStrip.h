#pragma once

#include "ui/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zelvane::ui::widgets
{
/** The caption above the preset name: "PRESET 07 / 64" (at least two digits each, zero-filled). */
juce::String presetStripCaption (int number, int total);

/** The header's preset control: caption with number and total, the name, previous and next
    arrows and BROWSE. A press on the name renames it inline; a right-click there opens the preset
    file menu. Holds no preset logic: the owner writes number, total and name and receives every
    user action through the callbacks (each skipped while empty). Message thread only.

    The keys never land on a button that Return would press again: a closing rename hands them to
    the editor around the strip (returnKeyboardFocusFrom), and the arrows and BROWSE take them
    from Tab only, not from a click. */
class PresetNavStrip : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    /** A chevron button; kind 0 points back (previous), 1 forward (next). */
    class ArrowButton : public juce::Button
    {
    public:
        ArrowButton (int arrowKind, const juce::String& buttonName);
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        const int kind;
    };

    /** The outlined accent button that opens the browser. */
    class BrowseButton : public juce::Button
    {
    public:
        BrowseButton();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    PresetNavStrip();
    ~PresetNavStrip() override;

    /** Number (1-based) and total as shown in the caption; values are shown as given. */
    void setPresetNumber (int number, int total);

    /** The shown name, drawn as given (not upper-cased); empty draws nothing. */
    void setPresetName (const juce::String& name);

    /** Ends an open rename: the text, trimmed and without a trailing edited mark " *", becomes
        the name and goes to onRename unless it is empty; the editor closes either way. Nothing
        happens without an open editor. */
    void commitRename();

    /** The name as it is drawn into the name area: narrowed a little when too long, then
        shortened with an ellipsis before the edited mark " *", which always stays whole. */
    FittedLine shownName() const;

    /** True while the inline rename editor is open. */
    bool isRenaming() const noexcept { return renameEditor != nullptr; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onBrowse;
    std::function<void (juce::String)> onRename;   ///< the committed name, trimmed
    std::function<void()> onSave;
    std::function<void()> onSaveAs;
    std::function<void()> onLoadFromFile;
    std::function<void()> onRevealFolder;

    int presetNumber = 1;
    int presetTotal = 1;
    juce::String presetName;

    ArrowButton prevButton { 0, "prev" };
    ArrowButton nextButton { 1, "next" };
    BrowseButton browseButton;
    std::unique_ptr<juce::TextEditor> renameEditor;   ///< open only while renaming

private:
    juce::Rectangle<int> nameArea() const;
    void openRenameEditor();
    void cancelRename();
    void closeRenameEditor();
    void showPresetMenu();
    void handleMenuResult (int itemId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNavStrip)
};
} // namespace zelvane::ui::widgets
