// The picture views: what they display, zooming, panning (including a drag that leaves the view),
// and compare mode moving both compare views together.
#include "EditorTestSupport.h"
#include "editor/ZoomedImageComponent.h"

namespace
{
// Fixture built on ThreeViewsTest, whose mainView, two compare views, shared cropRect and the
// dragging and compareMode flags the tests read and set directly.
class ViewTest : public ThreeViewsTest
{
protected:
    void SetUp() override
    {
        ThreeViewsTest::SetUp();
        // Each of the views gets the same 400 x 300 bounds.
        for (auto& v : views)
            v.setBounds (0, 0, 400, 300);
    }

    // The view displays the part of its picture that starts at (x, y) and is w x h.
    static ::testing::AssertionResult displays (const ZoomedImageComponent& view, juce::Rectangle<int> region)
    {
        // Passes only if the shown image has the region's size and its first and last pixels equal
        // those of the full picture at the region's offset.
        const auto& shown = view.getImage();
        if (shown.getBounds() != juce::Rectangle<int> (region.getWidth(), region.getHeight()))
            return ::testing::AssertionFailure() << "shows " << shown.getWidth() << " x " << shown.getHeight()
                                                 << ", expected " << region.toString();
        for (auto corner : { juce::Point<int> (0, 0), juce::Point<int> (region.getWidth() - 1, region.getHeight() - 1) })
            if (shown.getPixelAt (corner.x, corner.y) != view.fullImage.getPixelAt (region.getX() + corner.x, region.getY() + corner.y))
                return ::testing::AssertionFailure() << "shown pixels are not those of " << region.toString();
        return ::testing::AssertionSuccess();
    }

};

struct ZoomCase
{
    int w, h;
    float delta;
    juce::Rectangle<int> expectedCrop;
};
class ZoomSteps : public ViewTest, public ::testing::WithParamInterface<ZoomCase> {};
} // namespace

TEST_P (ZoomSteps, CropLiesSlightlyAboveAndLeftOfTheCentre)
{
    const auto& c = GetParam();
    mainView->setFullImage (positionCodedImage (c.w, c.h));
    // The crop keeps 1 − zoom of each side, truncated, placed at 0.45 of the space left: for 1000
    // x 800 at 0.5 that is 500 x 400 at (0.45 × 500, 0.45 × 400) = (225, 180), short of the
    // centred (250, 200).
    mainView->zoomBy (c.delta);
    EXPECT_EQ (cropRect, c.expectedCrop);
    EXPECT_TRUE (displays (*mainView, c.expectedCrop));
    // Zoom is capped at 0.8, which is why the 3.0 case crops the same as 0.8.
    EXPECT_LE (mainView->zoom, 0.8f);
}

// For 2609 x 2431 at 0.5 the sizes 1304.5 and 1215.5 truncate to 1304 and 1215, and the expected y
// 546 matches 0.45 × (2431 − 1215.5) ≈ 546.98 truncated.
INSTANTIATE_TEST_SUITE_P (
    Pictures, ZoomSteps,
    ::testing::Values (ZoomCase { 1000, 800, 0.1f, { 45, 36, 900, 720 } },
                       ZoomCase { 1000, 800, 0.5f, { 225, 180, 500, 400 } },
                       ZoomCase { 1000, 800, 0.8f, { 360, 288, 199, 159 } }, // 0.8f is a little above 0.8
                       ZoomCase { 1000, 800, 3.0f, { 360, 288, 199, 159 } }, // held at 0.8
                       ZoomCase { 2609, 2431, 0.5f, { 587, 546, 1304, 1215 } }));

TEST_F (ViewTest, WheelStepsAddUpAndStepsBelowZeroShowTheWholePicture)
{
    const auto picture = positionCodedImage (1000, 800);
    mainView->setFullImage (picture);

    // Five wheel steps of 0.1 add up to a zoom of 0.5, the same crop as a single zoomBy (0.5f).
    for (int i = 0; i < 5; ++i)
        mainView->mouseWheelMove (mouseAt (*mainView, 10, 10), wheelOf (0.1f));
    EXPECT_NEAR (mainView->zoom, 0.5f, 1e-5f);
    EXPECT_NEAR (cropRect.getX(), 225, 1);
    EXPECT_NEAR (cropRect.getWidth(), 500, 1);

    // −0.9 takes the zoom to −0.4, which is held at 0, clearing the crop.
    mainView->mouseWheelMove (mouseAt (*mainView, 10, 10), wheelOf (-0.9f));
    EXPECT_EQ (mainView->zoom, 0.0f);
    EXPECT_TRUE (cropRect.isEmpty());
    // juce::Image equality compares the shared pixel data, so this checks the view shows the full
    // picture itself rather than a copy.
    EXPECT_EQ (mainView->getImage(), mainView->fullImage); // the whole picture, shared pixels
}

