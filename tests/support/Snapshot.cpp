/*
 * Renders a component to an image and saves a copy, laid over a backdrop, as a PNG. The unscaled
 * function forwards to the scaled one. Saving is best effort: the image comes back even when the
 * file can't be written.
 */
#include "support/Snapshot.h"

namespace zelvane::test
{
juce::Image writeSnapshot (juce::Component& component, const juce::String& name, juce::Colour backdrop)
{
    return writeSnapshotAtScale (component, name, 1.0f, backdrop);
}

juce::Image writeSnapshotAtScale (juce::Component& component, const juce::String& name, float scale,
                                  juce::Colour backdrop)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), false, scale);
    juce::Image written (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (written);
        g.fillAll (backdrop);
        g.drawImageAt (image, 0, 0);
    }
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("snapshots");
    folder.createDirectory();

    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so an older picture has to go first.
    file.deleteFile();

    if (juce::FileOutputStream stream (file); stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (written, stream);

    return image;
}
} // namespace zelvane::test
