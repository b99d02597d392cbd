/*
 * Lays out and paints the bar across the top of the editor and turns its clicks and typed text
 * into parameter writes or callbacks. The constructor looks the parameters up, wires the controls,
 * then sets up the relays and fills in the first texts. A click on an octave chip only writes the
 * parameter; the label follows when the relay calls the refresh, so automation and clicks share
 * one path. The tempo display differs: a typed tempo is also stored for showing straight away, and
 * refreshSyncDisplay later decides again which tempo is shown.
 */
#include "ui/Header.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/TextSetup.h"
#include "ui/TextStyle.h"
#include "ui/widgets/ValueText.h"

#include <cmath>
#include <sstream>

namespace zelvane::ui
{
namespace
{
// The twelve-column grid of the header and footer: 108 px pitch, 12 px gutters. Column c starts
// at 108 c; a part n columns wide is 108 n - 12.
constexpr int columnPitch = 108;
constexpr int gutter = 12;
constexpr int gridX (int column) { return column * columnPitch; }
// The gutter after the last column is left out, so column 11 starts at 1188 and, 96 wide, ends at
// 1284, the right edge of the bar.
constexpr int gridWidth (int span) { return span * columnPitch - gutter; }

// Rows of the 96 px bar.
constexpr int captionTop = 0, captionHeight = 22;
// The rows follow on from each other: 22 + 44 gives labelTop, 66, and the labels end at 88, 8 px
// above the bottom of the bar. A change to one height has to be carried into the tops below it.
constexpr int controlTop = 22, controlHeight = 44;
constexpr int labelTop = 66, labelHeight = 22;

constexpr int stepChipSize = 44;
// Two chips and this gap fill one column exactly: 44 + 8 + 44 = 96, which is gridWidth (1). The
// octave label is centred under the pair only while that sum holds.
constexpr int stepChipGap = 8;

const juce::Rectangle<int> presetStripBounds  { gridX (1), 0, gridWidth (3), 96 };
const juce::Rectangle<int> octaveDownBounds   { gridX (5), controlTop, stepChipSize, controlHeight };
const juce::Rectangle<int> octaveUpBounds     { gridX (5) + stepChipSize + stepChipGap, controlTop, stepChipSize, controlHeight };
const juce::Rectangle<int> octaveLabelBounds  { gridX (5), labelTop, gridWidth (1), labelHeight };
const juce::Rectangle<int> glideBounds        { gridX (6), controlTop, gridWidth (1), controlHeight };
const juce::Rectangle<int> legatoBounds       { gridX (7), controlTop, gridWidth (1), controlHeight };
const juce::Rectangle<int> bpmBounds          { gridX (9), controlTop, gridWidth (1), controlHeight };
const juce::Rectangle<int> gearBounds         { gridX (10), controlTop, gridWidth (1), controlHeight };
const juce::Rectangle<int> masterBounds       { gridX (11), controlTop, gridWidth (1), controlHeight };

const juce::Rectangle<int> logoWordBounds     { 22, 22, 74, 44 };

// The choice shown as "OCT 0", and the one the label falls back to when the tree has no octave
// parameter.
constexpr int centreOctaveIndex = 2;
// These limits hold for the tempo shown as well as for the tempo typed in.
constexpr double minimumTempoBpm = 40.0;
constexpr double maximumTempoBpm = 240.0;
constexpr double defaultTempoBpm = 120.0;
// This changes only the master chip's text; the gain itself is not touched.
constexpr double silentMasterDecibels = -59.5;

// The bytes are UTF-8, so they go through fromUTF8; a juce::String built straight from a char
// pointer expects plain ASCII.
const juce::String minusSign = juce::String::fromUTF8 ("\xe2\x88\x92");   // U+2212

// The tempo display's box: surface fill, caption band on top, value band below.
constexpr float boxCornerRadius = 2.0f;
constexpr int boxInsetX = 8, boxInsetY = 4;
constexpr int boxCaptionBand = 22;

juce::Rectangle<float> hairlineRect (int width, int height)
{
    // A stroke is centred on its path, so the half pixel offset puts a 1 px line exactly on the
    // outermost pixels: 96 by 44 gives 95 by 43 from 0.5, covering 0 to 96 and 0 to 44. The lower
    // bound of 0 keeps an unsized component from giving a negative size.
    return { 0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0) };
}

juce::Rectangle<int> boxInner (int width, int height)
{
    // A 96 by 44 display leaves 80 by 36 for its texts and for the inline entry.
    return { boxInsetX, boxInsetY, juce::jmax (width - 2 * boxInsetX, 0), juce::jmax (height - 2 * boxInsetY, 0) };
}

void paintBox (juce::Graphics& g, int width, int height, bool focused)
{
    g.setColour (palette::surface);
    g.fillRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), boxCornerRadius);
    g.setColour (focused ? palette::accentBright : palette::line);
    g.drawRoundedRectangle (hairlineRect (width, height), boxCornerRadius, focused ? 2.0f : 1.0f);
}

