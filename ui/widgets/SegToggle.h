#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

namespace zelvane::ui::widgets
{
/** One segment of a segmented toggle: a toggle button sized to its label, drawn upper-cased in
    the section style on the shared control fill. A label too wide for the cell wraps at spaces.
    Message thread only. */
class SegCell : public juce::Button
{
public:
    static constexpr int height = 44;
    static constexpr int minimumWidth = 44;
    static constexpr int textPadding = 24;   ///< horizontal room around the label, both sides together

    explicit SegCell (const juce::String& caption);

    /** Sets the label and resizes the cell to its preferred width (height 44), same position. */
    void setLabel (const juce::String& caption);

    /** max(44, width of the upper-cased label in the section style + 24), in pixels. */
    int getPreferredWidth() const;

    juce::Font getLabelFont() const;

    /** The label font as drawn at the cell's present width: narrowed when a word of the label
        is wider than getLabelWidth. */
    juce::Font getFittedLabelFont() const;

    /** The width a word of the label may take: the cell less a small margin, in pixels. */
    float getLabelWidth() const;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegCell)
};

/** A row of cells bound to one choice parameter: cell i stands for choice index i, and the lit
    cell is the parameter's current index. A click writes the parameter in one change gesture
    (nothing when the index is already current) and then reports the index through onChange.
    The labels come from the owner and need not be the parameter's choice names.

    The parameter must outlive the toggle. Message thread only; the parameter's listener may be
    called on any thread and only schedules a refresh on the message thread. */
class SegToggle : public juce::Component
{
public:
    /** Called on the message thread with the clicked cell's index after a click changed the
        parameter. */
    std::function<void (int)> onChange;

    SegToggle (juce::AudioParameterChoice& parameter, const juce::StringArray& labels);
    ~SegToggle() override;

    /** Pixels between adjacent cells; resizes the toggle and lays the cells out again when it
        changes. */
    void setGap (int newGap);

    /** Lights the cell of the parameter's current index (none when no cell has that index). */
    void refreshFromParameter();

    /** What a click on cell i does: writes the parameter, then calls onChange. */
    void selectIndex (int index);

    /** Width = the cells' built widths plus the gaps; height 44; position kept. */
    void updateSize();

    void resized() override;

    /** A new radio group number: 1001 for the first toggle of the process, then one more each
        time; never reused. */
    static int nextRadioGroupId();

    int getGap() const noexcept                    { return gap; }
    int getTotalWidth() const noexcept             { return totalWidth; }
    int getRadioGroupId() const noexcept           { return radioGroupId; }
    int getNumCells() const noexcept               { return (int) cells.size(); }
    SegCell& getCell (int index) const             { return *cells[(size_t) index]; }

private:
    class ParamListener;

    juce::AudioParameterChoice& parameter;
    std::vector<std::unique_ptr<SegCell>> cells;
    std::vector<int> cellWidths;
    int gap = 0;
    int totalWidth = 0;
    int radioGroupId;
    std::unique_ptr<ParamListener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegToggle)
};
} // namespace zelvane::ui::widgets