TEST_F (ViewTest, SetFullImageKeepsACopyAndShowsTheSharedCrop)
{
    const auto picture = positionCodedImage (300, 200);

    mainView->setFullImage (picture);
    // Different pixel data with equal pixels: the view stores its own copy of the picture.
    EXPECT_NE (mainView->fullImage.getPixelData(), picture.getPixelData());
    EXPECT_TRUE (samePixels (mainView->fullImage, picture));
    // Yet while the crop is empty the shown image shares the caller's pixels, not those of the
    // stored copy.
    EXPECT_EQ (mainView->getImage(), picture); // the given picture itself while the crop is empty

    // cropRect is shared by the views, so setting it here decides what the next setFullImage
    // shows.
    cropRect = { 10, 20, 100, 50 };
    compareRightView->setFullImage (picture);
    EXPECT_TRUE (displays (*compareRightView, cropRect));

    cropRect = { 250, 150, 100, 100 }; // only partly on the picture: the overlap
    compareLeftView->setFullImage (picture);
    // 250..350 by 150..250 overlaps the 300 x 200 picture in 250..300 by 150..200, which is 50 x
    // 50.
    EXPECT_TRUE (displays (*compareLeftView, { 250, 150, 50, 50 }));

    cropRect = { 500, 500, 10, 10 }; // off the picture: nothing to show
    compareLeftView->setFullImage (picture);
    // With no overlap the shown image is left invalid.
    EXPECT_FALSE (compareLeftView->getImage().isValid());
}

namespace
{
struct PanCase
{
    const char* what;
    bool dragging;
    std::vector<juce::Point<int>> pointer; // drag events after a press at (100, 100)
    juce::Point<int> expectedOrigin;
};
class Panning : public ViewTest, public ::testing::WithParamInterface<PanCase> {};
} // namespace

TEST_P (Panning, PictureFollowsThePointerWithinThePicture)
{
    const auto& c = GetParam();
    mainView->setFullImage (positionCodedImage (1000, 800));
    mainView->zoomBy (0.5f); // region (225, 180, 500, 400)
    // Sets the last pointer position that a press at (100, 100) would have left.
    mainView->lastMouseX = 100;
    mainView->lastMouseY = 100;
    // The shared dragging flag decides whether a step is measured from the last position or the
    // pointer position itself is taken as the step.
    dragging = c.dragging;

    for (auto p : c.pointer)
        mainView->panView (mouseAt (*mainView, p.x, p.y));

    EXPECT_EQ (cropRect.getPosition(), c.expectedOrigin) << c.what;
    EXPECT_EQ (cropRect.getWidth(), 500) << c.what;
    EXPECT_TRUE (displays (*mainView, cropRect)) << c.what;
    // lastMouseX follows the pointer after each step.
    EXPECT_EQ (mainView->lastMouseX, c.pointer.back().x) << c.what;
}

// The picture moves against the pointer: 30 right and 20 up takes the origin from (225, 180) to
// (195, 200); the origin is held between 0 and 1000 − 500 = 500 across and 0 and 800 − 400 = 400
// down, so a 1400-pixel drag right ends at x 0.
INSTANTIATE_TEST_SUITE_P (
    Drags, Panning,
    ::testing::Values (
        PanCase { "30 right and 20 up", true, { { 130, 80 } }, { 195, 200 } },
        PanCase { "in several steps", true, { { 110, 95 }, { 120, 90 }, { 130, 80 } }, { 195, 200 } },
        // the pointer is not over the view here, as after it has left the view during a drag:
        // every step is still measured from the previous one
        PanCase { "beyond the view", true, { { 130, 80 }, { 140, 80 }, { 150, 80 } }, { 175, 200 } },
        PanCase { "long drag right stops at the left edge", true, { { 1500, 100 } }, { 0, 180 } },
        PanCase { "long drag left stops at the right edge", true, { { -900, 100 } }, { 500, 180 } },
        PanCase { "long drag down stops at the top", true, { { 100, 900 } }, { 225, 0 } },
        PanCase { "without a press the position is the step", false, { { 30, -20 } }, { 195, 200 } }));