void paintBoxTexts (juce::Graphics& g, juce::Rectangle<int> inner, const juce::String& caption, juce::Colour captionColour,
                    const juce::String& value, juce::Colour valueColour)
{
    auto valueBand = inner;
    // removeFromTop cuts the strip off valueBand itself, so the order matters: of 36 px the
    // caption takes 22 and the value keeps 14. In a box lower than the caption band the value gets
    // no height.
    const auto captionBand = valueBand.removeFromTop (juce::jmin (boxCaptionBand, inner.getHeight()));

    g.setFont (fontForStyle (TextStyle::caption));
    g.setColour (captionColour);
    g.drawText (applyStyleCase (caption, TextStyle::caption), captionBand, juce::Justification::centredLeft, true);

    g.setFont (fontForStyle (TextStyle::value));
    g.setColour (valueColour);
    g.drawText (applyStyleCase (value, TextStyle::value), valueBand, juce::Justification::centredLeft, true);
}

juce::Colour buttonTextColour (const juce::Button& button, bool highlighted)
{
    // Tested first, so a disabled button stays dim even under the mouse.
    if (! button.isEnabled())
        return palette::textDisabled;

    return highlighted ? palette::textBright : palette::text;
}

void call (const std::function<void()>& callback)
{
    // Calling an empty std::function throws, and a header whose owner has not set its callbacks is
    // a normal state.
    if (callback)
        callback();
}

juce::AudioParameterChoice* choiceParameter (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    // getParameter gives nullptr for an unknown ID and dynamic_cast passes that on, so one null
    // test by the caller covers a missing parameter and one of another type.
    return dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id));
}
} // namespace

//==============================================================================
Header::StepChip::StepChip (const juce::String& chipText)
    : juce::Button (chipText)
{
    setButtonText (chipText);
    setSize (stepChipSize, stepChipSize);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Only the exact text "+1" is titled as up; the other chip's text holds U+2212, not a hyphen,
    // so it is not compared here. The title is what screen readers announce.
    setTitle (chipText == "+1" ? "Octave up" : "Octave down");
}

void Header::StepChip::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    paintControlFill (g, getLocalBounds().toFloat(), highlighted, down, false, hasKeyboardFocus (false), isEnabled());
    g.setFont (fontForStyle (TextStyle::label));
    g.setColour (buttonTextColour (*this, highlighted));
    g.drawText (applyStyleCase (getButtonText(), TextStyle::label), getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
Header::SettingsButton::SettingsButton()
    : juce::Button ("settings")
{
    // Only a starting size: Header::resized makes the button 96 by 44, and the gear is drawn
    // around the middle of whatever size it has.
    setSize (44, 44);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Settings");
    setTooltip ("Settings");
}

void Header::SettingsButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    paintControlFill (g, getLocalBounds().toFloat(), highlighted, down, false, hasKeyboardFocus (false), isEnabled());
    g.setColour (buttonTextColour (*this, highlighted));

    // A ring with a hub and eight spokes.
    const auto cx = (float) getWidth() / 2.0f;
    const auto cy = (float) getHeight() / 2.0f;
    constexpr float ringRadius = 5.0f, hubRadius = 1.5f, spokeInner = 8.0f, spokeOuter = 10.4f;

    g.drawEllipse (cx - ringRadius, cy - ringRadius, 2.0f * ringRadius, 2.0f * ringRadius, 1.4f);
    g.fillEllipse (cx - hubRadius, cy - hubRadius, 2.0f * hubRadius, 2.0f * hubRadius);

    for (int k = 0; k < 8; ++k)
    {
        // Steps of 45 degrees; y grows downwards, so k = 0 points right and k = 2 points down.
        const auto angle = (float) k * juce::MathConstants<float>::twoPi / 8.0f;
        const auto c = std::cos (angle), s = std::sin (angle);
        g.drawLine (cx + spokeInner * c, cy + spokeInner * s, cx + spokeOuter * c, cy + spokeOuter * s, 1.3f);
    }
}

