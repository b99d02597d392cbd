/*
 * Lays out and draws a caption over one row of arrows, name and BROWSE, and turns clicks, keys and
 * menu choices into calls on the owner's std::function members. Painting, layout and hit testing
 * work from the same pixel constants and have to agree. Whether renameEditor holds an editor is
 * the rename state: while it does, paint leaves the name out and resized places the editor over
 * that area. Return and focus loss lead to commitRename, Escape to cancelRename, and both close
 * through closeRenameEditor. That clears the pointer first, so a late focus loss cannot commit a
 * second time.
 */
#include "ui/views/PresetNavStrip.h"

#include "ui/KeyboardFocus.h"
#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/TextFit.h"
#include "ui/TextSetup.h"
#include "ui/TextStyle.h"

namespace zelvane::ui::widgets
{
namespace
{
// Geometry in pixels: a caption band over one row of arrows, name and BROWSE.
constexpr int captionHeight = 22;
// The most the row may take: a strip lower than 22 + 44 = 66 pixels gets a shorter row, since
// layout, drawing and hit testing cap it at the height left under the caption.
constexpr int rowHeight = 44;
constexpr int arrowWidth = 44;
constexpr int gap = 8;
constexpr int browseWidth = 96;
constexpr int nameLeft = arrowWidth + gap;                               // 52
constexpr int nameRightMargin = arrowWidth + gap + browseWidth;         // 148: next arrow, gap, BROWSE
constexpr int nameWidthReduction = nameLeft + nameRightMargin;          // 200

// Two characters, the space included. shownName passes it to fitLine and commitRename strips it,
// so both have to use this one constant.
const juce::String editedMark { " *" };

// A long name is first narrowed a little, as the knob captions are, before it is shortened.
constexpr float nameMinimumHorizontalScale = 0.9f;

// At this size the name gets 312 - 200 = 112 pixels of width, and the row 44 - 22 = 22 pixels of
// height.
constexpr int initialWidth = 312;
constexpr int initialHeight = 44;

// Chevron box inside an arrow button.
constexpr float chevronWidth = 18.0f;
constexpr float chevronHeight = 22.0f;

// The ids start at 1 because a JUCE menu reports 0 when it is dismissed without a choice.
enum MenuItem
{
    saveItem = 1,
    saveAsItem = 2,
    loadFromFileItem = 3,
    revealFolderItem = 4
};

// Inset by half a pixel so that a 1 pixel line, centred on the path, covers whole pixels: a width
// of 44 gives edges at 0.5 and 43.5. The clamp keeps an empty component from giving a negative
// size.
juce::Rectangle<float> hairlineRect (int width, int height)
{
    return { 0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0) };
}

// Calling an empty std::function throws std::bad_function_call, so a callback the owner has not
// set is skipped here.
void call (const std::function<void()>& callback)
{
    if (callback)
        callback();
}
} // namespace

juce::String presetStripCaption (int number, int total)
{
    return juce::String::formatted ("PRESET %02d / %02d", number, total);
}

//==============================================================================
PresetNavStrip::ArrowButton::ArrowButton (int arrowKind, const juce::String& buttonName)
    : juce::Button (buttonName), kind (arrowKind)
{
    // Reached with Tab; a click leaves the keys where they were, so the next Return does not
    // click again.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The button draws no text, so this title is what a screen reader can announce.
    setTitle (kind == 0 ? "Previous preset" : "Next preset");
}

