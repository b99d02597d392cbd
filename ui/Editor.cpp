/*
 * Shows a fixed 1332 x 900 layout through one scaling transform and switches pages over it. A
 * request for a scale goes through sizeToDisplayScale to a window size; a size from the host or
 * window manager enters at resized, which derives the scale from it. constrainer.snapsToScales
 * selects between snapping the size to the scale table and fitting the content into the size
 * given, and scaleChosenForScreen keeps a scale out of the settings. Preset changes arrive from
 * presetActions or from the timer's comparison, and both end in refreshPresetDisplay.
 */
#include "ui/Editor.h"

#include "processor/ZelvaneAudioProcessor.h"
#include "ui/Palette.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/ModulationWiring.h"

#include <cmath>

namespace zelvane::ui
{
namespace
{
/** Where the pages sit in the logical content. */
const juce::Rectangle<int> headerBounds   { 24, 24, 1284, 96 };
const juce::Rectangle<int> canvasBounds   { 24, 132, 1284, 636 };
const juce::Rectangle<int> footerBounds   { 24, 780, 1284, 96 };
// Runs the full height of the content, 0 to 900, so the browser lies over the header as well. The
// matrix instead ends where the canvas does (308 + 460 = 132 + 636 = 768) and leaves the footer,
// with its matrix toggle, in reach.
const juce::Rectangle<int> browserBounds  { 24, 0, 1284, 900 };
const juce::Rectangle<int> settingsBounds { 888, 132, 420, 636 };
const juce::Rectangle<int> matrixBounds   { 24, 308, 1284, 460 };

constexpr int refreshIntervalMs = 50;
constexpr int tooltipDelayMs = 500;
constexpr int grainSize = 96;
// A constant seed gives the same grain each time the tile is built.
constexpr juce::int64 grainSeed = 12760416;

/** The mean of the two axes' ratios to the logical size, snapped to the scale table. */
float scaleForSize (int width, int height)
{
    // For 1332 x 450 the ratios are 1 and 0.5, their mean is 0.75, and the window size that
    // follows is 999 x 675.
    return snapDisplayScale ((float) (((double) width / Editor::logicalWidth + (double) height / Editor::logicalHeight) * 0.5));
}

// The index must be below displayScales.size(); the comparison is approximate because the scales
// are floats.
bool isTableScale (float scale, size_t index)
{
    return juce::approximatelyEqual (scale, displayScales[index]);
}
} // namespace

//==============================================================================
void Editor::SnapScaleConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                                const juce::Rectangle<int>& limits, bool isStretchingTop,
                                                bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    // While the size is held from outside, the base class's limits and aspect ratio are skipped
    // too, since a maximised window rarely has the content's proportions.
    if (! snapsToScales)
        return;

    // Runs before the snap, so the scale is taken from bounds already within the limits and in
    // proportion.
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);

    const auto size = sizeForScale (scaleForSize (bounds.getWidth(), bounds.getHeight()));
    bounds.setSize (size.getWidth(), size.getHeight());

    // The edge opposite to the dragged one stays put; a drag of the top or bottom edge alone
    // keeps the left edge too, which the aspect ratio check may have moved.
    const auto stretchingX = isStretchingLeft || isStretchingRight;
    const auto stretchingY = isStretchingTop || isStretchingBottom;

    // With the left edge dragged, the old right edge is the anchor: from x 100 and width 1332 it
    // is 1432, so a snapped width of 999 puts x at 433.
    if (isStretchingLeft && ! isStretchingRight)
        bounds.setX (previousBounds.getRight() - bounds.getWidth());
    else if (stretchingY && ! stretchingX)
        bounds.setX (previousBounds.getX());

    if (isStretchingTop && ! isStretchingBottom)
        bounds.setY (previousBounds.getBottom() - bounds.getHeight());
    else if (stretchingX && ! stretchingY)
        bounds.setY (previousBounds.getY());
}