//==============================================================================
Header::TransportBpmDisplay::TransportBpmDisplay (juce::AudioProcessorValueTreeState& parameterTree)
    : tree (parameterTree)
{
}

void Header::TransportBpmDisplay::setBpm (double newBpm)
{
    // Has to come before the clamp: jlimit compares, and every comparison with NaN is false, so
    // NaN would pass through it into bpm.
    if (! std::isfinite (newBpm))
        return;

    newBpm = juce::jlimit (minimumTempoBpm, maximumTempoBpm, newBpm);

    // Compared after the clamp, so the regular refresh repaints nothing while the tempo stands
    // still, nor when it moves from 250 to 300, both of which are kept as 240.
    if (juce::exactlyEqual (newBpm, bpm))
        return;

    bpm = newBpm;
    repaint();
}

void Header::TransportBpmDisplay::setSyncActive (bool active)
{
    if (active == syncActive)
        return;

    syncActive = active;
    repaint();
}

void Header::TransportBpmDisplay::setEditable (bool canEdit)
{
    if (canEdit == editable)
        return;

    editable = canEdit;
    repaint();
}

juce::String Header::TransportBpmDisplay::formatBpm (double value)
{
    if (value < 100.0)
        return juce::String (value, 1);

    // A stream's default form: six significant digits, no trailing zeros.
    std::ostringstream stream;
    // A new stream takes the program's global locale, which may write a decimal comma or group
    // digits; the classic one gives "128.5" everywhere.
    stream.imbue (std::locale::classic());
    stream << value;
    return juce::String (stream.str());
}

void Header::TransportBpmDisplay::paint (juce::Graphics& g)
{
    paintBox (g, getWidth(), getHeight(), hasKeyboardFocus (false));

    // The entry is transparent and covers the whole inner box, so caption and value would show
    // through behind the typed digits.
    if (editor.isOpen())
        return;

    paintBoxTexts (g, boxInner (getWidth(), getHeight()),
                   "BPM", syncActive ? palette::textDim : palette::textDisabled,
                   formatBpm (bpm), syncActive ? palette::text : palette::textDisabled);
}

juce::Rectangle<int> Header::TransportBpmDisplay::editorBounds() const
{
    return boxInner (getWidth(), getHeight());
}

void Header::TransportBpmDisplay::resized()
{
    editor.setBounds (editorBounds());
}

void Header::TransportBpmDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    if (editable)
        beginEdit();
}

void Header::TransportBpmDisplay::beginEdit()
{
    // A second double-click must not replace the text that is being typed.
    if (editor.isOpen())
        return;

    // The entry opens with one decimal whatever formatBpm shows: 120 opens as "120.0", 133.333 as
    // "133.3".
    editor.open (juce::String (bpm, 1), editorBounds(),
                 [this] (const juce::String& typedText) { applyTypedTempo (typedText); });

    // The entry sits on the display's own box: nothing of its own behind or around the digits.
    auto& e = *editor.get();
    styleTextEditor (e, fontForStyle (TextStyle::value), juce::Colour (0x00000000u), juce::Colour (0x00000000u),
                     juce::Colour (0x00000000u), palette::textBright, palette::accent.withAlpha ((juce::uint8) 0x59));
    // The 0 means no limit on the length. Without a minus sign or an exponent letter, the text
    // cannot read as a negative number.
    e.setInputRestrictions (0, "0123456789.");
    repaint();
}

void Header::TransportBpmDisplay::commitEdit (bool apply)
{
    editor.close (apply);
    // paint leaves the texts out while the entry is open, so they have to be drawn again once it
    // has closed.
    repaint();
}

