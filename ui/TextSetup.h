#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::ui
{

/** A static caption: text (no notification), font, colour, centred-left, transparent to the mouse. */
void setupCaptionLabel (juce::Label& label, const char* text, const juce::Font& font, juce::Colour colour);

/** As setupCaptionLabel, justified top-left for running text. */
void setupTextLabel (juce::Label& label, const char* text, const juce::Font& font, juce::Colour colour);

/** Styles an inline editor: font, background, outline, focused outline and caret, text and
    highlighted text, highlight. */
void styleTextEditor (juce::TextEditor& editor, const juce::Font& font,
                      juce::Colour background, juce::Colour outline, juce::Colour focus,
                      juce::Colour text, juce::Colour highlight);

} // namespace zelvane::ui