//==============================================================================
Editor::Editor (ZelvaneAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit),
      catalogue (presets::Catalogue::loadEmbeddedManifest()),
      presetActions (processorToEdit, catalogue, userPresetFiles),
      header (processorToEdit),
      matrixSlideOut (processorToEdit),
      presetDialogs (*this, presetActions)
{
    setLookAndFeel (&lookAndFeel);
    setWantsKeyboardFocus (true);

    // Every pixel is painted (the background, then the grain), so the window that holds the
    // editor need not paint its own frame and title under each small repaint.
    setOpaque (true);

    addAndMakeVisible (content);
    content.addAndMakeVisible (header);
    content.addAndMakeVisible (footer);

    // Both views must exist before the first setSize below, because resized dereferences them.
    canvas = std::make_unique<views::SingleCanvasView> (processorToEdit);
    browser = std::make_unique<views::BrowseView> (processorToEdit, catalogue, *settings);
    content.addAndMakeVisible (*canvas);
    content.addChildComponent (*browser);
    content.addChildComponent (matrixSlideOut);
    matrixSlideOut.onClose = [this] { showPage (mainPage); };
    content.addChildComponent (settingsPanel);
    settingsPanel.onClose = [this] { showPage (mainPage); };
    settingsPanel.onScaleChosen = [this] (float scale)
    {
        setDisplayScale (scale);
        settingsPanel.setDisplayScale (displayScale);
    };
    settingsPanel.onTooltipsChosen = [this] (bool on) { setShowTooltips (on); };
    settingsPanel.onRevealUserFolder = [this] { presetDialogs.revealFolder(); };

    // Read before the first setSize: resized compares the scale of the new size with this value
    // and stores a scale only when the two differ.
    displayScale = settings->getDisplayScale();
    setShowTooltips (settings->getShowTooltips());

    constrainer.setSizeLimits (sizeForScale (displayScales.front()).getWidth(), sizeForScale (displayScales.front()).getHeight(),
                               sizeForScale (displayScales.back()).getWidth(), sizeForScale (displayScales.back()).getHeight());
    constrainer.setFixedAspectRatio ((double) logicalWidth / logicalHeight);
    setConstrainer (&constrainer);
    setResizable (true, true);

    const auto size = sizeForScale (displayScale);
    setSize (size.getWidth(), size.getHeight());
    applyContentScale();

    // The hooks set here hold this editor's pointer, and the destructor has to clear them again.
    wireCallbacks();

    presetActions.selectFactoryIndexFromSource();
    refreshPresetDisplay();

    settingsPanel.setTooltipsShown (showTooltips);
    showPage (mainPage);
    startTimer (refreshIntervalMs);
}

Editor::~Editor()
{
    // No timer callback may reach the parts while they are being destroyed.
    stopTimer();
    // The look is a member of this editor, so JUCE must let go of it before it is destroyed.
    setLookAndFeel (nullptr);
    // The hooks are reached through the processor, which outlives the editor; left set, their
    // callbacks would run on a destroyed object.
    matrix::revealInMatrixHook (audioProcessor).clear (this);
    matrix::routeHoverHook (audioProcessor).clear (this);
}

void Editor::wireCallbacks()
{
    header.onBrowse = [this] { showPage (browserPage); };
    header.onSettings = [this] { showPage (settingsPage); };
    header.onPrevious = [this] { presetActions.loadPreviousFactoryPreset(); };
    header.onNext = [this] { presetActions.loadNextFactoryPreset(); };

    auto& strip = header.presetStrip;
    strip.onRename = [this] (juce::String name) { presetActions.renamePreset (name); };
    strip.onSave = [this] { presetDialogs.save(); };
    strip.onSaveAs = [this] { presetDialogs.saveAs(); };
    strip.onLoadFromFile = [this] { presetDialogs.loadFromFile(); };
    strip.onRevealFolder = [this] { presetDialogs.revealFolder(); };

    // Every change the actions make to the current preset ends here.
    presetActions.onPresetChanged = [this] { refreshPresetDisplay(); };

    browser->onClose = [this] { showPage (mainPage); };
    browser->onPresetLoaded = [this] (juce::String xml) { presetActions.browserLoadedPreset (xml); };

    matrix::revealInMatrixHook (audioProcessor).set (this, [this] (int) { showPage (matrixPage); });
    matrix::routeHoverHook (audioProcessor).set (this, [this] (int)
    {
        if (currentPage != matrixPage)
            repaint();
    });

    // The page is read at the click, so the toggle also works after the matrix was closed by
    // Escape or by its own close callback.
    footer.onMatrixToggle = [this] { showPage (currentPage == matrixPage ? mainPage : matrixPage); };
}

