/*
 * Keeps the latest figures handed to the footer and draws them as captioned columns. Each setter
 * compares the new value with the stored one and invalidates just the area that shows it; paint
 * then redraws from the stored members, so they are the single source of what is on screen. The
 * matrix flag has two writers, the button's click and setMatrixActive, and only the click calls
 * onMatrixToggle. The static formatters are pure, and the CPU one serves both for drawing and for
 * deciding whether a repaint is due.
 */
#include "ui/widgets/StatusFooter.h"

#include "ui/Painters.h"
#include "ui/Palette.h"
#include "ui/TextStyle.h"

#include <array>
#include <cmath>

namespace zelvane::ui::widgets
{
namespace
{
// The twelve-column grid of the header and footer: 108 px pitch, 12 px gutters.
constexpr int columnPitch = 108;
constexpr int gutter = 12;

// Columns count from 0, and a width leaves out the gutter after its last column. Two columns from
// 0 span 0 to 204 and the next starts at 216; all twelve come to 12 * 108 - 12 = 1284, the
// footer's full width.
constexpr int gridX (int column) { return column * columnPitch; }
constexpr int gridWidth (int span) { return span * columnPitch - gutter; }

struct Column
{
    int x, width;
    const char* caption;
    juce::Justification justification;
};

// Used as indexes into the array below, so both must keep the same order.
enum ColumnIndex { matrixColumn, routingColumn, voiceColumn, systemColumn, statusColumn };

const std::array<Column, 5> columns {{
    { gridX (0),  gridWidth (2), "MOD MATRIX", juce::Justification::centredLeft },
    { gridX (2),  gridWidth (4), "ROUTING",    juce::Justification::centredLeft },
    { gridX (6),  gridWidth (3), "VOICE",      juce::Justification::centredLeft },
    { gridX (9),  gridWidth (2), "SYSTEM",     juce::Justification::centredRight },
    { gridX (11), gridWidth (1), "STATUS",     juce::Justification::centredRight },
}};

// Bands inside a column, y and height.
constexpr int captionTop = 8,  captionHeight = 22;
// The three bands meet without overlap: 8 to 30, 30 to 74 and 74 to 96, the footer's height.
// Repainting one therefore leaves its neighbours alone.
constexpr int valueTop = 30,   valueHeight = 44;
constexpr int detailTop = 74,  detailHeight = 22;

// The setters invalidate and paint draws through this same function, which keeps the repainted
// area equal to the drawn one.
juce::Rectangle<int> band (const Column& column, int top, int height)
{
    return { column.x, top, column.width, height };
}

void drawStyled (juce::Graphics& g, TextStyle style, const juce::String& text, juce::Colour colour,
                 juce::Rectangle<int> area, juce::Justification justification)
{
    g.setFont (fontForStyle (style));
    g.setColour (colour);
    g.drawText (applyStyleCase (text, style), area, justification, true);
}

// Negative values become 0 too, not just NaN and infinity.
double finiteOrZero (double value) { return std::isfinite (value) && value > 0.0 ? value : 0.0; }
} // namespace

StatusFooter::StatusFooter()
{
    matrixButton.setButtonText ("MATRIX");
    matrixButton.setTitle ("Modulation matrix");
    // The handler below sets the lit state from matrixActive, so the flag decides and the button
    // merely shows it.
    matrixButton.setClickingTogglesState (false);
    matrixButton.setWantsKeyboardFocus (true);
    matrixButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    matrixButton.onClick = [this]
    {
        // The flag flips before the callback, so an owner that reads isMatrixActive there gets the
        // new state. If it answers with setMatrixActive of that same state, the call returns at
        // once.
        matrixActive = ! matrixActive;
        matrixButton.setToggleState (matrixActive, juce::dontSendNotification);
        repaint();

        if (onMatrixToggle)
            onMatrixToggle();
    };
    addAndMakeVisible (matrixButton);
}

StatusFooter::~StatusFooter() = default;

//==============================================================================
void StatusFooter::setRoutingText (const juce::String& text)
{
    if (text == routingText)
        return;

    routingText = text;
    repaint (band (columns[routingColumn], valueTop, valueHeight));
}

void StatusFooter::setMatrixActive (bool active)
{
    if (active == matrixActive)
        return;

    matrixActive = active;
    // Sent without notification, so following the owner's page change does not run onClick, which
    // would flip the flag back.
    matrixButton.setToggleState (active, juce::dontSendNotification);
    repaint();
}

void StatusFooter::setVoiceCount (int count)
{
    if (count == voiceCount)
        return;

    voiceCount = count;
    repaint (band (columns[voiceColumn], valueTop, valueHeight));
}

void StatusFooter::setSampleRate (double rate)
{
    // Cleaned before the comparison: NaN equals nothing, so a repeated NaN would otherwise repaint
    // on every call.
    rate = finiteOrZero (rate);

    if (juce::approximatelyEqual (rate, sampleRate))
        return;

    sampleRate = rate;
    // The rate sits in the detail band under the CPU figure, not in the value band.
    repaint (band (columns[systemColumn], detailTop, detailHeight));
}

// Going from 12.31 to 12.34 shows "CPU 12.3%" both times and repaints nothing. Going from 19.96 to
// 20 keeps the text "CPU 20.0%" but turns it amber, which is why the warning threshold is compared
// as well as the text.
void StatusFooter::setCpuLoad (float percent)
{
    percent = (float) finiteOrZero (percent);

    // The load moves on every block; only a change of what the figure shows repaints it.
    const auto changesTheFigure = formatCpuLoad (percent) != formatCpuLoad (cpuLoad)
                               || (percent >= cpuWarningPercent) != (cpuLoad >= cpuWarningPercent);
    // Stored even when nothing visible changes, so getCpuLoad stays current. Small steps cannot
    // slip by unseen, as the stored value always formats to the text last requested for display.
    cpuLoad = percent;

    if (changesTheFigure)
        repaint (band (columns[systemColumn], valueTop, valueHeight));
}

//==============================================================================
juce::String StatusFooter::formatSampleRate (double rate)
{
    // Filtered here as well because callers may pass any rate; converting an infinite value to an
    // integer below would be undefined.
    const auto kilohertz = finiteOrZero (rate) / 1000.0;
    const auto whole = std::round (kilohertz);

    // 48000 gives 48, equal to its rounded value, and prints "48 kHz". 44100 gives 44.1 against 44
    // and falls through to the one-decimal form.
    if (juce::approximatelyEqual (kilohertz, whole))
        return juce::String ((juce::int64) whole) + " kHz";

    return juce::String (kilohertz, 1) + " kHz";
}

juce::String StatusFooter::formatCpuLoad (float percent)
{
    // One decimal is always printed, so 5 reads "CPU 5.0%". The value is not filtered here;
    // setCpuLoad does that before storing it.
    return "CPU " + juce::String (percent, 1) + "%";
}

juce::String StatusFooter::routingTextFor (int activeRoutings)
{
    // A negative count reads the same as none.
    if (activeRoutings <= 0)
        return "No modulations active";

    if (activeRoutings == 1)
        return "1 modulation active";

    return juce::String (activeRoutings) + " modulations active";
}

//==============================================================================
void StatusFooter::resized()
{
    // The button fills the value band of its column, x 0, y 30, 204 by 44 px, level with the
    // values beside it.
    matrixButton.setBounds (band (columns[matrixColumn], valueTop, valueHeight));
}

void StatusFooter::paint (juce::Graphics& g)
{
    g.setColour (palette::line);
    g.fillRect (0, 0, getWidth(), 1);

    const auto caption = [&g] (const Column& column)
    {
        drawStyled (g, TextStyle::caption, column.caption, palette::textDim,
                    band (column, captionTop, captionHeight), column.justification);
    };
    const auto value = [&g] (const Column& column, const juce::String& text, juce::Colour colour)
    {
        drawStyled (g, TextStyle::section, text, colour, band (column, valueTop, valueHeight), column.justification);
    };

    // This column gets a caption only, because the button is a child component that paints itself
    // in the value band.
    caption (columns[matrixColumn]);
    caption (columns[routingColumn]);
    value (columns[routingColumn], routingText, palette::text);

    caption (columns[voiceColumn]);
    value (columns[voiceColumn], juce::String (voiceCount), voiceCount > 0 ? palette::pink : palette::textDisabled);

    const auto& system = columns[systemColumn];
    caption (system);
    // This must remain the same threshold test as in setCpuLoad, or a colour change could go
    // without a repaint.
    value (system, formatCpuLoad (cpuLoad), cpuLoad >= cpuWarningPercent ? palette::amber : palette::text);

    // The sample rate keeps its case: "kHz", not "KHZ".
    g.setFont (fontForStyle (TextStyle::caption));
    // Drawn directly because drawStyled would apply the style's upper case.
    g.setColour (palette::textDim);
    g.drawText (formatSampleRate (sampleRate), band (system, detailTop, detailHeight), system.justification, true);

    caption (columns[statusColumn]);
    value (columns[statusColumn], "READY", palette::textDim);
}

void StatusFooter::FooterButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                              bool shouldDrawButtonAsDown)
{
    // The lit look comes from the toggle state, which the footer keeps equal to matrixActive;
    // hover and press come from the button base class.
    const auto on = getToggleState();
    paintControlFill (g, getLocalBounds().toFloat(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, on,
                      hasKeyboardFocus (false), isEnabled());

    g.setFont (fontForStyle (TextStyle::caption));
    g.setColour (on ? palette::accentLight : palette::text);
    g.drawText (applyStyleCase (getButtonText(), TextStyle::caption), getLocalBounds(),
                juce::Justification::centred, true);
}
} // namespace zelvane::ui::widgets
