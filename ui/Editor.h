#pragma once

#include "presets/Catalogue.h"
#include "presets/PresetActions.h"
#include "presets/UserPresetFiles.h"
#include "ui/LookAndFeel.h"
#include "ui/Header.h"
#include "ui/PresetFileDialogs.h"
#include "ui/SettingsStore.h"
#include "ui/SingleCanvasView.h"
#include "ui/views/BrowseView.h"
#include "ui/widgets/MatrixSlideOut.h"
#include "ui/widgets/SettingsPanel.h"
#include "ui/widgets/StatusFooter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZelvaneAudioProcessor;

namespace zelvane::ui
{
/** The processor's editor window: the header, the main canvas, the footer and three pages over
    them (browser, settings, modulation matrix), laid out on a logical content area of 1332 x 900
    that is shown at one of four display scales. It owns the look, the factory catalogue, the
    user's preset files and their dialogs, and keeps its display scale and tooltip choice in the
    program's one settings file.

    Every member runs on the message thread. */
class Editor : public juce::AudioProcessorEditor,
               public juce::DragAndDropContainer,
               private juce::Timer
{
public:
    /** The pages showPage switches between. */
    enum Page : int
    {
        mainPage = 0,
        browserPage = 1,
        settingsPage = 2,
        matrixPage = 3
    };

    /** Logical size of the content, in pixels at scale 1. */
    static constexpr int logicalWidth = 1332;
    static constexpr int logicalHeight = 900;

    /** Keeps a window being dragged at the exact size of the nearest display scale, with the
        edge opposite to the dragged one in place; while the size is held from outside it lets
        every size through. */
    class SnapScaleConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

        bool snapsToScales = true;
    };

    /** The processor outlives the editor. */
    explicit Editor (ZelvaneAudioProcessor& processor);
    ~Editor() override;

    /** The window size at a display scale, in pixels: 999 x 675 at 0.75 up to 1998 x 1350. */
    static juce::Rectangle<int> sizeForScale (float scale);

    /** The largest display scale whose size fits into width x height pixels; 0.75 when none
        does. */
    static float largestScaleThatFits (int width, int height);

    //==============================================================================
    /** Shows a page (mainPage, browserPage, settingsPage, matrixPage). */
    void showPage (int page);
    int getCurrentPage() const noexcept { return currentPage; }

    /** The user's choice of scale: snaps it to the table, stores it and resizes the window to it. */
    void setDisplayScale (float scale);
    float getDisplayScale() const noexcept { return displayScale; }

    /** For a screen too small for the stored scale: snaps the scale to the table and resizes the
        window to it without storing it, so that the stored scale stays the user's choice for a
        screen it fits. It stays so until a scale is stored (chosen by key or on the settings
        page, or brought by a resize); holding the size from outside keeps it too. */
    void showScaleForScreen (float scale);

    /** For a window whose size the window manager holds (maximised, full screen): while held,
        the editor takes whatever size it is given and shows its content at the largest display
        scale that fits, centred, the rest in its own background, without its resize corner, and
        a new scale chosen by key or on the settings page changes nothing. The settings keep
        scaleToKeep, the scale of the window's size before, so that the program ended while held
        opens at that; unless that scale is still the one the screen chose (showScaleForScreen),
        when they keep the user's. */
    void holdSizeFromOutside (float scaleToKeep);

    /** Ends holdSizeFromOutside: sizes snap to the scales again. The caller then gives the
        editor a size to snap from. */
    void releaseSizeHeldFromOutside();

    bool isSizeHeldFromOutside() const noexcept { return ! constrainer.snapsToScales; }

    /** Turns tooltips on or off and stores the choice. */
    void setShowTooltips (bool on);
    bool getShowTooltips() const noexcept { return showTooltips; }

    /** Shows the current preset's number, the catalogue size and its name with the edited mark
        in the header's preset strip. */
    void refreshPresetDisplay();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** The 50 ms refresh: tempo, modulation rings, footer figures and the preset strip. Public so
        tests can run one without waiting. */
    void timerCallback() override;

    //==============================================================================
    // The parts, for tests.
    Header& getHeader() noexcept { return header; }
    widgets::StatusFooter& getFooter() noexcept { return footer; }
    widgets::SettingsPanel& getSettingsPanel() noexcept { return settingsPanel; }
    widgets::MatrixSlideOut& getMatrixPage() noexcept { return matrixSlideOut; }
    juce::Component& getCanvas() noexcept { return *canvas; }
    views::BrowseView& getBrowser() noexcept { return *browser; }
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }
    presets::PresetActions& getPresetActions() noexcept { return presetActions; }
    PresetFileDialogs& getPresetDialogs() noexcept { return presetDialogs; }

private:
    /** The 96 x 96 noise tile laid over the whole window. */
    static juce::Image createGrainTexture();

    void applyContentScale();
    void storeDisplayScale();
    void wireCallbacks();
    void snapToScaleSoon();
    void sizeToDisplayScale();
    void setSizeHeldFromOutside (bool held);

    ZelvaneAudioProcessor& audioProcessor;
    LookAndFeel lookAndFeel;
    presets::Catalogue catalogue;

    // One settings object for the whole process: the standalone frame and every editor and
    // browser write through it, so no writer drops another's keys.
    juce::SharedResourcePointer<SettingsStore> settings;

    presets::UserPresetFiles userPresetFiles;
    presets::PresetActions presetActions;

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::Component content;
    Header header;
    widgets::StatusFooter footer;
    widgets::SettingsPanel settingsPanel;
    widgets::MatrixSlideOut matrixSlideOut;
    std::unique_ptr<views::SingleCanvasView> canvas;
    std::unique_ptr<views::BrowseView> browser;

    // After the pages: whatever it has open closes before they go.
    PresetFileDialogs presetDialogs;

    int currentPage = mainPage;
    float displayScale = 1.0f;
    bool showTooltips = true;

    // The scale shown is the one the screen allowed, not the stored one (showScaleForScreen).
    bool scaleChosenForScreen = false;

    // What the preset strip shows was read from these; a change of any of them (a host restoring
    // a state, a parameter edit) refreshes it.
    bool lastDirty = false;
    juce::String lastPresetName, lastPresetSource;

    // An off-grid size is snapped back once; a host that insists on it is then left alone.
    juce::Rectangle<int> lastSnappedFrom;

    juce::Image grain;
    SnapScaleConstrainer constrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace zelvane::ui
