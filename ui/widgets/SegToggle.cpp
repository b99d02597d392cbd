/*
 * Implements a segmented switch for a choice parameter, with one toggle cell per label. A click
 * writes the cell's index to the parameter, and the lit cell is then set again from what the
 * parameter holds. Changes from elsewhere, such as host automation, reach the same refresh through
 * a relay on the message thread. Cell widths measured at construction give the switch its own
 * size, but layout divides whatever width it really has evenly, so labels can be wrapped or
 * narrowed to fit.
 */
#include "ui/widgets/SegToggle.h"

#include "ui/Painters.h"
#include "ui/TextStyle.h"
#include "ui/widgets/ParameterChangeRelay.h"
#include "ui/widgets/TabButton.h"

#include <atomic>

namespace zelvane::ui::widgets
{
namespace
{
constexpr float wordInsetPx = 6.0f;        // kept free beside a narrowed word, both sides together
constexpr float minimumWordScale = 0.6f;   // narrower than this would be unreadable; it is cut instead
} // namespace

//==================================================================================================
SegCell::SegCell (const juce::String& caption)
    : juce::Button (caption)
{
    setButtonText (caption);
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Measured from the button text, so the caption has to be set before this.
    setSize (getPreferredWidth(), height);
}

void SegCell::setLabel (const juce::String& caption)
{
    // The position is kept, but the size returns to the preferred one, replacing any width a
    // parent's layout had given the cell.
    setButtonText (caption);
    setBounds (getX(), getY(), getPreferredWidth(), height);
    repaint();
}

int SegCell::getPreferredWidth() const
{
    return juce::jmax (minimumWidth, textWidthInStyle (TextStyle::section, getButtonText()) + textPadding);
}

juce::Font SegCell::getLabelFont() const
{
    return fontForStyle (TextStyle::section);
}

juce::Font SegCell::getFittedLabelFont() const
{
    // A single word wider than the cell cannot break: it is narrowed to fit rather than cut.
    auto font = getLabelFont();

    float widestWord = 0.0f;
    // Measured in the style's letter case, because that is what paintButton() draws and upper case
    // may be wider.
    for (const auto& word : juce::StringArray::fromTokens (applyStyleCase (getButtonText(), TextStyle::section), " ", {}))
        widestWord = juce::jmax (widestWord, juce::GlyphArrangement::getStringWidth (font, word));

    const auto room = getLabelWidth();
    // With 40 pixels of room, a 50-pixel word is scaled to 0.8. A 100-pixel word would need 0.4
    // and stops at 0.6. The test for positive room leaves the font alone in cells of 6 pixels or
    // less.
    if (widestWord > room && room > 0.0f)
        font = font.withHorizontalScale (juce::jmax (minimumWordScale, room / widestWord));

    return font;
}

float SegCell::getLabelWidth() const
{
    return (float) getWidth() - wordInsetPx;
}

void SegCell::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    paintControlFill (g, bounds, highlighted, down, getToggleState(), hasKeyboardFocus (false), isEnabled());

    // Laid out with word wrap, so a label too wide for its cell breaks at spaces.
    const auto shown = applyStyleCase (getButtonText(), TextStyle::section);

    juce::AttributedString labelText;
    labelText.append (shown, getFittedLabelFont(), toggleTextColour (*this, highlighted));
    labelText.setJustification (juce::Justification::centred);
    labelText.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    layout.createLayout (labelText, bounds.getWidth());
    layout.draw (g, bounds);
}

//==================================================================================================
class SegToggle::ParamListener : public ParameterChangeRelay
{
public:
    using ParameterChangeRelay::ParameterChangeRelay;
};

int SegToggle::nextRadioGroupId()
{
    // The first id handed out is 1001, and each further switch gets the next one.
    static std::atomic<int> counter { 1000 };
    return ++counter;
}

SegToggle::SegToggle (juce::AudioParameterChoice& parameterToEdit, const juce::StringArray& labels)
    : parameter (parameterToEdit),
      radioGroupId (nextRadioGroupId())
{
    for (int index = 0; index < labels.size(); ++index)
    {
        auto cell = std::make_unique<SegCell> (labels[index]);
        cell->setRadioGroupId (radioGroupId, juce::dontSendNotification);
        cell->setClickingTogglesState (true);
        // The position of a label is the choice index it selects, so labels must be in the order
        // of the parameter's choices.
        cell->onClick = [this, index] { selectIndex (index); };
        addAndMakeVisible (*cell);
        // Recorded before any layout, while the cell still has its preferred width; resized()
        // overwrites the cell's own width later.
        cellWidths.push_back (cell->getWidth());
        cells.push_back (std::move (cell));
    }

    listener = std::make_unique<ParamListener> ([this] { refreshFromParameter(); });
    listener->listenTo (parameter);

    // The relay reports only later changes, so the starting state is read here.
    refreshFromParameter();
    updateSize();
}

SegToggle::~SegToggle()
{
    // Goes first, so no pending update can refresh cells that are already being destroyed.
    listener.reset();
}

void SegToggle::setGap (int newGap)
{
    if (newGap == gap)
        return;

    gap = newGap;
    updateSize();
    // setSize() does nothing when the total is unchanged, for instance if a parent had already
    // stretched the switch to that width, yet the cells must still move to the new gap.
    resized();
}

void SegToggle::updateSize()
{
    int width = 0;
    for (auto w : cellWidths)
        width += w;

    // Gaps lie only between cells: widths of 40 and 50 with a gap of 4 make 94.
    if (! cells.empty())
        width += gap * ((int) cells.size() - 1);

    totalWidth = width;
    setSize (totalWidth, SegCell::height);
}

void SegToggle::resized()
{
    const auto n = (int) cells.size();
    if (n == 0)
        return;

    const auto available = juce::jmax (0, getWidth() - (n - 1) * gap);
    const auto share = available / n;
    // Leftover pixels go one each to the first cells, so the row fills its width exactly. Three
    // cells in 102 pixels with a gap of 2 share 98, giving widths 33, 33 and 32 at x = 0, 35 and
    // 70.
    const auto extra = available % n;

    int x = 0;
    for (int index = 0; index < n; ++index)
    {
        const auto width = share + (index < extra ? 1 : 0);
        cells[(size_t) index]->setBounds (x, 0, width, getHeight());
        x += width + gap;
    }
}

void SegToggle::refreshFromParameter()
{
    const auto current = parameter.getIndex();

    // If the parameter's index has no cell, all cells go dark. Without notifications, a refresh
    // cannot come back as a click.
    for (int index = 0; index < (int) cells.size(); ++index)
        cells[(size_t) index]->setToggleState (index == current, juce::dontSendNotification);
}

void SegToggle::selectIndex (int index)
{
    if (index == parameter.getIndex())
        return;

    const auto& range = parameter.getNormalisableRange();
    // Snapping also limits the index: with four choices, index 2 gives 2 / 3, while an extra cell
    // at index 5 is held to 3 and gives 1.
    const auto target = range.convertTo0to1 (range.snapToLegalValue ((float) index));

    // One gesture per click, so hosts record it; none when the value stays (an extra cell
    // beyond the last choice, with the last choice already set).
    if (! juce::exactlyEqual (target, static_cast<juce::AudioProcessorParameter&> (parameter).getValue()))
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (target);
        parameter.endChangeGesture();
    }

    // The click lit its own cell; show what the parameter really holds.
    refreshFromParameter();

    // Reached only when the clicked index differs from the one the parameter held, and after the
    // cells are up to date.
    if (onChange)
        onChange (index);
}
} // namespace zelvane::ui::widgets
