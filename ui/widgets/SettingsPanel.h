#pragma once

#include "ui/widgets/TabButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace zelvane::ui::widgets
{
/** The settings page: an opaque overlay with the display scale (75, 100, 125, 150 %), tooltips on
    or off, a button that reveals the user preset folder, and the program's and the framework's
    versions.

    It stores no settings: each choice goes to a callback (skipped while empty), and the owner,
    which keeps the settings, tells the page which buttons show as selected. A click on a scale
    button only reports its scale; the buttons follow setDisplayScale.

    Message thread only. */
class SettingsPanel : public juce::Component
{
public:
    /** The display scales offered, in button order. */
    static constexpr std::array<float, 4> scaleTable { 0.75f, 1.0f, 1.25f, 1.5f };

    /** Radio groups of the scale buttons and of ON/OFF. */
    static constexpr int scaleRadioGroup = 7331;
    static constexpr int tooltipsRadioGroup = 7332;

    SettingsPanel();
    ~SettingsPanel() override;

    /** A scale button was clicked: 0.75, 1, 1.25 or 1.5. */
    std::function<void (float)> onScaleChosen;
    /** ON (true) or OFF (false) was clicked, also when it was already on. */
    std::function<void (bool)> onTooltipsChosen;
    std::function<void()> onRevealUserFolder;
    std::function<void()> onClose;

    /** Shows as selected the scale button approximately equal to the scale; a scale off the table
        selects none. Sends nothing. */
    void setDisplayScale (float scale);

    /** Shows ON or OFF as selected. Sends nothing. */
    void setTooltipsShown (bool on);

    /** "Zelvane 0.2.34": the program's name and version. */
    static juce::String versionText();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label titleLabel;
    juce::TextButton closeButton;
    juce::Label displayHeading;
    std::array<TabButton, 4> scaleButtons { TabButton { "75" }, TabButton { "100" }, TabButton { "125" }, TabButton { "150" } };
    TabButton tooltipsOnButton { "ON" };
    TabButton tooltipsOffButton { "OFF" };
    juce::Label presetsHeading;
    juce::TextButton revealButton;
    juce::Label aboutHeading;
    juce::Label versionLabel;
    juce::Label frameworkLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
} // namespace zelvane::ui::widgets
