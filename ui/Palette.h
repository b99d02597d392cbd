#pragma once

#include <juce_graphics/juce_graphics.h>

/** The shared colours of the user interface, as ARGB (alpha first). */
namespace zelvane::ui::palette
{

inline const juce::Colour background   { 0xFF090A0Bu };  // editor, canvas and browser background
inline const juce::Colour well         { 0xFF070809u };  // settings overlay and display wells
inline const juce::Colour panel        { 0xFF111519u };  // section panel fill
inline const juce::Colour surface      { 0xFF1A2025u };  // control surface
inline const juce::Colour line         { 0xFF4D5A63u };  // outlines and separators
inline const juce::Colour text         { 0xFFC5CDD3u };
inline const juce::Colour textBright   { 0xFFF2F4E8u };  // hover, toggled, logo
inline const juce::Colour textDim      { 0xFF97A4ADu };  // captions and secondary text
inline const juce::Colour textDisabled { 0xFF5E6870u };
inline const juce::Colour accent       { 0xFFC8F500u };
inline const juce::Colour accentBright { 0xFFD7FF37u };  // keyboard-focus outline
inline const juce::Colour accentLight  { 0xFFEDFF77u };
inline const juce::Colour accentInk    { 0xFF203000u };  // top band of toggled controls
inline const juce::Colour blue         { 0xFF55B9FFu };
inline const juce::Colour pink         { 0xFFFF3C77u };
inline const juce::Colour orange       { 0xFFFF7A1Au };  // drive
inline const juce::Colour amber        { 0xFFFFB23Eu };  // warning

// Overlays, translucent by design.
inline const juce::Colour hoverTint    { 0x12FFFFFFu };
inline const juce::Colour pressedTint  { 0x3D000000u };
inline const juce::Colour accentTint   { 0x1FC7F500u };  // toggled-on overlay
inline const juce::Colour disabledVeil { 0x66000000u };

// Modulation sources (read by the modulation-source colouring only).
inline const juce::Colour sourceVelocity   { 0xFFF2F4E8u };
inline const juce::Colour sourceKey        { 0xFFA8B2BEu };
inline const juce::Colour sourceModWheel   { 0xFF39D4FFu };
inline const juce::Colour sourceAftertouch { 0xFFFF6AC1u };
inline const juce::Colour sourceLfo        { 0xFFC8F500u };  // same value as accent, kept apart on purpose
inline const juce::Colour sourceDcw1       { 0xFF7AB8FFu };
inline const juce::Colour sourceDcw2       { 0xFFB98CFFu };

} // namespace zelvane::ui::palette
