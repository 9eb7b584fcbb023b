// The effect list: the label text, the row components, selection handling, row painting,
// the thumbnails and the order in which a new selection reaches the result picture.
#include "EditorTestSupport.h"
#include "editor/EffectLabelText.h"
#include "editor/RightComponentsSidePanel.h"
#include "editor/ThumbnailListComponent.h"
#include "editor/ThumbnailWithSlider.h"
#include "editor/ZoomedImageComponent.h"
#include <memory>

namespace
{
// Background of a painted row; the frame, the name band's tint and the darkening of a selected row
// are all measured against it.
const juce::Colour rowColour { 0xff1e1e1e };

struct LabelCase
{
    int number;
    const char* expected;
};
// Resets the shared state around each case, because the label text is read from the shared
// displayedEffectNumber.
class EffectLabel : public SharedStateTest, public ::testing::WithParamInterface<LabelCase> {};
} // namespace

// The number is shown as it is, with no clamping: 25 and -3 come out as "25 / 20" and "-3 / 20".
TEST_P (EffectLabel, ShowsTheDisplayedNumberOutOfTwenty)
{
    displayedEffectNumber = GetParam().number;
    EXPECT_EQ (effectLabelText(), juce::String (GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P (Numbers, EffectLabel,
                          ::testing::Values (LabelCase { 0, "Effect: 0 / 20" }, LabelCase { 7, "Effect: 7 / 20" },
                                             LabelCase { 20, "Effect: 20 / 20" }, LabelCase { 25, "Effect: 25 / 20" },
                                             LabelCase { -3, "Effect: -3 / 20" }));

// The list as the window builds it, with three views to show results in.
class EffectListTest : public ThreeViewsTest
{
protected:
    // The views are published before the list is built, and building the list loads the startup
    // picture and the thumbnails. With a 600-pixel view and 180-pixel rows, only rows 0 to 3 can
    // be on screen.
    void SetUp() override
    {
        ThreeViewsTest::SetUp();
        list = std::make_unique<ThumbnailListComponent>();
        list->setBounds (0, 0, 180, 600);
    }

    // The list is destroyed first, while the shared state it was built with still holds;
    // ThreeViewsTest adds nothing to tear down, so the shared reset is called directly.
    void TearDown() override
    {
        list.reset();
        SharedStateTest::TearDown();
    }

    // The canvas is one row's size, 180 by 180, so every pixel checked in the tests is in row
    // coordinates.
    juce::Image paintRow (int row, bool selected)
    {
        juce::Image canvas (juce::Image::RGB, 180, 180, true);
        juce::Graphics g (canvas);
        list->paintListBoxItem (row, g, 180, 180, selected);
        return canvas;
    }

    // Null when the row has no component, for instance when it is off screen, or when its
    // component is not a slider.
    ThumbnailWithSlider* sliderOfRow (int row)
    {
        return dynamic_cast<ThumbnailWithSlider*> (list->listBox.getComponentForRowNumber (row));
    }

    // Scrolls the list down until `row` has left the view (its slider goes), then back to the top.
    void scrollAwayAndBack (int row)
    {
        // Bringing row 15 on screen pushes the low rows out of view, and the list must free the
        // row's component. Scrolling back to the top makes the list build the row's component
        // again.
        list->listBox.scrollToEnsureRowIsOnscreen (15);
        ASSERT_EQ (list->listBox.getComponentForRowNumber (row), nullptr);
        list->listBox.scrollToEnsureRowIsOnscreen (0);
    }

    std::unique_ptr<ThumbnailListComponent> list;
    // Magenta matches no effect, so a result still equal to the marker shows that nothing has been
    // composed since the marker was set.
    const juce::Image marker = solidImage (40, 30, juce::Colours::magenta);
};

TEST_F (EffectListTest, ConstructionLoadsTheStartupPictureAndOneThumbnailPerEffect)
{
    // The startup picture's size and a thumbnail base 150 pixels wide; each thumbnail must equal
    // its table entry's effect applied to a copy of that base, under the entry's name.
    EXPECT_EQ (sourceImage.getWidth(), 2609);
    EXPECT_EQ (sourceImage.getHeight(), 2431);
    EXPECT_EQ (thumbnailBase.getWidth(), 150);
    EXPECT_EQ (list->getNumRows(), 20);
    // ASSERT, not EXPECT, because the loop below indexes both containers by the same row.
    ASSERT_EQ (list->thumbnails.size(), effectTable.size());
    for (size_t r = 0; r < effectTable.size(); ++r)
    {
        EXPECT_EQ (list->thumbnails[r].second, effectTable[r].second);
        auto expected = thumbnailBase.createCopy();
        applyEffect (expected, effectTable[r].first);
        EXPECT_TRUE (samePixels (list->thumbnails[r].first, expected)) << "row " << r;
    }
    // Building the list hooks up the refresh callback that the refresh tests call.
    EXPECT_TRUE (static_cast<bool> (onRefreshThumbnails));
    EXPECT_EQ (list->listBox.getModel(), list.get());
    EXPECT_EQ (list->listBox.getRowHeight(), 180);
}

namespace
{
// Raises the given flag when it is destroyed, to show whether refreshComponentForRow deleted the
// existing component it was handed.
struct DeletionWatcher : juce::Component
{
    explicit DeletionWatcher (bool& flag) : deleted (flag) {}
    ~DeletionWatcher() override { deleted = true; }
    bool& deleted;
};

// selectedRowBefore and intensityBefore are put into the shared state before the call. A new
// slider's expected value is on a 0 to 10 scale, the strength times 10.
struct RowComponentCase
{
    const char* what;
    bool hasExisting;
    bool selected;
    int row, selectedRowBefore;
    float intensityBefore;
    enum Outcome { none, sameExisting, newSlider } outcome;
    float expectedSliderValue;
};
class RowComponents : public EffectListTest, public ::testing::WithParamInterface<RowComponentCase> {};
} // namespace

TEST_P (RowComponents, OnlyTheSelectedRowHoldsASlider)
{
    const auto& c = GetParam();
    selectedRow = c.selectedRowBefore;
    intensity = c.intensityBefore;

    bool existingDeleted = false;
    juce::Component* existing = c.hasExisting ? new DeletionWatcher (existingDeleted) : nullptr;

    // The result is owned here, so a kept or newly made component is deleted when the test ends;
    // in the none case the call itself must have deleted the existing one.
    std::unique_ptr<juce::Component> result (list->refreshComponentForRow (c.row, c.selected, existing));

    switch (c.outcome)
    {
        case RowComponentCase::none:
            EXPECT_EQ (result, nullptr) << c.what;
            EXPECT_EQ (existingDeleted, c.hasExisting) << c.what;
            break;
        case RowComponentCase::sameExisting:
            EXPECT_EQ (result.get(), existing) << c.what;
            EXPECT_FALSE (existingDeleted) << c.what;
            break;
        case RowComponentCase::newSlider:
        {
            auto* slider = dynamic_cast<ThumbnailWithSlider*> (result.get());
            ASSERT_NE (slider, nullptr) << c.what;
            EXPECT_DOUBLE_EQ (slider->slider.getValue(), (double) c.expectedSliderValue) << c.what;
            break;
        }
    }
}

// A row other than the previous selection gets a slider at 10 whatever the strength, while
// remaking the slider of the row already selected takes the strength: 0.42 gives 4.2.
INSTANTIATE_TEST_SUITE_P (
    Cases, RowComponents,
    ::testing::Values (
        RowComponentCase { "unselected row without component", false, false, 3, -1, 1.0f, RowComponentCase::none, 0 },
        RowComponentCase { "unselected row loses its slider", true, false, 3, 3, 0.5f, RowComponentCase::none, 0 },
        RowComponentCase { "selected row keeps its slider", true, true, 3, 3, 0.5f, RowComponentCase::sameExisting, 0 },
        RowComponentCase { "newly selected row starts at 10", false, true, 4, 3, 0.33f, RowComponentCase::newSlider, 10.0f },
        RowComponentCase { "first selection starts at 10", false, true, 0, -1, 0.2f, RowComponentCase::newSlider, 10.0f },
        RowComponentCase { "remade slider of the selected row keeps the strength", false, true, 5, 5, 0.42f,
                           RowComponentCase::newSlider, 0.42f * 10.0f },
        RowComponentCase { "remade slider at strength 0", false, true, 5, 5, 0.0f, RowComponentCase::newSlider, 0.0f }));

// Each selection must set selectedRow and fill effectImage from a fresh copy, so the effect never
// reaches the source's pixels.
TEST_F (EffectListTest, SelectingATableRowAppliesItsEffectToACopyOfTheSource)
{
    sourceImage = positionCodedImage (64, 48);
    const auto sourceBefore = sourceImage.createCopy();

    for (int row : { 6, 0, 19 })
    {
        list->selectedRowsChanged (row);
        EXPECT_EQ (selectedRow, row);
        auto expected = sourceBefore.createCopy();
        applyEffect (expected, effectTable[(size_t) row].first);
        EXPECT_TRUE (samePixels (effectImage, expected)) << "row " << row;
        EXPECT_NE (effectImage.getPixelData(), sourceImage.getPixelData());
        EXPECT_TRUE (samePixels (sourceImage, sourceBefore)) << "the source must stay untouched";
    }
    // Table rows do not follow effect ids: row 6 holds effect 2.
    EXPECT_EQ (effectTable[6].first, 2); // "Pavo [7]"
}

// Only rows 0 to 19 index the table; any other row is stored in selectedRow, while effectImage
// keeps the same pixel buffer it got for row 2.
TEST_F (EffectListTest, RowsOutsideTheTableAreOnlyStored)
{
    sourceImage = positionCodedImage (32, 32);
    list->selectedRowsChanged (2);
    const auto* effectPixels = effectImage.getPixelData();
    ASSERT_NE (effectPixels, nullptr);

    for (int row : { -1, 20, 25, -7 })
    {
        list->selectedRowsChanged (row);
        EXPECT_EQ (selectedRow, row);
        EXPECT_EQ (effectImage.getPixelData(), effectPixels) << "row " << row;
    }
}

// An unselected row: a 14-pixel frame, then the thumbnail, with the name band at (40, 30, 100, 30)
// tinted by the row colour at 0.8. For red, the red channel is about 255 x 0.2 + 30 x 0.8 = 75 and
// the green and blue about 24.
TEST_F (EffectListTest, UnselectedRowShowsThumbnailInsideFrameWithNameBand)
{
    const juce::Colour red (0xffff0000);
    list->thumbnails[0].first = solidImage (150, 150, red);
    const auto row = paintRow (0, false);

    EXPECT_TRUE (colourNear (row.getPixelAt (3, 3), rowColour));       // 14-pixel frame
    EXPECT_TRUE (colourNear (row.getPixelAt (176, 90), rowColour));
    EXPECT_TRUE (colourNear (row.getPixelAt (20, 100), red));          // the thumbnail
    EXPECT_TRUE (colourNear (row.getPixelAt (90, 150), red));
    EXPECT_TRUE (colourNear (row.getPixelAt (30, 45), red));           // left of the band (40, 30, 100, 30)
    // the band's corner: 0xff1e1e1e at opacity 0.8 over red
    EXPECT_TRUE (colourNear (row.getPixelAt (41, 31), red.interpolatedWith (rowColour, 0.8f), 3));
    EXPECT_TRUE (colourNear (row.getPixelAt (41, 62), red));           // just below the band
    EXPECT_EQ (displayedEffectNumber, 0);                              // unselected rows leave the label alone
}

// Painting a selected row sets displayedEffectNumber to the row plus one (6 gives 7) and writes
// the published label. The whole thumbnail is mixed halfway toward the row colour, giving a red of
// about 142, and it has no name band.
TEST_F (EffectListTest, SelectedRowIsDarkenedAndUpdatesTheEffectLabel)
{
    const juce::Colour red (0xffff0000);
    juce::Label label;
    effectLabel = &label;
    list->thumbnails[6].first = solidImage (150, 150, red);
    const auto row = paintRow (6, true);

    EXPECT_EQ (displayedEffectNumber, 7);
    EXPECT_EQ (label.getText(), juce::String ("Effect: 7 / 20"));
    EXPECT_TRUE (colourNear (row.getPixelAt (20, 150), red.interpolatedWith (rowColour, 0.5f), 3));
    EXPECT_TRUE (colourNear (row.getPixelAt (41, 31), red.interpolatedWith (rowColour, 0.5f), 3)); // no band
    EXPECT_TRUE (colourNear (row.getPixelAt (3, 3), rowColour));
}

// Rows 20 and 21 and -1 have no table entry, so even the middle of the row stays the background
// colour.
TEST_F (EffectListTest, RowsOutsideTheTablePaintOnlyTheBackground)
{
    for (int rowNumber : { 20, 21, -1 })
    {
        const auto row = paintRow (rowNumber, false);
        for (auto p : { juce::Point<int> (90, 90), juce::Point<int> (20, 100), juce::Point<int> (45, 35) })
            EXPECT_TRUE (colourNear (row.getPixelAt (p.x, p.y), rowColour)) << "row " << rowNumber;
    }
}

// selectRow makes row 1's slider at 10, and its label reads 100 % at once. intensity and the
// result change only when the slider's queued value arrives through the message loop.
TEST_F (EffectListTest, ANewSelectionReachesTheResultOnlyThroughTheQueuedFirstValue)
{
    sourceImage = positionCodedImage (40, 30);
    resultImage = sourceImage.createCopy();
    const auto resultBefore = resultImage;
    intensity = 0.3f;

    list->listBox.selectRow (1);

    // the row has its slider and the new effect picture, but nothing is composed yet
    auto* slider = dynamic_cast<ThumbnailWithSlider*> (list->listBox.getComponentForRowNumber (1));
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (selectedRow, 1);
    // resultBefore shares resultImage's pixel data, so an unchanged pointer shows that resultImage
    // has not been given a new picture yet.
    EXPECT_EQ (resultImage.getPixelData(), resultBefore.getPixelData());
    EXPECT_EQ (slider->percentLabel.getText(), juce::String ("100%")); // the label shows the value at once

    runMessageLoopBriefly();

    EXPECT_FLOAT_EQ (intensity, 1.0f);
    EXPECT_EQ (slider->percentLabel.getText(), juce::String ("100%"));
    // at full strength with no watermark shape loaded the result is the new effect picture
    auto expected = sourceImage.createCopy();
    applyEffect (expected, effectTable[1].first);
    EXPECT_TRUE (samePixels (resultImage, expected));
    EXPECT_TRUE (samePixels (mainView->fullImage, expected));
    EXPECT_TRUE (samePixels (compareRightView->fullImage, expected));
}

// Refreshing after a source change must drop the selection and its slider, and rebuild each
// thumbnail from the new base.
TEST_F (EffectListTest, RefreshClearsTheSelectionAndRebuildsFromTheNewThumbnailSource)
{
    list->listBox.selectRow (3);
    runMessageLoopBriefly();
    ASSERT_EQ (selectedRow, 3);

    sourceImage = solidImage (300, 200, juce::Colour (0xff336699));
    makeThumbnailBase();
    onRefreshThumbnails();

    EXPECT_EQ (selectedRow, -1);
    EXPECT_EQ (list->listBox.getNumSelectedRows(), 0);
    EXPECT_EQ (list->listBox.getComponentForRowNumber (3), nullptr);
    auto expected = thumbnailBase.createCopy();
    applyEffect (expected, effectTable[3].first);
    EXPECT_TRUE (samePixels (list->thumbnails[3].first, expected));
}

// Refreshing must scroll the list back to its top: the point (90, 90) then falls in row 0.
TEST_F (EffectListTest, RefreshBringsTheListBackToItsTop)
{
    list->listBox.scrollToEnsureRowIsOnscreen (15);
    ASSERT_GT (list->listBox.getViewport()->getViewPositionY(), 0);

    onRefreshThumbnails();

    EXPECT_EQ (list->listBox.getViewport()->getViewPositionY(), 0);
    EXPECT_EQ (list->listBox.getRowContainingPosition (90, 90), 0);
}

// Only the panel's own list exists in this test. At 180 by 700, the label takes the top 30 pixels,
// indented by 8, and the list fills the remaining 670.
TEST_F (EffectListTest, RightPanelPublishesItsLabelAndPlacesLabelAboveList)
{
    list.reset();
    RightComponentsSidePanel panel;
    EXPECT_EQ (effectLabel, &panel.effectNumberLabel);
    EXPECT_EQ (panel.effectNumberLabel.getText(), juce::String ("Effect: 0 / 20"));
    EXPECT_EQ (panel.effectNumberLabel.findColour (juce::Label::textColourId), juce::Colour (0xff9ea9bd));

    panel.setSize (180, 700);
    EXPECT_EQ (panel.effectNumberLabel.getBounds(), juce::Rectangle<int> (8, 0, 180, 30));
    EXPECT_EQ (panel.thumbnailList.getBounds(), juce::Rectangle<int> (0, 30, 180, 670));
    EXPECT_EQ (panel.thumbnailList.listBox.getBounds(), juce::Rectangle<int> (0, 0, 180, 670));
}

namespace
{
struct RemadeSliderCase
{
    float strength;
    const char* percent;
};
class RemadeSlider : public EffectListTest, public ::testing::WithParamInterface<RemadeSliderCase> {};
} // namespace

TEST_P (RemadeSlider, TheStillSelectedRowBackInViewShowsItsStrengthAndComposesNothing)
{
    const float strength = GetParam().strength;
    sourceImage = positionCodedImage (40, 30);
    list->listBox.selectRow (1);
    runMessageLoopBriefly();
    ASSERT_NE (sliderOfRow (1), nullptr);
    // Sent synchronously, so the slider's strength reaches intensity before the ASSERT, without
    // the message loop.
    sliderOfRow (1)->slider.setValue (strength * 10.0f, juce::sendNotificationSync);
    ASSERT_FLOAT_EQ (intensity, strength);
    resultImage = marker.createCopy();

    scrollAwayAndBack (1);

    auto* remade = sliderOfRow (1);
    ASSERT_NE (remade, nullptr);
    EXPECT_EQ (remade->percentLabel.getText(), juce::String (GetParam().percent)) << "at once";
    runMessageLoopBriefly();
    EXPECT_EQ (remade->percentLabel.getText(), juce::String (GetParam().percent));
    EXPECT_DOUBLE_EQ (remade->slider.getValue(), (double) (strength * 10.0f));
    EXPECT_FLOAT_EQ (intensity, strength);
    EXPECT_TRUE (samePixels (resultImage, marker)) << "nothing changed, so nothing is composed";
}

INSTANTIATE_TEST_SUITE_P (Strengths, RemadeSlider,
                          ::testing::Values (RemadeSliderCase { 0.0f, "0%" }, RemadeSliderCase { 0.42f, "42%" },
                                             RemadeSliderCase { 1.0f, "100%" }));

TEST_F (EffectListTest, ASelectionThatLeftTheViewBeforeItsFirstValueIsComposedWhenItComesBack)
{
    sourceImage = positionCodedImage (40, 30);
    // The marker is set before the selection, so any composition of the selection replaces it.
    resultImage = marker.createCopy();
    watermarkEnabled = false;
    intensity = 0.3f;
    // On the desktop and visible, the list gets the window frames that runFramesUntilComposed
    // waits for; it is taken off the desktop at the end.
    list->addToDesktop (0);
    list->setVisible (true);

    list->listBox.selectRow (1);
    // The new slider is deleted before its queued value of 10 arrives. The remade slider then
    // reads 30 %, the strength set before the selection, not the 100 % a new selection starts at.
    scrollAwayAndBack (1); // before the new slider's first value arrived
    runFramesUntilComposed (marker);

    ASSERT_FALSE (samePixels (resultImage, marker)) << "the selection never reached the result";
    ASSERT_NE (sliderOfRow (1), nullptr);
    EXPECT_EQ (sliderOfRow (1)->percentLabel.getText(), juce::String ("30%"));
    auto expectedEffect = sourceImage.createCopy();
    applyEffect (expectedEffect, effectTable[1].first);
    EXPECT_TRUE (samePixels (effectImage, expectedEffect));
    EXPECT_TRUE (resultIsTheCompositionOfTheStrength());
    list->removeFromDesktop();
}

TEST_F (EffectListTest, ADragCutShortByTheRowLeavingTheViewIsComposedWhenItComesBack)
{
    sourceImage = positionCodedImage (40, 30);
    watermarkEnabled = false;
    list->addToDesktop (0);
    list->setVisible (true);
    list->listBox.selectRow (1);
    runMessageLoopBriefly();
    auto* slider = sliderOfRow (1);
    ASSERT_NE (slider, nullptr);
    // The marker goes in after the first value has been delivered, so only composition caused by
    // the drag can replace it.
    resultImage = marker.createCopy();

    // the knob pressed at 100 % and dragged to about 40 %, then the row leaves the view at once
    const int right = slider->slider.getWidth() - 12;
    // Pressed 12 pixels in from the right end, the 100 % end, then dragged four tenths of the way
    // along the track. For a 200-pixel slider, right is 188 and the drag ends at 12 + 176 x 4 / 10
    // = 82.
    slider->slider.mouseDown (mouseAt (slider->slider, right, 30));
    slider->slider.mouseDrag (mouseAt (slider->slider, 12 + (right - 12) * 4 / 10, 30));
    // intensity follows the knob during the drag, so this is the strength the returning row must
    // compose with.
    const float dragged = intensity;
    ASSERT_LT (dragged, 0.5f);
    scrollAwayAndBack (1);
    runFramesUntilComposed (marker);

    ASSERT_FALSE (samePixels (resultImage, marker)) << "the dragged value never reached the result";
    EXPECT_FLOAT_EQ (intensity, dragged);
    EXPECT_TRUE (resultIsTheCompositionOfTheStrength());
    list->removeFromDesktop();
}
