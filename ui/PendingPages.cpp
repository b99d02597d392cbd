/*
 * Lays out and paints simple versions of three editor pages, and passes their clicks on to whoever
 * owns them. A click runs a handler set in the constructor, which calls the page's public callback
 * if one is set.
 */
#include "ui/PendingPages.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/TextStyle.h"

namespace zelvane::ui::pending
{
namespace
{
void paintCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    g.setColour (palette::textDim);
    g.setFont (fontForStyle (TextStyle::label));
    g.drawText (text, area, juce::Justification::centred);
}
} // namespace

Header::Header (ZelvaneAudioProcessor&)
{
    addAndMakeVisible (presetStrip);
    // Each handler looks up the callback at the moment of the click, so the owner can set or
    // replace it after construction; an empty one is skipped. Capturing this is sound because the
    // strip is a member.
    presetStrip.onPrevious = [this] { if (onPrevious) onPrevious(); };
    presetStrip.onNext = [this] { if (onNext) onNext(); };
    presetStrip.onBrowse = [this] { if (onBrowse) onBrowse(); };

    addAndMakeVisible (gearButton);
    gearButton.onClick = [this] { if (onSettings) onSettings(); };
}

void Header::paint (juce::Graphics& g)
{
    paintPanel (g, getLocalBounds());
}

void Header::resized()
{
    // Columns 1 to 4 of the twelve-column grid (108 px pitch, 12 px gutters).
    presetStrip.setBounds (108, 8, 420, 80);
    // One column wide (108 - 12 = 96), ending at x = 1176 whatever the header's width. Its middle,
    // 26 + 22 = 48, matches the strip's, 8 + 40.
    gearButton.setBounds (108 * 10, 26, 96, 44);
}

SettingsPanel::SettingsPanel()
{
    addAndMakeVisible (closeButton);
    closeButton.onClick = [this] { if (onClose) onClose(); };
    setWantsKeyboardFocus (true);
}

void SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (palette::well);
    g.setColour (palette::line);
    g.drawRect (getLocalBounds());
    paintCaption (g, getLocalBounds().removeFromTop (48), "SETTINGS");
}

void SettingsPanel::resized()
{
    closeButton.setBounds (getWidth() - 108, 8, 96, 32);
}

void SingleCanvasView::paint (juce::Graphics& g)
{
    paintPanel (g, getLocalBounds());
    paintCaption (g, getLocalBounds(), "CANVAS");
}
} // namespace zelvane::ui::pending