void Header::TransportBpmDisplay::applyTypedTempo (const juce::String& typedText)
{
    const auto text = typedText.trim();

    if (text.isEmpty())
        return;

    // Only digits and points can be typed; what does not read as a number reads as 0.
    const auto tempo = juce::jlimit (minimumTempoBpm, maximumTempoBpm, text.getDoubleValue());

    if (auto* parameter = tree.getParameter ("lfoSyncBpm"))
    {
        // The host works with values from 0 to 1, so the BPM are converted first, and the
        // comparison below is made on that scale too. Typing the tempo the parameter already has
        // therefore sends no gesture.
        const auto normalised = parameter->convertTo0to1 ((float) tempo);

        if (! juce::approximatelyEqual (normalised, parameter->getValue()))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (normalised);
            parameter->endChangeGesture();
        }
    }

    // Set even when nothing was written, so a typed "300" shows as 240 at once. While the host
    // reports a tempo, the next refreshSyncDisplay puts the host's back.
    bpm = tempo;
}

//==============================================================================
Header::Header (ZelvaneAudioProcessor& owner)
    : processor (owner),
      tree (owner.apvts),
      octaveParameter (choiceParameter (tree, "octave")),
      syncParameter (choiceParameter (tree, "lfo1Sync")),
      syncTempoValue (tree.getRawParameterValue ("lfoSyncBpm")),
      octaveDownChip (minusSign + "1")
{
    addAndMakeVisible (presetStrip);
    // The lambdas read the header's own members at each click rather than copying them here, so
    // targets assigned after construction are still reached.
    presetStrip.onPrevious = [this] { call (onPrevious); };
    presetStrip.onNext = [this] { call (onNext); };
    presetStrip.onBrowse = [this] { call (onBrowse); };

    octaveLabel.setJustificationType (juce::Justification::centred);
    octaveLabel.setColour (juce::Label::textColourId, palette::text);
    octaveLabel.setFont (fontForStyle (TextStyle::label));
    octaveLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (octaveLabel);

    octaveDownChip.onClick = [this] { stepOctave (-1); };
    octaveUpChip.onClick = [this] { stepOctave (+1); };
    addAndMakeVisible (octaveDownChip);
    addAndMakeVisible (octaveUpChip);

    glideChip.attach (tree, "glideTime", {});
    glideChip.setFormatter ([] (double seconds) { return widgets::formatTime (seconds); });
    addAndMakeVisible (glideChip);

    legatoTab.setTooltip ("Legato envelope retriggering");
    addAndMakeVisible (legatoTab);

    // Without a "legato" parameter the tab is still shown but bound to nothing.
    if (auto* legato = tree.getParameter ("legato"))
        legatoAttachment = std::make_unique<juce::ButtonParameterAttachment> (*legato, legatoTab, tree.undoManager);

    addAndMakeVisible (bpmDisplay);
    bpmDisplay.setEditable (true);

    masterChip.attach (tree, "outputGain", {});
    masterChip.setFormatter ([] (double decibels) { return masterLevelText (decibels); });
    addAndMakeVisible (masterChip);

    gearButton.onClick = [this] { call (onSettings); };
    addAndMakeVisible (gearButton);

    octaveListener = std::make_unique<widgets::ParameterChangeRelay> ([this] { refreshOctaveLabel(); });
    if (octaveParameter != nullptr)
        octaveListener->listenTo (*octaveParameter);

    // One relay serves both the sync switch and the typed tempo, since refreshSyncDisplay reads
    // the two together.
    syncListener = std::make_unique<widgets::ParameterChangeRelay> ([this] { refreshSyncDisplay(); });
    if (syncParameter != nullptr)
        syncListener->listenTo (*syncParameter);
    if (auto* syncTempo = tree.getParameter ("lfoSyncBpm"))
        syncListener->listenTo (*syncTempo);

    // The relays pass on changes, so the first texts have to be set here; until then the octave
    // label is empty.
    refreshOctaveLabel();
    refreshSyncDisplay();
}

// The relays are declared last, so they go first and no refresh reaches a half-destroyed header.
Header::~Header() = default;

//==============================================================================
void Header::setPresetNumber (int number, int total)
{
    presetStrip.setPresetNumber (number, total);
}

void Header::setPresetName (const juce::String& name)
{
    presetStrip.setPresetName (name);
}

juce::String Header::octaveLabelText (int choiceIndex)
{
    if (choiceIndex == centreOctaveIndex)
        return "OCT 0";

    // Subtracting this way round keeps the number positive, so the sign is the U+2212 put in front
    // and not the hyphen juce::String would write: index 0 gives 2 - 0, "OCT −2".
    if (choiceIndex < centreOctaveIndex)
        return "OCT " + minusSign + juce::String (centreOctaveIndex - choiceIndex);

    return "OCT +" + juce::String (choiceIndex - centreOctaveIndex);
}

