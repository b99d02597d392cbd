/*
 * Gathers component pictures in memory and lays them out as one PNG sheet. Each add stores a
 * finished picture, so later changes to the component don't affect it, and write can be called
 * repeatedly because it leaves the list alone. paintsAtSize stands apart and uses no sheet.
 */
#include "support/SnapshotSheet.h"

#include "ui/Palette.h"

namespace zelvane::test
{
namespace
{
constexpr int marginPx = 6;
}

void SnapshotSheet::add (juce::Component& component)
{
    const auto w = juce::jmax (1, juce::roundToInt ((float) component.getWidth() * pictureScale));
    const auto h = juce::jmax (1, juce::roundToInt ((float) component.getHeight() * pictureScale));

    juce::Image picture (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics g (picture);
        // Scaling the drawing itself, not a finished picture, lets text and curves be drawn at the
        // larger resolution.
        g.addTransform (juce::AffineTransform::scale (pictureScale));
        component.paintEntireComponent (g, false);
    }
    pictures.push_back (picture);
}

void SnapshotSheet::addArea (juce::Component& component, juce::Rectangle<int> area)
{
    // Rendered at scale 1 and enlarged afterwards, unlike add, so the component's real pixels stay
    // visible. The area is clipped to the component's bounds.
    const auto picture = component.createComponentSnapshot (area, true, 1.0f);
    pictures.push_back (picture.rescaled (juce::jmax (1, juce::roundToInt ((float) picture.getWidth() * pictureScale)),
                                          juce::jmax (1, juce::roundToInt ((float) picture.getHeight() * pictureScale)),
                                          juce::Graphics::lowResamplingQuality));
}

juce::File SnapshotSheet::write (const juce::String& name) const
{
    // Starts with the top margin and adds one below each picture: heights 30 and 60 give 6 + 36 +
    // 66 = 108.
    int width = 0, height = marginPx;
    for (const auto& p : pictures)
    {
        width = juce::jmax (width, p.getWidth());
        height += p.getHeight() + marginPx;
    }

    juce::Image sheet (juce::Image::ARGB, width + 2 * marginPx, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (sheet);
        g.fillAll (zelvane::ui::palette::panel);

        int y = marginPx;
        for (const auto& p : pictures)
        {
            g.drawImageAt (p, marginPx, y);
            y += p.getHeight() + marginPx;
        }
    }

    const auto folderPath = juce::SystemStats::getEnvironmentVariable ("ZELVANE_SNAPSHOT_DIR", {});
    const auto folder = folderPath.isNotEmpty() ? juce::File (folderPath)
                                                : juce::File::getCurrentWorkingDirectory().getChildFile ("snapshots");
    folder.createDirectory();

    auto file = folder.getChildFile (name + ".png");
    // Without this the stream would append to an earlier sheet of the same name.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (sheet, stream))
        return {};

    return file;
}

bool paintsAtSize (juce::Component& component, int width, int height)
{
    const auto before = component.getBounds();
    component.setSize (width, height);

    // At least one pixel each way, since an image can't have a zero side; the component itself
    // still gets the requested size.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
    }

    component.setBounds (before);
    return image.isValid();
}
} // namespace zelvane::test
