/*
 * Shows one preset at fixed pixel positions and passes clicks on its two buttons to the owner's
 * callbacks. setPreset stores the entry and category, finds and reads the preview picture, and
 * asks for a repaint; paint then works only from that stored state and never searches the disk.
 * With no entry it draws a placeholder and stops, so the box and grid helpers run only while an
 * entry is shown. The star's toggle state is not touched by setPreset, so the caller has to set it
 * to match the entry.
 */
#include "ui/views/DetailPanel.h"

#include "ui/Palette.h"
#include "ui/TextStyle.h"
#include "ui/views/BrowserText.h"

namespace zelvane::ui::views
{
namespace
{
// Geometry in pixels, in the panel's own coordinates.
const juce::Rectangle<int> headerArea { 24, 24, 232, 22 };
const juce::Rectangle<int> nameArea { 24, 62, 372, 44 };   // the full text width: "resonant scream" needs 249 px
const juce::Rectangle<int> descriptionArea { 24, 122, 372, 66 };
constexpr int descriptionMaxLines = 3;
const juce::Rectangle<int> previewBox { 24, 204, 372, 96 };
const juce::Rectangle<int> previewCaptionArea { 36, 212, 200, 22 };
const juce::Rectangle<int> previewImageArea { 36, 234, 348, 60 };   // below the caption, inside the box

// The buttons sit 12 px below the third row of signature pairs (316 + 3 * 44).
const juce::Rectangle<int> loadButtonBounds { 24, 460, 320, 44 };
const juce::Rectangle<int> starButtonBounds { 352, 460, 44, 44 };

constexpr int signatureLeft = 24;
constexpr int signatureTop = 316;
// Two columns of 186 px make up the 372 px text width used above.
constexpr int signatureColumnWidth = 186;
constexpr int signatureLabelHeight = 22;
constexpr int signatureMinCellHeight = 44;
constexpr int signatureBlockHeight = 96;

constexpr float cornerRadius = 2.0f;

// How far up the folder tree the preview search goes from each starting point.
constexpr int workingDirectoryLevels = 6;
constexpr int moduleFileLevels = 8;


juce::File previewIn (const juce::File& folder, const juce::String& imageFileName)
{
    return folder.getChildFile ("presets").getChildFile ("previews").getChildFile (imageFileName);
}
} // namespace

// The working directory's tree is searched first, so a picture found there wins over one near the
// program module. Both walks are bounded by a level count, because the parent of a root folder is
// that same root and the walk would otherwise never end.
juce::File findPreviewFile (const juce::String& imageFileName)
{
    if (imageFileName.isEmpty())
        return {};

    auto folder = juce::File::getCurrentWorkingDirectory();

    for (int level = 0; level < workingDirectoryLevels; ++level)
    {
        if (folder.getFullPathName().isEmpty() || ! folder.exists())
            break;

        const auto candidate = previewIn (folder, imageFileName);

        if (candidate.existsAsFile())
            return candidate;

        folder = folder.getParentDirectory();
    }

    // Level 0 is the module file itself, which has nothing beneath it, so the first useful
    // candidate comes from its folder at level 1.
    auto path = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    for (int level = 0; level < moduleFileLevels; ++level)
    {
        if (! path.exists())
            break;

        const auto candidate = previewIn (path, imageFileName);

        if (candidate.existsAsFile())
            return candidate;

        path = path.getParentDirectory();
    }

    return {};
}

DetailPanel::DetailPanel()
{
    loadButton = std::make_unique<AccentButton> ("LOAD");
    starButton = std::make_unique<StarButton>();

    // The callbacks are looked up at click time, so the owner may set or replace them after
    // construction, and a click with none set does nothing.
    loadButton->onClick = [this]
    {
        if (onLoad)
            onLoad();
    };

    starButton->onClick = [this]
    {
        if (onFavouriteToggle)
            onFavouriteToggle();
    };

    addAndMakeVisible (*loadButton);
    addAndMakeVisible (*starButton);
}

void DetailPanel::setPreset (const presets::Entry* entry, const juce::String& category)
{
    // Only the pointer is kept, and paint reads through it later, so the entry must stay alive
    // until another one, or null, is set.
    shown = entry;
    categoryName = category;
    // Cleared first, so an entry without a picture cannot go on showing the previous entry's.
    previewImage = {};

    if (entry != nullptr)
    {
        if (const auto file = findPreviewFile (entry->preview); file != juce::File())
            previewImage = previewPictures.pictureIn (file);
    }

    repaint();
}

void DetailPanel::resized()
{
    loadButton->setBounds (loadButtonBounds);
    starButton->setBounds (starButtonBounds);
}

void DetailPanel::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);

    if (shown == nullptr)
    {
        // Centred above the buttons, which stay visible, so the two never meet.
        drawInStyle (g, "NO SELECTION", getLocalBounds().withBottom (loadButtonBounds.getY()), TextStyle::label,
                    palette::textDim, juce::Justification::centred);
        return;
    }

    const auto& entry = *shown;

    // The middle dot is two UTF-8 bytes, hence fromUTF8: the plain juce::String constructor
    // expects ASCII text.
    if (entry.flagship)
        drawInStyle (g, (juce::String::fromUTF8 ("FLAGSHIP \xc2\xb7 ") + categoryName).toUpperCase(), headerArea,
                    TextStyle::label, palette::accent);
    else
        drawInStyle (g, categoryName.toUpperCase(), headerArea, TextStyle::label, palette::text);

    drawInStyle (g, entry.displayName, nameArea, TextStyle::title, palette::textBright);

    g.setFont (fontForStyle (TextStyle::body));
    g.setColour (palette::text);
    g.drawFittedText (entry.description, descriptionArea, juce::Justification::topLeft, descriptionMaxLines);

    paintPreviewBox (g);
    paintSignatureGrid (g);
}