//==============================================================================
juce::Rectangle<int> Editor::sizeForScale (float scale)
{
    return { juce::roundToInt (logicalWidth * scale), juce::roundToInt (logicalHeight * scale) };
}

float Editor::largestScaleThatFits (int width, int height)
{
    // Goes from the end of the table, which must therefore ascend: 2560 x 1440 holds 1998 x 1350
    // and gives 1.5. For 900 x 600 no scale fits and the smallest is returned, larger than the
    // window.
    for (auto scale = displayScales.rbegin(); scale != displayScales.rend(); ++scale)
        if (sizeForScale (*scale).getWidth() <= width && sizeForScale (*scale).getHeight() <= height)
            return *scale;

    return displayScales.front();
}

void Editor::holdSizeFromOutside (float scaleToKeep)
{
    // Nor is a scale the screen chose, which the window had before.
    if (! scaleChosenForScreen)
        settings->setDisplayScale (snapDisplayScale (scaleToKeep));

    // Comes after the store above, because resized, which this calls, writes no scale while the
    // size is held.
    setSizeHeldFromOutside (true);
}

void Editor::releaseSizeHeldFromOutside()
{
    setSizeHeldFromOutside (false);
}

void Editor::setSizeHeldFromOutside (bool held)
{
    if (held == isSizeHeldFromOutside())
        return;

    // Changed before the calls below, since resized and applyContentScale read the held state from
    // this flag.
    constrainer.snapsToScales = ! held;

    // The resize corner would sit in the window's corner, away from the content, and the window
    // manager would turn its sizes down anyway.
    setResizable (true, ! held);
    // Called directly because switching the hold need not change the size, and without a size
    // change JUCE would not call it.
    resized();
    repaint();
}

void Editor::showPage (int page)
{
    // Taken from the old currentPage, which is replaced only at the end. The constructor's call,
    // from main page to main page, therefore takes no focus.
    const auto leavingAPage = currentPage != mainPage && page == mainPage;

    // Only the browser replaces the canvas; the settings and the matrix open over it.
    canvas->setVisible (page != browserPage);
    browser->setVisible (page == browserPage);
    settingsPanel.setVisible (page == settingsPage);
    matrixSlideOut.setVisible (page == matrixPage);

    if (page == settingsPage)
    {
        settingsPanel.toFront (false);
        settingsPanel.setDisplayScale (displayScale);
        settingsPanel.setTooltipsShown (showTooltips);
    }
    else if (page == matrixPage)
    {
        matrixSlideOut.toFront (false);
    }

    footer.setVisible (page != browserPage);
    footer.setMatrixActive (page == matrixPage);

    // Focus moves after the visibility is set, because JUCE expects a component to be showing when
    // it takes the keyboard focus.
    if (page == browserPage)
        browser->grabKeyboardFocus();
    else if (page == settingsPage)
        settingsPanel.grabKeyboardFocus();
    else if (page == matrixPage)
        matrixSlideOut.grabKeyboardFocus();
    else if (leavingAPage && isShowing())
        grabKeyboardFocus();   // not whichever control the framework picks when the page hides

    currentPage = page;
    settingsPanel.setBounds (settingsBounds);
    repaint();
}

void Editor::setDisplayScale (float scale)
{
    // The window manager holds the size: the scale is the largest that fits it.
    if (isSizeHeldFromOutside())
    {
        // Puts the panel back to the scale in force, as the choice just made there is not taken.
        settingsPanel.setDisplayScale (displayScale);
        return;
    }

    displayScale = snapDisplayScale (scale);
    // Cleared before storing, or storeDisplayScale would take this scale for one the screen chose
    // and skip it.
    scaleChosenForScreen = false;
    storeDisplayScale();
    sizeToDisplayScale();
}