void PresetNavStrip::ArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto focused = hasKeyboardFocus (false);

    if (highlighted || down || focused)
    {
        paintControlFill (g, getLocalBounds().toFloat(), highlighted, down, false, focused, isEnabled());
    }
    else
    {
        constexpr float radius = 2.0f;
        // The resting look is faint: 0x1A is 26 of 255, about 10 % opaque, and the 0x59 outline
        // about 35 %.
        g.setColour (palette::surface.withAlpha ((juce::uint8) 0x1A));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), radius);
        g.setColour (palette::line.withAlpha ((juce::uint8) 0x59));
        g.drawRoundedRectangle (hairlineRect (w, h), radius, 1.0f);
    }

    g.setColour (! isEnabled() ? palette::textDisabled
                               : (highlighted ? palette::textBright : palette::text));

    // Halved as integers so the chevron starts on a whole pixel. In a 44 x 44 button it starts at
    // (13, 11); in a row 22 high the top is 0 and the chevron fills the height.
    const auto left = (float) ((w - (int) chevronWidth) / 2);
    const auto top = (float) ((h - (int) chevronHeight) / 2);
    juce::Path chevron;

    if (kind == 1)
    {
        chevron.startNewSubPath (left, top);
        chevron.lineTo (left + chevronWidth, top + chevronHeight / 2.0f);
        chevron.lineTo (left, top + chevronHeight);
    }
    else
    {
        chevron.startNewSubPath (left + chevronWidth, top);
        chevron.lineTo (left, top + chevronHeight / 2.0f);
        chevron.lineTo (left + chevronWidth, top + chevronHeight);
    }

    g.strokePath (chevron, juce::PathStrokeType (highlighted ? 1.5f : 1.25f,
                                                 juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
PresetNavStrip::BrowseButton::BrowseButton() : juce::Button ("browse")
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Browse presets");
}

void PresetNavStrip::BrowseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    constexpr float radius = 4.0f;
    const auto bounds = getLocalBounds().toFloat();

    if (down || highlighted)
    {
        // Pressed is tested first, as a pressed button is normally highlighted too: 0x38 is about
        // 22 % opaque, 0x29 about 16 %. At rest nothing is filled.
        g.setColour (palette::accent.withAlpha ((juce::uint8) (down ? 0x38 : 0x29)));
        g.fillRoundedRectangle (bounds, radius);
    }

    const auto focused = hasKeyboardFocus (false);
    g.setColour (focused ? palette::accentBright : palette::accent);
    g.drawRoundedRectangle (hairlineRect (getWidth(), getHeight()), radius, focused ? 2.0f : 1.5f);

    g.setFont (fontForStyle (TextStyle::label));
    g.setColour (highlighted || down ? palette::textBright : palette::accentLight);
    g.drawText (applyStyleCase ("BROWSE", TextStyle::label), getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
PresetNavStrip::PresetNavStrip()
{
    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (browseButton);

    // The lambdas read the members at click time, so the owner can set or replace the callbacks
    // after construction.
    prevButton.onClick = [this] { call (onPrevious); };
    nextButton.onClick = [this] { call (onNext); };
    browseButton.onClick = [this] { call (onBrowse); };

    setTooltip (juce::String::fromUTF8 ("Click name to rename \xc2\xb7 right-click for Save / Load / Reveal folder"));
    // Changing the size calls resized, so the buttons have their bounds before the owner lays out
    // the strip.
    setSize (initialWidth, initialHeight);
}

PresetNavStrip::~PresetNavStrip()
{
    // Goes with the strip, the keyboard left to the strip's own end; the pointer is cleared
    // before the editor is deleted.
    renameEditor = nullptr;
}

void PresetNavStrip::setPresetNumber (int number, int total)
{
    presetNumber = number;
    presetTotal = total;
    repaint();
}

// An open rename keeps the text it was opened with; committing it afterwards replaces the name set
// here.
void PresetNavStrip::setPresetName (const juce::String& name)
{
    presetName = name;
    repaint();
}

juce::Rectangle<int> PresetNavStrip::nameArea() const
{
    return { nameLeft, captionHeight, getWidth() - nameWidthReduction, juce::jmin (rowHeight, getHeight() - captionHeight) };
}

void PresetNavStrip::paint (juce::Graphics& g)
{
    const auto captionBand = juce::jmin (captionHeight, getHeight());
    g.setFont (fontForStyle (TextStyle::caption));
    g.setColour (palette::textDim);
    g.drawText (applyStyleCase (presetStripCaption (presetNumber, presetTotal), TextStyle::caption),
                juce::Rectangle<int> (nameLeft, 0, getWidth() - nameWidthReduction, captionBand),
                juce::Justification::centredLeft, true);

    if (renameEditor == nullptr && presetName.isNotEmpty())
    {
        const auto shown = shownName();
        g.setFont (shown.font);
        g.setColour (palette::textBright);
        // No ellipsis from drawText: shownName has already fitted the line, and a cut at the end
        // would take the edited mark first.
        g.drawText (shown.text, nameArea(), juce::Justification::centredLeft, false);
    }
}

FittedLine PresetNavStrip::shownName() const
{
    // The edited mark is what tells the user the sound is no longer the preset: the name gives
    // way to it.
    return fitLine (presetName, fontForStyle (TextStyle::section), (float) nameArea().getWidth(),
                    nameMinimumHorizontalScale, editedMark);
}

void PresetNavStrip::resized()
{
    const auto w = getWidth();
    const auto row = juce::jmin (rowHeight, getHeight() - captionHeight);

    prevButton.setBounds (0, captionHeight, arrowWidth, row);
    // With a width of 312, this arrow covers x 164 to 208, the gap 208 to 216 and BROWSE 216 to
    // 312.
    nextButton.setBounds (w - nameRightMargin, captionHeight, arrowWidth, row);
    browseButton.setBounds (w - browseWidth, captionHeight, browseWidth, row);

    if (renameEditor != nullptr)
        renameEditor->setBounds (nameArea());
}

void PresetNavStrip::mouseDown (const juce::MouseEvent& event)
{
    const auto x = event.x;
    const auto y = event.y;
    const auto rowBottom = captionHeight + juce::jmin (rowHeight, getHeight() - captionHeight);

    // The same bounds as nameArea, right and bottom excluded: at 312 x 44, x 52 to 163 and y 22 to
    // 43. Presses on the caption or in the gaps do nothing; those on the buttons go to the buttons
    // themselves.
    if (x < nameLeft || x >= getWidth() - nameRightMargin || y < captionHeight || y >= rowBottom)
        return;

    if (event.mods.isRightButtonDown())
        showPresetMenu();
    else
        openRenameEditor();
}

//==============================================================================
void PresetNavStrip::openRenameEditor()
{
    // Text in an editor that is still open is dropped here, not committed.
    closeRenameEditor();

    renameEditor = std::make_unique<juce::TextEditor> (juce::String());
    auto& editor = *renameEditor;
    editor.setText (presetName, false);
    styleTextEditor (editor, fontForStyle (TextStyle::body), palette::panel, palette::accent, palette::accent,
                     palette::textBright, palette::accent.withAlpha ((juce::uint8) 0x4C));
    editor.setIndents (2, 0);
    editor.setJustification (juce::Justification::centredLeft);

    // The strip outlives every call: the editor is destroyed before the strip, and the editor's
    // own notifications are dropped once it is gone.
    editor.onReturnKey = [this] { commitRename(); };
    editor.onFocusLost = [this] { commitRename(); };
    // Escape must close through closeRenameEditor: with the pointer still set, the focus loss that
    // follows would commit the text being cancelled.
    editor.onEscapeKey = [this] { cancelRename(); };

    addAndMakeVisible (editor);
    // The strip's size has not changed, so nothing else would give the new editor its bounds.
    resized();
    editor.selectAll();
    // Comes after the editor is added and placed, as a component has to be showing to take the
    // keyboard.
    editor.grabKeyboardFocus();
    repaint();
}

void PresetNavStrip::commitRename()
{
    if (renameEditor == nullptr)
        return;

    // Copied before closing, which deletes the editor. Trimming first lets the mark be found
    // before trailing spaces: "Warm Pad *  " becomes "Warm Pad *", then "Warm Pad".
    auto text = renameEditor->getText().trim();
    closeRenameEditor();

    // The shown name carries the edited mark while the sound is edited; the mark is the editor's
    // decoration, never part of the name.
    if (text.endsWith (editedMark))
        text = text.dropLastCharacters (editedMark.length()).trimEnd();

    // An empty text keeps the old name. An unchanged one still goes to onRename, even when the
    // editor merely lost the focus.
    if (text.isNotEmpty())
    {
        // Set before the callback, so a name the owner sets from within onRename is the one that
        // stays.
        presetName = text;

        if (onRename)
            onRename (text);
    }

    // The strip is still used after onRename returns, so the owner must not delete it from that
    // callback.
    resized();
    repaint();
}

void PresetNavStrip::cancelRename()
{
    if (renameEditor == nullptr)
        return;

    closeRenameEditor();
    resized();
    repaint();
}

void PresetNavStrip::closeRenameEditor()
{
    // The pointer is cleared before the editor goes, so a focus-loss call raised while it hands
    // the keyboard back or is destroyed finds no editor and does nothing.
    auto closing = std::move (renameEditor);

    if (closing != nullptr)
        returnKeyboardFocusFrom (*closing);

    // Destroying the editor also takes it out of the strip's children.
    closing.reset();
}

void PresetNavStrip::showPresetMenu()
{
    juce::PopupMenu menu;
    menu.addItem (saveItem, "Save preset");
    menu.addItem (saveAsItem, juce::String::fromUTF8 ("Save preset as\xe2\x80\xa6"));
    menu.addSeparator();
    menu.addItem (loadFromFileItem, juce::String::fromUTF8 ("Load preset from file\xe2\x80\xa6"));
    menu.addSeparator();
    menu.addItem (revealFolderItem, "Reveal user preset folder");

    // Returns at once and the choice arrives later, when the strip may be gone; the SafePointer is
    // null by then and the result is dropped.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safeThis = juce::Component::SafePointer<PresetNavStrip> (this)] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->handleMenuResult (result);
                        });
}

void PresetNavStrip::handleMenuResult (int itemId)
{
    // An item added to the menu needs its own case here, or choosing it is treated like a
    // dismissal.
    switch (itemId)
    {
        case saveItem:         call (onSave); break;
        case saveAsItem:       call (onSaveAs); break;
        case loadFromFileItem: call (onLoadFromFile); break;
        case revealFolderItem: call (onRevealFolder); break;
        default:               break;   // dismissed
    }
}
} // namespace zelvane::ui::widgets