void DetailPanel::paintPreviewBox (juce::Graphics& g)
{
    g.setColour (palette::well);
    g.fillRoundedRectangle (previewBox.toFloat(), cornerRadius);
    g.setColour (palette::line);
    // Pulled in by half a pixel so that the 1 px outline falls on whole pixels inside the box.
    g.drawRoundedRectangle (previewBox.toFloat().reduced (0.5f), cornerRadius, 1.0f);
    drawCaption (g, previewCaptionArea, "SIGNAL PREVIEW", palette::textDim);

    // A large picture is scaled down in proportion and a small one keeps its own size: 696 x 240
    // is drawn at 174 x 60, centred in the 348 x 60 area.
    if (previewImage.isValid())
        g.drawImage (previewImage, previewImageArea.toFloat(),
                     juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    else
        drawInStyle (g, "NO PREVIEW", previewImageArea, TextStyle::label, palette::textDim, juce::Justification::centred);
}

// Needs a shown entry: it reads through the pointer without a check, relying on paint's early
// return.
void DetailPanel::paintSignatureGrid (juce::Graphics& g)
{
    const auto& pairs = shown->signature;
    const auto count = (int) pairs.size();

    if (count == 0)
        return;

    const auto rows = (count + 1) / 2;
    // Few rows share the 96 px block and more rows keep the 44 px minimum. Two pairs give one row
    // of 96 px, four give two of 48, and five give three of 44, ending at 316 + 132 = 448, just
    // above the buttons at 460.
    const auto cellHeight = juce::jmax (signatureMinCellHeight, signatureBlockHeight / juce::jmax (rows, 1));

    for (int i = 0; i < count; ++i)
    {
        // Pairs run left to right, then down: with four pairs, index 3 goes to x = 24 + 186 = 210
        // and y = 316 + 48 = 364.
        const auto x = signatureLeft + signatureColumnWidth * (i % 2);
        const auto y = signatureTop + cellHeight * (i / 2);
        const auto& [label, value] = pairs[(size_t) i];

        drawInStyle (g, label.toUpperCase(), { x, y, signatureColumnWidth, signatureLabelHeight }, TextStyle::label,
                    palette::textDim, juce::Justification::topLeft);
        drawInStyle (g, value, { x, y + signatureLabelHeight, signatureColumnWidth, cellHeight - signatureLabelHeight },
                    TextStyle::value, palette::textBright, juce::Justification::topLeft);
    }
}
} // namespace zelvane::ui::views
