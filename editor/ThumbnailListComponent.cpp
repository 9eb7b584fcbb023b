#include "ThumbnailListComponent.h"
#include "EffectLabelText.h"
#include "MemoryShortage.h"
#include "ThumbnailWithSlider.h"
#include "../effects/Effects.h"
#include "pictures/PictureMemory.h"

namespace
{
const juce::Colour rowColour { 0xff1e1e1e };
const juce::Colour nameColour { 0xff9ea9bd };

bool isTableRow (int row)
{
    return row >= 0 && row < (int) effectTable.size();
}
} // namespace

ThumbnailListComponent::ThumbnailListComponent()
{
    const auto startupPicture = juce::ImageCache::getFromMemory (startupJpeg, (int) startupJpegSize);
    sourceImage = copyIntoPictureMemory (startupPicture);
    makeThumbnailBase();
    onRefreshThumbnails = std::bind (&ThumbnailListComponent::refreshThumbnails, this);
    listBox.setModel (this);
    addAndMakeVisible (listBox);
    rebuildThumbnails();
}

ThumbnailListComponent::~ThumbnailListComponent() = default;

void ThumbnailListComponent::resized()
{
    listBox.setBounds (0, 0, getWidth(), getHeight());
    listBox.setRowHeight (getWidth());
}

int ThumbnailListComponent::getNumRows()
{
    return (int) effectTable.size();
}

juce::Component* ThumbnailListComponent::refreshComponentForRow (int rowNumber, bool isRowSelected,
                                                                 juce::Component* existing)
{
    // The list box keeps a few row slots and hands each the rows that share its place modulo their
    // number, so a jump (Home, End, a page) can bring the slot of the old row's slider to the new
    // row: that slider, its value and its strength belong to the old row and go with it.
    if (auto* slider = dynamic_cast<ThumbnailWithSlider*> (existing); slider != nullptr && slider->row != rowNumber)
    {
        slider->setVisible (false);
        delete slider;
        existing = nullptr;
    }

    if (existing != nullptr && ! isRowSelected)
    {
        existing->setVisible (false);
        delete existing;
        return nullptr;
    }

    if (existing == nullptr && isRowSelected)
        return makeSliderFor (rowNumber);

    return existing;
}

ThumbnailWithSlider* ThumbnailListComponent::makeSliderFor (int rowNumber)
{
    // The row that is still selected came back into view: its slider is made again at the
    // strength that the result already shows. A newly selected row starts at full strength.
    auto* slider = rowNumber == selectedRow
                       ? new ThumbnailWithSlider (intensity * 10.0f, ThumbnailWithSlider::FirstValue::alreadyShown)
                       : new ThumbnailWithSlider (10.0f);
    slider->row = rowNumber;
    return slider;
}

void ThumbnailListComponent::selectedRowsChanged (int lastRowSelected)
{
    // A strength still waiting to be composed was the previous row's: the new row's slider composes
    // its own first value with the new effect picture, and without a selection there is nothing to show.
    compositionPending = false;
    selectedRow = lastRowSelected;

    if (! isTableRow (lastRowSelected))
        return;

    // Without memory for the new effect picture the result on screen stays, and so do the row and
    // the slider that describe it: the new row's slider goes before its first value arrives.
    if (! makeEffectPicture (effectTable[(size_t) lastRowSelected].first))
    {
        goBackToShownRow();
        memoryShortageToTell = true;
        triggerAsyncUpdate();
    }
}

void ThumbnailListComponent::stepRefusedForMemory()
{
    memoryShortageToTell = true;
    triggerAsyncUpdate();
}

void ThumbnailListComponent::handleAsyncUpdate()
{
    if (selectedRow != shownRow)
        goBackToShownRow();

    if (std::exchange (memoryShortageToTell, false))
        tellNotEnoughMemory (MemoryShortageTexts::applyEffectMessage);
}

void ThumbnailListComponent::goBackToShownRow()
{
    // The effect picture, if any, is the refused row's: the shown row's is made again at its next step.
    if (selectedRow != shownRow)
        effectImage = {};

    intensity = shownIntensity;
    selectedRow = shownRow;

    // The shown row's slider is made at the strength the result shows, as for a row back in view.
    juce::SparseSet<int> rows;

    if (isTableRow (shownRow))
        rows.addRange ({ shownRow, shownRow + 1 });

    listBox.setSelectedRows (rows, juce::dontSendNotification);

    if (isTableRow (shownRow))
        listBox.scrollToEnsureRowIsOnscreen (shownRow);

    // The refused row's slider, gone now, may have left its first value waiting: it has no place
    // on the row that the result shows.
    compositionPending = false;

    displayedEffectNumber = isTableRow (shownRow) ? shownRow + 1 : 0;

    if (effectLabel != nullptr)
        effectLabel->setText (effectLabelText(), juce::dontSendNotification);
}

void ThumbnailListComponent::paintListBoxItem (int rowNumber, juce::Graphics& g, int w, int h, bool rowIsSelected)
{
    g.setColour (rowColour);
    g.fillRect (0, 0, w, h);

    if (! isTableRow (rowNumber))
        return;

    const auto& [thumbnail, name] = thumbnails[(size_t) rowNumber];

    g.drawImage (thumbnail, juce::Rectangle<float> (5.0f, 5.0f, (float) (w - 10), (float) (h - 10)),
                 juce::RectanglePlacement::fillDestination);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), 14.0f);
    g.drawRoundedRectangle (juce::Rectangle<float> (7.0f, 7.0f, (float) (w - 14), (float) (h - 14)), 15.0f, 14.0f);

    if (rowIsSelected)
    {
        displayedEffectNumber = rowNumber + 1;
        if (effectLabel != nullptr)
            effectLabel->setText (effectLabelText(), juce::dontSendNotification);

        g.setOpacity (0.5f);
        g.fillRect (0, 0, w, h);
        g.setColour (nameColour);
        g.drawText (name, juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) (h / 2)),
                    juce::Justification::centred, true);
    }
    else
    {
        const int bx = (int) (w / 4.5);
        const int by = h / 6;
        const int bw = juce::jmax (0, w - 2 * bx);
        const int bh = juce::jmax (0, h / 2 - 2 * by);

        g.setOpacity (0.8f);
        g.fillRect (bx, by, bw, bh);
        g.setColour (nameColour);
        g.drawText (name, juce::Rectangle<float> ((float) bx, (float) by, (float) bw, (float) bh),
                    juce::Justification::centred, true);
    }
}

void ThumbnailListComponent::refreshThumbnails()
{
    auto fresh = thumbnailsOfEveryEffect();
    listBox.deselectAllRows();
    listBox.scrollToEnsureRowIsOnscreen (0);
    thumbnails = std::move (fresh);
    repaint();
}

void ThumbnailListComponent::rebuildThumbnails()
{
    thumbnails = thumbnailsOfEveryEffect();
    repaint();
}

std::vector<std::pair<juce::Image, juce::String>> ThumbnailListComponent::thumbnailsOfEveryEffect()
{
    std::vector<std::pair<juce::Image, juce::String>> made;

    for (const auto& [effectNumber, displayName] : effectTable)
    {
        auto thumbnail = thumbnailBase.createCopy();
        applyEffect (thumbnail, effectNumber);
        made.emplace_back (thumbnail, displayName);
    }

    return made;
}
