#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::test
{
/** Folder "snapshots" in the build tree (next to the test programs' folder), where tests leave
    PNG pictures of what components paint, for people to look at. */
inline juce::File snapshotFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory().getParentDirectory().getChildFile ("snapshots");
}

/** Paints the component at the given scale and writes it as name.png into the snapshot folder.
    Returns the picture (at scale 1 it has the component's size), empty for an empty component. */
inline juce::Image writeSnapshot (juce::Component& component, const juce::String& name, float scale = 2.0f)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), false, scale);
    if (image.isNull())
        return image;

    const auto folder = snapshotFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    if (juce::FileOutputStream out (file); out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);

    return image;
}

/** Resizes the component and paints it, alone and with its children, into a small image (at 0 x 0
    too). For checking that odd sizes paint without fault. */
inline void paintAtSize (juce::Component& component, int width, int height)
{
    component.setSize (width, height);
    juce::Image image (juce::Image::ARGB, juce::jmax (width, 1), juce::jmax (height, 1), true);
    juce::Graphics g (image);
    component.paint (g);
    component.paintEntireComponent (g, false);
}
} // namespace zelvane::test
