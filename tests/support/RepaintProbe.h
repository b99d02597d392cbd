#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvane::test
{
/** Counts what a component is asked to repaint and how often it paints, without changing either.

    It rides on the component as its cached image: the framework tells the cached image of every
    repaint the component asks for (its own, and those of its children on their way up) and asks
    it to paint the component, which it does exactly as the framework would without it. The
    component owns the probe; attach it with RepaintProbe::attachTo. Message thread only. */
class RepaintProbe : public juce::CachedComponentImage
{
public:
    /** Puts a new probe on the component (replacing any cached image) and returns it; it lives
        until the component goes or detach is called. Putting it on repaints the component once,
        which the probes of its parents see; this probe starts from zero. */
    static RepaintProbe& attachTo (juce::Component& component)
    {
        auto* probe = new RepaintProbe (component);
        component.setCachedComponentImage (probe);
        probe->reset();
        return *probe;
    }

    /** Takes the probe off its component, deleting it. */
    void detach() { component.setCachedComponentImage (nullptr); }

    juce::Component& getComponent() const noexcept { return component; }

    /** Repaint requests that reached the component since the last reset. */
    int getRequests() const noexcept { return requests; }
    /** Times the component was painted since the last reset. */
    int getPaints() const noexcept { return paints; }
    /** Everything asked to be repainted since the last reset, in the component's pixels. */
    const juce::RectangleList<int>& getRequestedArea() const noexcept { return requestedArea; }

    void reset()
    {
        requests = 0;
        paints = 0;
        requestedArea.clear();
    }

    //==============================================================================================
    void paint (juce::Graphics& g) override
    {
        ++paints;
        component.paintEntireComponent (g, false);
    }

    bool invalidateAll() override { return invalidate (component.getLocalBounds()); }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        ++requests;
        requestedArea.add (area.getIntersection (component.getLocalBounds()));
        return true;   // the repaint goes on its way as it would without the probe
    }

    void releaseResources() override {}

private:
    explicit RepaintProbe (juce::Component& owner) : component (owner) {}

    juce::Component& component;
    int requests = 0;
    int paints = 0;
    juce::RectangleList<int> requestedArea;
};

/** Paints what a window's top-level component asked to repaint since its probe's last reset, the
    way the window does (the whole component painted through a clip of the requested region), into
    an image of the window's pixels, then resets the probe. Returns the number of pixels painted. */
inline juce::int64 paintRequestedArea (RepaintProbe& topLevel, juce::Image& window)
{
    const auto region = topLevel.getRequestedArea();
    topLevel.reset();

    if (region.isEmpty())
        return 0;

    {
        auto& component = topLevel.getComponent();
        auto context = component.getLookAndFeel().createGraphicsContext (window, {}, region);
        juce::Graphics g (*context);
        component.paintEntireComponent (g, true);
    }

    juce::int64 pixels = 0;
    for (const auto& r : region)
        pixels += (juce::int64) r.getWidth() * r.getHeight();
    return pixels;
}
} // namespace zelvane::test