TEST_F (ViewTest, DragOnAnUnzoomedViewMovesNothing)
{
    mainView->setFullImage (positionCodedImage (1000, 800));
    mainView->mouseDown (mouseAt (*mainView, 100, 100));
    // mouseDown sets the shared dragging flag even on an unzoomed view; mouseUp clears it.
    EXPECT_TRUE (dragging);
    mainView->mouseDrag (mouseAt (*mainView, 150, 130));
    EXPECT_TRUE (cropRect.isEmpty());
    // With no zoom the drag neither moves the crop nor updates lastMouseX.
    EXPECT_EQ (mainView->lastMouseX, 100);
    mainView->mouseUp (mouseAt (*mainView, 150, 130));
    EXPECT_FALSE (dragging);
}

TEST_F (ViewTest, SidewaysWheelSnapsADraggedRegionBackToItsZoomPosition)
{
    mainView->setFullImage (positionCodedImage (1000, 800));
    mainView->zoomBy (0.5f);
    mainView->mouseDown (mouseAt (*mainView, 100, 100));
    mainView->mouseDrag (mouseAt (*mainView, 160, 100));
    mainView->mouseUp (mouseAt (*mainView, 160, 100));
    // A 60-pixel drag right takes the origin from 225 to 165.
    ASSERT_EQ (cropRect.getX(), 165);

    // A wheel turn of zero keeps the zoom at 0.5 but recomputes the crop from it, dropping the
    // pan.
    mainView->mouseWheelMove (mouseAt (*mainView, 0, 0), wheelOf (0.0f));
    EXPECT_EQ (cropRect, juce::Rectangle<int> (225, 180, 500, 400));
}

TEST_F (ViewTest, CompareModeZoomsAndDragsBothCompareViewsTogether)
{
    // Compare mode routes wheel and drag events from either compare view to both of them.
    compareMode = true;
    const auto source = positionCodedImage (1000, 800);
    compareLeftView->setFullImage (source);
    compareRightView->setFullImage (source);
    mainView->setFullImage (source);

    // a wheel turn over either view zooms both compare views, never the main view
    compareLeftView->mouseWheelMove (mouseAt (*compareLeftView, 5, 5), wheelOf (0.5f));
    EXPECT_FLOAT_EQ (compareLeftView->zoom, 0.5f);
    EXPECT_FLOAT_EQ (compareRightView->zoom, 0.5f);
    EXPECT_EQ (mainView->zoom, 0.0f);

    compareRightView->mouseDown (mouseAt (*compareRightView, 100, 100));
    compareRightView->mouseDrag (mouseAt (*compareRightView, 130, 80));
    compareRightView->mouseUp (mouseAt (*compareRightView, 130, 80));

    for (auto* v : { compareLeftView, compareRightView })
    {
        // A drag of 30 right and 20 up takes both from (225, 180) to (195, 200), as in the
        // single-view panning cases.
        EXPECT_FLOAT_EQ (v->viewX, 195.0f);
        EXPECT_FLOAT_EQ (v->viewY, 200.0f);
        EXPECT_TRUE (displays (*v, { 195, 200, 500, 400 }));
    }
    // The shared crop follows the compare views while the main view stays unzoomed.
    EXPECT_EQ (cropRect, juce::Rectangle<int> (195, 200, 500, 400));
    EXPECT_EQ (mainView->zoom, 0.0f);
}

TEST_F (ViewTest, PaintFitsThePictureCentredOnTheViewColour)
{
    ZoomedImageComponent view;
    view.setBounds (0, 0, 400, 400);
    view.setFullImage (solidImage (100, 50, juce::Colours::red)); // drawn at (0, 100, 400, 200)

    juce::Image canvas (juce::Image::RGB, 400, 400, true);
    {
        juce::Graphics g (canvas);
        view.paint (g);
    }
    const juce::Colour background (0xff282828);
    // Pixels two rows either side of y 100 and y 300 check both edges of the 400 x 200 fitted
    // picture, which is 100 x 50 scaled by 4 and centred vertically.
    EXPECT_TRUE (colourNear (canvas.getPixelAt (200, 98), background));
    EXPECT_TRUE (colourNear (canvas.getPixelAt (200, 102), juce::Colours::red));
    EXPECT_TRUE (colourNear (canvas.getPixelAt (2, 297), juce::Colours::red));
    EXPECT_TRUE (colourNear (canvas.getPixelAt (200, 302), background));

    // A view with no picture paints only the background colour.
    ZoomedImageComponent empty;
    empty.setBounds (0, 0, 40, 40);
    juce::Image blank (juce::Image::RGB, 40, 40, true);
    {
        juce::Graphics g (blank);
        empty.paint (g);
    }
    EXPECT_TRUE (colourNear (blank.getPixelAt (20, 20), background));
}
