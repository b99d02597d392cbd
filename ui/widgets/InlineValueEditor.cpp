#include "ui/widgets/InlineValueEditor.h"

#include "ui/KeyboardFocus.h"
#include "ui/Palette.h"
#include "ui/TextSetup.h"
#include "ui/TextStyle.h"
#include "ui/widgets/ValueText.h"

#include <cmath>

namespace zelvane::ui::widgets
{
namespace
{
// The framework's look draws a focused text editor's outline this wide, over its edge.
constexpr int focusedOutlinePx = 2;

// More significant digits than a float parameter's value carries reliably would show its noise.
constexpr int maximumSignificantDigits = 6;

juce::Font fieldFont()
{
    return fontForStyle (TextStyle::value);
}

/** True when every digit of the text belongs to its first number, so a reader that stops after
    that number reads all of them: "+8 ct" and "1.23 kHz", but not "1/8". */
bool digitsFormOneNumber (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (! p.isEmpty() && ! p.isDigit())
        ++p;

    if (p.isEmpty())
        return false;

    while (p.isDigit() || *p == '.')
        ++p;

    for (; ! p.isEmpty(); ++p)
        if (p.isDigit())
            return false;

    return true;
}

juce::Rectangle<int> nonNegative (juce::Rectangle<int> bounds)
{
    return bounds.withSize (juce::jmax (0, bounds.getWidth()), juce::jmax (0, bounds.getHeight()));
}
} // namespace

InlineValueEditor::InlineValueEditor (juce::Component& hostControl)
    : host (hostControl)
{
}

InlineValueEditor::~InlineValueEditor()
{
    // Goes with its host: nothing is committed, and the keyboard is left to the host's own end.
    editor = nullptr;
}

juce::String InlineValueEditor::textForValue (double value)
{
    if (! std::isfinite (value))
        return {};

    if (juce::exactlyEqual (value, 0.0))
        return "0";

    // The framework's plain number text: six significant digits, trailing zeros dropped.
    return juce::String (value);
}

juce::String InlineValueEditor::textForShownValue (double value, double minimum, double maximum,
                                                   const std::function<juce::String (double)>& textShownFor)
{
    if (! std::isfinite (value) || ! textShownFor)
        return textForValue (value);

    const auto shown = textShownFor (value);
    if (shown.isEmpty())
        return textForValue (value);

    const auto showsTheSame = [&] (const juce::String& text)
    {
        const auto read = parseTypedValue (text, minimum, maximum);
        return read.has_value() && textShownFor (*read) == shown;
    };

    if (digitsFormOneNumber (shown) && showsTheSame (shown))
        return shown;

    for (int digits = 1; digits <= maximumSignificantDigits; ++digits)
    {
        // Rounded first, then written without trailing zeros.
        const auto rounded = juce::String::toDecimalStringWithSignificantFigures (value, digits).getDoubleValue();
        const auto number = textForValue (rounded);
        if (showsTheSame (number))
            return number;
    }

    return textForValue (value);
}

int InlineValueEditor::minimumHeight()
{
    return (int) std::ceil (fieldFont().getHeight()) + 2 * focusedOutlinePx;
}

void InlineValueEditor::open (const juce::String& text, juce::Rectangle<int> bounds, CommitHandler onCommit)
{
    close (false);

    editor = std::make_unique<juce::TextEditor> (juce::String(), (juce::juce_wchar) 0);
    roundedValueText.reset();
    commitHandler = std::move (onCommit);
    auto& e = *editor;

    // The selection is the accent at a low alpha, so the selected digits stay readable.
    styleTextEditor (e, fieldFont(), palette::surface, palette::accentBright,
                     palette::accentBright, palette::textBright, palette::accent.withAlpha ((juce::uint8) 0x4c));
    e.setBorder (juce::BorderSize<int> (1, 4, 1, 4));
    // Centred vertically, so the text sits where the control showed its value.
    e.setJustification (juce::Justification::centredLeft);
    e.setText (text, false);
    e.setEscapeAndReturnKeysConsumed (true);

    // These arrive as posted messages of the text editor, after the key or focus change; the
    // guard drops them once the host (and with it this object) is gone, and the check of the
    // pointer drops a late one for an editor that was replaced.
    const juce::Component::SafePointer<juce::Component> guard (&host);
    auto* const opened = editor.get();
    auto finish = [this, guard, opened] (bool apply)
    {
        if (guard != nullptr && editor.get() == opened)
            close (apply);
    };

    e.onReturnKey = [finish] { finish (true); };
    e.onFocusLost = [finish] { finish (true); };
    e.onEscapeKey = [finish] { finish (false); };

    host.addAndMakeVisible (e);
    e.setBounds (nonNegative (bounds));
    e.grabKeyboardFocus();

    // Selected with the caret at the start, so a text longer than the field shows its first
    // digits. The framework's select-on-focus would leave the caret, and the view, at the end.
    e.selectAll();
    host.repaint();
}

void InlineValueEditor::openForValue (double value, juce::Rectangle<int> bounds, CommitHandler onCommit)
{
    openForValueText (textForValue (value), bounds, std::move (onCommit));
}

void InlineValueEditor::openForValueText (const juce::String& valueText, juce::Rectangle<int> bounds, CommitHandler onCommit)
{
    open (valueText, bounds, std::move (onCommit));
    roundedValueText = valueText;
}

void InlineValueEditor::close (bool apply)
{
    if (editor == nullptr)
        return;

    // Take the editor out first: handing the focus on makes it lose the focus, and a focus-loss
    // call arriving meanwhile then finds nothing to commit.
    auto closing = std::move (editor);
    auto handler = std::move (commitHandler);
    commitHandler = nullptr;

    const auto untouchedValue = roundedValueText.has_value() && closing->getText() == *roundedValueText;
    roundedValueText.reset();

    if (apply && handler && ! untouchedValue)
        handler (closing->getText());

    returnKeyboardFocusFrom (*closing);
    closing.reset();
    host.repaint();
}

void InlineValueEditor::setBounds (juce::Rectangle<int> bounds)
{
    if (editor != nullptr)
        editor->setBounds (nonNegative (bounds));
}
} // namespace zelvane::ui::widgets