juce::String Header::masterLevelText (double decibels)
{
    if (decibels <= silentMasterDecibels)
        return juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");   // "−∞ dB"

    return juce::String (decibels, 1) + " dB";
}

void Header::refreshOctaveLabel()
{
    octaveLabel.setText (octaveLabelText (octaveParameter != nullptr ? octaveParameter->getIndex() : centreOctaveIndex),
                         juce::dontSendNotification);
}

void Header::stepOctave (int delta)
{
    if (octaveParameter == nullptr)
        return;

    auto& octave = *octaveParameter;
    const auto current = octave.getIndex();
    // With five choices, +1 from index 4 is limited to 4 again and the method returns below, so
    // the host sees no empty gesture.
    const auto target = juce::jlimit (0, octave.choices.size() - 1, current + delta);

    if (target == current)
        return;

    octave.beginChangeGesture();
    // The index is scaled to 0 to 1 for the host: of five choices, index 3 is sent as 0.75. The
    // label is left to the relay.
    octave.setValueNotifyingHost (octave.convertTo0to1 ((float) target));
    octave.endChangeGesture();
}

void Header::refreshSyncDisplay()
{
    // Choice 0 counts as sync off, any other as on.
    bpmDisplay.setSyncActive (syncParameter != nullptr && syncParameter->getIndex() != 0);

    // The host's tempo as the processor published it for its latest block: the play head itself
    // belongs to the audio thread.
    auto tempo = defaultTempoBpm;

    // A host tempo of 0 or less counts as none. The fallback is the tree's raw value, which is
    // already in BPM and needs no conversion from 0 to 1.
    if (const auto hostTempo = processor.getHostTempo(); hostTempo > 0.0f)
        tempo = hostTempo;
    else if (syncTempoValue != nullptr)
        if (const auto value = syncTempoValue->load(); std::isfinite (value))
            tempo = value;

    // Limits only what is shown: a host running at 300 reads as 240 here, and no parameter is
    // written.
    bpmDisplay.setBpm (juce::jlimit (minimumTempoBpm, maximumTempoBpm, tempo));
}

//==============================================================================
void Header::resized()
{
    // The rectangles are fixed in the bar's logical pixels and ignore the header's actual size, so
    // a different size moves no control.
    presetStrip.setBounds (presetStripBounds);
    octaveDownChip.setBounds (octaveDownBounds);
    octaveUpChip.setBounds (octaveUpBounds);
    octaveLabel.setBounds (octaveLabelBounds);
    glideChip.setBounds (glideBounds);
    legatoTab.setBounds (legatoBounds);
    bpmDisplay.setBounds (bpmBounds);
    gearButton.setBounds (gearBounds);
    masterChip.setBounds (masterBounds);
}

void Header::paint (juce::Graphics& g)
{
    g.setColour (palette::line);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    // The logo: a diamond mark and the word.
    juce::Path diamond;
    // The diamond is centred on y = 44, the middle of the control row (22 + 44 / 2) and of the
    // logo word's box.
    diamond.startNewSubPath (12.0f, 40.0f);
    diamond.lineTo (16.0f, 44.0f);
    diamond.lineTo (12.0f, 48.0f);
    diamond.lineTo (8.0f, 44.0f);
    diamond.closeSubPath();
    g.setColour (palette::textBright);
    g.fillPath (diamond);

    g.setFont (fontForStyle (TextStyle::logo));
    g.drawText (applyStyleCase ("ZELVANE", TextStyle::logo), logoWordBounds, juce::Justification::centredLeft, true);

    // The captions are painted by the header itself in the top 22 px, above where these controls
    // begin. The column numbers repeat those in the bounds constants, so a control that moves
    // needs its caption moved here too.
    g.setFont (fontForStyle (TextStyle::caption));
    g.setColour (palette::textDim);

    for (const auto& [caption, column] : { std::pair<const char*, int> { "VOICE", 5 }, { "GLIDE", 6 }, { "MASTER", 11 } })
        g.drawText (applyStyleCase (caption, TextStyle::caption), juce::Rectangle<int> (gridX (column), captionTop, gridWidth (1), captionHeight),
                    juce::Justification::centredLeft, true);
}
} // namespace zelvane::ui