void Editor::showScaleForScreen (float scale)
{
    if (isSizeHeldFromOutside())
        return;

    // Set before the resize, so that resized finds the scale unchanged and neither clears
    // scaleChosenForScreen nor stores the scale.
    displayScale = snapDisplayScale (scale);
    scaleChosenForScreen = true;
    sizeToDisplayScale();
}

void Editor::sizeToDisplayScale()
{
    const auto size = sizeForScale (displayScale);
    setSize (size.getWidth(), size.getHeight());

    // Repeated here because setSize does not lead to resized when the window already has that
    // size.
    applyContentScale();
    settingsPanel.setDisplayScale (displayScale);
}

void Editor::storeDisplayScale()
{
    // A scale the screen chose is not the user's.
    if (! scaleChosenForScreen)
        settings->setDisplayScale (displayScale);
}

void Editor::applyContentScale()
{
    // Centred in a size held from outside; otherwise the size is the scale's, with no margin.
    const auto shown = sizeForScale (displayScale);
    // At scale 1.5 in a window of 2560 x 1440 the margins are (2560 - 1998) / 2 = 281 and (1440 -
    // 1350) / 2 = 45. In a window smaller than the content they are 0, and the content is cut off
    // at the right and bottom.
    const auto margin = juce::Point<int> (juce::jmax (0, getWidth() - shown.getWidth()) / 2,
                                          juce::jmax (0, getHeight() - shown.getHeight()) / 2);
    const auto offset = isSizeHeldFromOutside() ? margin : juce::Point<int>();

    content.setBounds (0, 0, logicalWidth, logicalHeight);
    content.setTransform (juce::AffineTransform::scale (displayScale).translated (offset.toFloat()));
}

void Editor::setShowTooltips (bool on)
{
    showTooltips = on;

    // Given this editor as parent, the tooltip window is its child and not a separate desktop
    // window; turning tooltips off destroys it.
    if (on)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
    else
        tooltipWindow = nullptr;

    settings->setShowTooltips (on);
    settingsPanel.setTooltipsShown (on);
}

//==============================================================================
void Editor::refreshPresetDisplay()
{
    // Keeps the values the strip is drawn from, so the next timer tick finds no difference and
    // does not refresh again.
    lastDirty = audioProcessor.isPresetDirty();
    lastPresetName = audioProcessor.getPresetName();
    lastPresetSource = audioProcessor.getPresetSource();

    header.setPresetNumber (presetActions.getFactoryIndex(), presetActions.getDisplayTotal());
    header.setPresetName (presetActions.getDisplayName());
}

void Editor::timerCallback()
{
    header.refreshSyncDisplay();
    matrix::refreshModulationRings (audioProcessor);

    footer.setSampleRate (audioProcessor.getSampleRate());
    footer.setVoiceCount (1);
    footer.setCpuLoad (audioProcessor.getCpuLoad());
    footer.setRoutingText (widgets::StatusFooter::routingTextFor (matrix::countActiveRoutes (audioProcessor)));

    // The edited mark alone misses a host restoring another preset's state, which clears it.
    const auto dirty = audioProcessor.isPresetDirty();
    const auto name = audioProcessor.getPresetName();
    const auto source = audioProcessor.getPresetSource();

    if (dirty != lastDirty || name != lastPresetName || source != lastPresetSource)
    {
        // Selected anew before the refresh, which reads the factory index for the preset number. A
        // change of name or edited mark alone leaves the index as it is.
        if (source != lastPresetSource)
            presetActions.selectFactoryIndexFromSource();

        refreshPresetDisplay();
    }
}

//==============================================================================
bool Editor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown() && currentPage != mainPage)
    {
        showPage (mainPage);
        return true;
    }

    if (! mods.isCtrlDown())
        return false;

    const auto isKey = [&key] (juce::juce_wchar a, juce::juce_wchar b)
    {
        // Key code and text character are both tested, since a shifted or numeric pad key may
        // match in only one of them.
        const auto code = key.getKeyCode();
        const auto character = key.getTextCharacter();
        return code == a || code == b || character == a || character == b;
    };

    if (isKey ('+', '='))
    {
        // The break matters: setDisplayScale changes displayScale, so the loop would match again
        // at the next index and run on to the largest scale. At the largest scale nothing matches,
        // yet the key still counts as handled.
        for (size_t i = 0; i + 1 < displayScales.size(); ++i)
            if (isTableScale (displayScale, i))
            {
                setDisplayScale (displayScales[i + 1]);
                break;
            }

        return true;
    }

    if (isKey ('-', '_'))
    {
        for (size_t i = 1; i < displayScales.size(); ++i)
            if (isTableScale (displayScale, i))
            {
                setDisplayScale (displayScales[i - 1]);
                break;
            }

        return true;
    }

    if (isKey ('0', '0'))
    {
        setDisplayScale (1.0f);
        return true;
    }

    return false;
}

