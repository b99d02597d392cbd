#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace zelvane::test
{
/** Collects pictures of components, each taken when it is added, and writes them as one PNG:
    stacked top to bottom on the panel colour, enlarged so a person can check them by eye.
    Files go to $ZELVANE_SNAPSHOT_DIR, or to "snapshots" in the working folder. */
class SnapshotSheet
{
public:
    explicit SnapshotSheet (float scale = 3.0f) : pictureScale (scale) {}

    /** Paints the component as it is now. */
    void add (juce::Component& component);

    /** Takes an area of a component, in its own coordinates, pixel for pixel as that component
        paints it with its children (a scaled window's content included), each pixel enlarged to
        a square of the sheet's scale. */
    void addArea (juce::Component& component, juce::Rectangle<int> area);

    /** Writes the sheet as <name>.png and returns the file; an invalid file when writing failed. */
    juce::File write (const juce::String& name) const;

private:
    float pictureScale;
    std::vector<juce::Image> pictures;
};

/** Paints the component at the given size into an image, returning false when painting at that
    size is not possible; the component keeps its former bounds afterwards. */
bool paintsAtSize (juce::Component& component, int width, int height);
} // namespace zelvane::test
