/*
 * Gives labels and text editors their look in one call each, with every font and colour handed in
 * by the caller. Both label functions run through one shared helper and differ only in
 * justification.
 */
#include "ui/TextSetup.h"

namespace zelvane::ui
{
namespace
{
// A null text gives an empty label. The bytes are read as UTF-8, so non-ASCII literals come out
// right.
void setupStaticLabel (juce::Label& label, const char* text, const juce::Font& font, juce::Colour colour,
                       juce::Justification justification)
{
    label.setText (juce::String::fromUTF8 (text != nullptr ? text : ""), juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

void setupCaptionLabel (juce::Label& label, const char* text, const juce::Font& font, juce::Colour colour)
{
    setupStaticLabel (label, text, font, colour, juce::Justification::centredLeft);
}

void setupTextLabel (juce::Label& label, const char* text, const juce::Font& font, juce::Colour colour)
{
    setupStaticLabel (label, text, font, colour, juce::Justification::topLeft);
}

void styleTextEditor (juce::TextEditor& editor, const juce::Font& font,
                      juce::Colour background, juce::Colour outline, juce::Colour focus,
                      juce::Colour text, juce::Colour highlight)
{
    editor.setFont (font);
    // setFont only reaches text added later; this converts what the editor already holds.
    editor.applyFontToAllText (font);
    editor.setColour (juce::TextEditor::backgroundColourId, background);
    // Counts for text added from here on, so style an editor before filling it.
    editor.setColour (juce::TextEditor::textColourId, text);
    editor.setColour (juce::TextEditor::outlineColourId, outline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, focus);
    editor.setColour (juce::TextEditor::highlightColourId, highlight);
    // Same colour as unselected text: a selection changes only the background.
    editor.setColour (juce::TextEditor::highlightedTextColourId, text);
    editor.setColour (juce::CaretComponent::caretColourId, focus);
}

} // namespace zelvane::ui
