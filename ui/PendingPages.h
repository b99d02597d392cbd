#pragma once

#include "ui/views/PresetNavStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZelvaneAudioProcessor;

// Stand-ins for the header bar, the settings page and the main canvas, with the interfaces the
// editor uses, until those pages are part of the program. Message thread only.
namespace zelvane::ui::pending
{
/** The header bar reduced to its preset strip and a settings button. */
class Header : public juce::Component
{
public:
    explicit Header (ZelvaneAudioProcessor& processor);

    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onBrowse;
    std::function<void()> onSettings;

    void setPresetNumber (int number, int total) { presetStrip.setPresetNumber (number, total); }
    void setPresetName (const juce::String& name) { presetStrip.setPresetName (name); }
    void refreshSyncDisplay() {}

    void paint (juce::Graphics&) override;
    void resized() override;

    widgets::PresetNavStrip presetStrip;
    juce::TextButton gearButton { "SETTINGS" };
};

/** The settings page reduced to its callbacks and a close button. */
class SettingsPanel : public juce::Component
{
public:
    SettingsPanel();

    std::function<void()> onClose;
    std::function<void (float)> onScaleChosen;
    std::function<void (bool)> onTooltipsChosen;
    std::function<void()> onRevealUserFolder;

    void setDisplayScale (float scale) { shownScale = scale; }
    void setTooltipsShown (bool on) { tooltipsShown = on; }

    void paint (juce::Graphics&) override;
    void resized() override;

    float shownScale = 1.0f;
    bool tooltipsShown = true;
    juce::TextButton closeButton { "CLOSE" };
};

/** The main canvas reduced to its panel frame. */
class SingleCanvasView : public juce::Component
{
public:
    explicit SingleCanvasView (ZelvaneAudioProcessor&) {}
    void paint (juce::Graphics&) override;
};
} // namespace zelvane::ui::pending