void Editor::resized()
{
    const auto snapped = isSizeHeldFromOutside() ? largestScaleThatFits (getWidth(), getHeight())
                                                 : scaleForSize (getWidth(), getHeight());

    if (! juce::approximatelyEqual (snapped, displayScale))
    {
        displayScale = snapped;

        // A scale the window manager's size brought is not the user's choice to keep.
        if (! isSizeHeldFromOutside())
        {
            scaleChosenForScreen = false;
            storeDisplayScale();
        }

        settingsPanel.setDisplayScale (displayScale);
    }

    // A size of 2000 x 1350 has a mean ratio just above 1.5 and snaps to that scale, whose size is
    // 1998 x 1350, so a correction is queued.
    if (! isSizeHeldFromOutside() && getLocalBounds() != sizeForScale (displayScale))
        snapToScaleSoon();

    // The bounds below are in logical pixels and do not depend on the window size; the transform
    // set here does all the scaling.
    applyContentScale();
    header.setBounds (headerBounds);
    footer.setBounds (footerBounds);
    canvas->setBounds (canvasBounds);
    browser->setBounds (browserBounds);
    matrixSlideOut.setBounds (matrixBounds);
    settingsPanel.setBounds (settingsBounds);
}

void Editor::snapToScaleSoon()
{
    // Once per off-grid size: a host that answers the snap with the same size again keeps it,
    // instead of the two resizing each other for ever.
    if (getLocalBounds() == lastSnappedFrom)
        return;

    // Recorded before the message is posted, so further calls at the same size queue nothing more.
    lastSnappedFrom = getLocalBounds();

    // Not setDisplayScale: the size brought no choice, so a scale the screen chose stays so.
    juce::Component::SafePointer<Editor> safeThis (this);
    // Runs later because the present resize is still being handled. By then the editor may be gone
    // or its size held from outside, so both are checked again.
    juce::MessageManager::callAsync ([safeThis]
    {
        if (safeThis != nullptr && ! safeThis->isSizeHeldFromOutside())
        {
            safeThis->storeDisplayScale();
            safeThis->sizeToDisplayScale();
        }
    });
}

//==============================================================================
void Editor::paint (juce::Graphics& g)
{
    // Covers the whole window, as setOpaque promises, including the margins around centred
    // content.
    g.fillAll (palette::background);
}

void Editor::paintOverChildren (juce::Graphics& g)
{
    if (grain.isNull())
        grain = createGrainTexture();

    g.setOpacity (1.0f);
    // With no transform, the tile repeats in window pixels, so the grain keeps its size at each
    // display scale.
    g.setFillType (juce::FillType (grain, juce::AffineTransform()));
    g.fillRect (getLocalBounds());
}

juce::Image Editor::createGrainTexture()
{
    juce::Image image (juce::Image::ARGB, grainSize, grainSize, true);
    juce::Random random (grainSeed);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < grainSize; ++y)
    {
        for (int x = 0; x < grainSize; ++x)
        {
            // Stored premultiplied as drawn: a grey above its alpha lightens what lies beneath.
            const auto grey = (juce::uint8) random.nextInt (7);
            // Grey is drawn from 0 to 6 and alpha from 0 to 9, in this order; swapping the draws
            // changes the pattern. Grey 6 with alpha 0 adds 6 to each colour channel beneath,
            // while grey 0 with alpha 9 darkens it by about 3.5 per cent.
            const auto alpha = (juce::uint8) random.nextInt (10);
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            pixel->setARGB (alpha, grey, grey, grey);
        }
    }

    return image;
}
} // namespace zelvane::ui
