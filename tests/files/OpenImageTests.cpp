// Opening a picture file: a good picture becomes the editor's new source picture and everything
// starts over from it; a bad one shows the "Invalid Image" box and changes nothing at all.

#include "EditorContentFixture.h"
#include "ModalBoxAnswerer.h"

#include "editor/EffectLabelText.h"
#include "editor/ImageFileActions.h"
#include "codecs/PictureDecoding.h"
#include "pictures/PictureMemory.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/AddressSpaceLimit.h"

#include <functional>
#include <optional>

namespace
{
struct OpenCase
{
    const char* fileName;
    std::function<Bytes()> bytes;
};

std::vector<juce::PixelARGB> greyPalette()
{
    std::vector<juce::PixelARGB> palette;
    for (int i = 0; i < 256; ++i)
        palette.emplace_back (0xff, (juce::uint8) i, (juce::uint8) i, (juce::uint8) (255 - i));
    return palette;
}

Bytes smallGif (int width, int height)
{
    std::vector<std::uint8_t> indices;
    for (int i = 0; i < width * height; ++i)
        indices.push_back ((std::uint8_t) ((i * 7) & 0xff));
    return encodeGif (width, height, greyPalette(), indices);
}

// Everything that Open may change, as it stands.
struct EditorSnapshot
{
    juce::Image source, effect, result, thumbnailSource;
    std::vector<juce::Image> viewPictures, shownPictures;
    std::vector<float> zooms;
    juce::Rectangle<int> crop;
    juce::String label;
    int shownEffectNumber, selectedListRow;
    float strength;
    bool watermark, comparing;
    std::vector<juce::Image> thumbnails;
};

EditorSnapshot snapshot (MainComponent& content)
{
    EditorSnapshot s { sourceImage, effectImage, resultImage, thumbnailBase, {}, {}, {}, cropRect,
                       effectLabel->getText(), displayedEffectNumber,
                       content.rightPanel.thumbnailList.listBox.getSelectedRow(), intensity, watermarkEnabled,
                       compareMode, {} };

    for (auto* view : { &content.mainViewComponent, &content.compareLeftComponent, &content.compareRightComponent })
    {
        s.viewPictures.push_back (view->fullImage);
        s.shownPictures.push_back (view->getImage());
        s.zooms.push_back (view->zoom);
    }

    for (const auto& row : content.rightPanel.thumbnailList.thumbnails)
        s.thumbnails.push_back (row.first);

    return s;
}

juce::String viewWindowOf (const ZoomedImageComponent& view)
{
    return juce::Rectangle<float> (view.viewX, view.viewY, view.viewW, view.viewH).toString();
}

// Same pixel storage, not merely equal pixels: nothing was replaced.
bool samePicture (const juce::Image& a, const juce::Image& b)
{
    return a.getPixelData() == b.getPixelData();
}
} // namespace

class OpeningPictures : public EditorContentFixture
{
protected:
    // Puts the editor into a used state: an effect chosen, a view zoomed and dragged (the press
    // not yet released), strength and toggles changed.
    void useTheEditor()
    {
        list().listBox.selectRow (3);
        runQueuedMessages();
        content->mainViewComponent.zoomBy (0.3f);
        content->mainViewComponent.mouseDown (mouseAt (content->mainViewComponent, 100, 80));
        content->mainViewComponent.mouseDrag (mouseAt (content->mainViewComponent, 70, 60));
        displayedEffectNumber = 4;
        effectLabel->setText (effectLabelText(), juce::dontSendNotification);
        intensity = 0.4f;
        watermarkEnabled = false;
        compareMode = true;
        ASSERT_FALSE (cropRect.isEmpty());
    }

    // Opens the case's file in a used editor: one "Invalid Image" box with `message` and an "OK"
    // button is shown, and nothing else changes. With a `headroom`, the Open runs while the process
    // may map only that many bytes more, and no picture memory is held for reuse.
    void expectRefused (const OpenCase& c, const juce::String& message, std::size_t headroom = 0)
    {
        SCOPED_TRACE (c.fileName);
        useTheEditor();
        const auto before = snapshot (*content);
        const auto file = scratch.write (c.fileName, c.bytes());

        ModalBoxAnswerer user;
        std::optional<AddressSpaceLimit> limit;

        if (headroom > 0)
        {
            {
                // A picture of another large size gives the held blocks back.
                const juce::Image otherSize (juce::Image::RGB, 1111, 999, false, PictureImageType());
            }
            ASSERT_EQ (PictureMemory::heldBytes(), 0u);
            limit.emplace (headroom);
            ASSERT_TRUE (limit->active);
        }

        EXPECT_EQ (openImageFile (file), OpenOutcome::invalid);
        limit.reset();

        ASSERT_EQ (user.seen.size(), 1u);
        EXPECT_EQ (user.seen[0].title, "Invalid Image");
        EXPECT_EQ (user.seen[0].accessibleText, "Invalid Image. " + message);
        EXPECT_EQ (user.seen[0].buttons, juce::StringArray ("OK"));
        expectNothingChanged (before);
    }

    void expectNothingChanged (const EditorSnapshot& before)
    {
        const auto after = snapshot (*content);
        EXPECT_TRUE (samePicture (after.source, before.source));
        EXPECT_TRUE (samePicture (after.effect, before.effect));
        EXPECT_TRUE (samePicture (after.result, before.result));
        EXPECT_TRUE (samePicture (after.thumbnailSource, before.thumbnailSource));

        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_TRUE (samePicture (after.viewPictures[i], before.viewPictures[i])) << "view " << i;
            EXPECT_EQ (after.shownPictures[i].getBounds(), before.shownPictures[i].getBounds()) << "view " << i;
            EXPECT_EQ (after.zooms[i], before.zooms[i]) << "view " << i;
        }

        for (size_t row = 0; row < before.thumbnails.size(); ++row)
            EXPECT_TRUE (samePicture (after.thumbnails[row], before.thumbnails[row])) << "row " << row;

        EXPECT_EQ (after.crop, before.crop);
        EXPECT_EQ (after.label, before.label);
        EXPECT_EQ (after.shownEffectNumber, before.shownEffectNumber);
        EXPECT_EQ (after.selectedListRow, before.selectedListRow);
    }
};

TEST_F (OpeningPictures, APictureFileMakesTheEditorStartOverFromIt)
{
    const std::vector<OpenCase> cases {
        { "photo.jpg", [] { return encodeJpeg (makeTestPicture (120, 80, 1)); } },
        { "drawing.png", [] { return encodePng (makeTestPicture (90, 140, 2)); } },
        { "animation.gif", [] { return smallGif (70, 50); } },
        { "png-inside.jpg", [] { return encodePng (makeTestPicture (64, 64, 3)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        useTheEditor();
        const auto before = snapshot (*content);
        const auto bytes = c.bytes();
        const auto file = scratch.write (c.fileName, bytes);
        const auto expected = juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
        ASSERT_TRUE (expected.isValid());

        ModalBoxAnswerer user;
        EXPECT_EQ (openImageFile (file), OpenOutcome::opened);
        EXPECT_TRUE (user.seen.empty());

        // The three pictures hold the new picture; effect and result are copies of their own.
        EXPECT_TRUE (sameFormatAndPixels (sourceImage, expected));
        EXPECT_TRUE (sameFormatAndPixels (effectImage, expected));
        EXPECT_TRUE (sameFormatAndPixels (resultImage, expected));
        EXPECT_FALSE (samePicture (effectImage, sourceImage));
        EXPECT_FALSE (samePicture (resultImage, sourceImage));

        // Every view has the new picture and shows it whole, with no zoom, view window or drag
        // left from the old picture: as a view just made.
        EXPECT_TRUE (cropRect.isEmpty());
        EXPECT_FALSE (dragging);
        const ZoomedImageComponent justMade;

        for (size_t i = 0; i < 3; ++i)
        {
            auto* view = views()[i];
            EXPECT_TRUE (sameFormatAndPixels (view->fullImage, expected)) << "view " << i;
            EXPECT_EQ (view->getImage().getBounds(), expected.getBounds()) << "view " << i;
            EXPECT_EQ (view->zoom, justMade.zoom) << "view " << i;
            EXPECT_EQ (viewWindowOf (*view), viewWindowOf (justMade)) << "view " << i;
            EXPECT_EQ (juce::Point<int> (view->lastMouseX, view->lastMouseY).toString(),
                       juce::Point<int> (justMade.lastMouseX, justMade.lastMouseY).toString()) << "view " << i;
        }

        // The label shows no effect, no row is selected, the thumbnails come from the new picture.
        EXPECT_EQ (displayedEffectNumber, 0);
        EXPECT_EQ (effectLabel->getText(), "Effect: 0 / 20");
        EXPECT_EQ (list().listBox.getNumSelectedRows(), 0);
        EXPECT_EQ (thumbnailBase.getBounds(), juce::Rectangle<int> (0, 0, 150, 150));
        EXPECT_FALSE (samePicture (thumbnailBase, before.thumbnailSource));

        for (size_t row : { (size_t) 0, (size_t) 8, (size_t) 19 })
        {
            auto wanted = thumbnailBase.createCopy();
            applyEffect (wanted, effectTable[row].first);
            EXPECT_TRUE (sameFormatAndPixels (list().thumbnails[row].first, wanted)) << "row " << row;
        }

        // Open leaves the strength and the toggles alone.
        EXPECT_EQ (intensity, 0.4f);
        EXPECT_FALSE (watermarkEnabled);
        EXPECT_TRUE (compareMode);
    }
}

TEST_F (OpeningPictures, AFileWithoutAnAcceptablePictureShowsInvalidImageAndChangesNothing)
{
    const auto jpeg = encodeJpeg (makeTestPicture (200, 150));
    const auto png = encodePng (makeTestPicture (200, 150));
    const auto gif = smallGif (200, 150);
    auto hugePng = encodePng (makeTestPicture (8, 8));
    // 100000 x 100000 pixels claimed in the header (the checksum is left wrong on purpose too).
    hugePng[17] = 0x01; hugePng[18] = 0x86; hugePng[19] = 0xa0;
    hugePng[21] = 0x01; hugePng[22] = 0x86; hugePng[23] = 0xa0;

    const std::vector<OpenCase> cases {
        { "notes.jpg", [] { return textBytes ("Shopping list: milk, bread, film.\n"); } },
        { "empty.png", [] { return Bytes(); } },
        { "cut.jpg", [&] { return Bytes (jpeg.begin(), jpeg.begin() + (long) jpeg.size() / 2); } },
        { "cut.png", [&] { return Bytes (png.begin(), png.begin() + (long) png.size() / 2); } },
        { "cut.gif", [&] { return Bytes (gif.begin(), gif.begin() + (long) gif.size() / 2); } },
        { "huge.png", [&] { return hugePng; } },
    };

    for (const auto& c : cases)
        expectRefused (c, "This is an invalid image. :(");
}

TEST_F (OpeningPictures, APictureBeyondTheSizeLimitsIsRefusedWithAMessageThatSaysSo)
{
    const std::vector<OpenCase> cases {
        { "camera 12000 x 9000.png", [] { return pngClaimingSize (12000, 9000); } },
        { "panorama 70000 x 10.png", [] { return pngClaimingSize (70000, 10); } },
    };

    for (const auto& c : cases)
        expectRefused (c, "This picture is larger than the editor opens: at most 100 megapixels, "
                          "and at most 65,535 pixels on a side.");
}

TEST_F (OpeningPictures, APictureThatMemoryCannotHoldIsRefusedWithAMessageThatSaysSoAndChangesNothing)
{
    // 2400 x 1800 RGB: 14 MB of address space for each of the six full-size pictures Open makes
    // (the decoded source, the effect and result copies and the three views' copies).
    const auto jpeg = encodeJpeg (makeTestPicture (2400, 1800, 4));
    const auto png = encodePng (makeTestPicture (2400, 1800, 5));

    struct Shortage
    {
        OpenCase file;
        std::size_t headroom;
    };

    const std::vector<Shortage> shortages {
        { { "no room to decode.jpg", [&] { return jpeg; } }, megabytes (4) },
        { { "no room to decode.png", [&] { return png; } }, megabytes (4) },
        { { "decoded, no room for the copies.jpg", [&] { return jpeg; } }, megabytes (30) },
        { { "decoded, no room for every copy.png", [&] { return png; } }, megabytes (60) },
    };

    for (const auto& shortage : shortages)
        expectRefused (shortage.file, "There is not enough memory to open this picture.", shortage.headroom);

    // With memory back, the same file opens.
    ModalBoxAnswerer user;
    EXPECT_EQ (openImageFile (scratch.write ("photo.jpg", jpeg)), OpenOutcome::opened);
    EXPECT_TRUE (user.seen.empty());
}

TEST_F (OpeningPictures, NothingChosenOrAMissingFileChangesNothingAndShowsNothing)
{
    for (const auto& file : { juce::File(), scratch.file ("gone.png") })
    {
        SCOPED_TRACE (file.getFullPathName());
        useTheEditor();
        const auto before = snapshot (*content);

        ModalBoxAnswerer user;
        EXPECT_EQ (openImageFile (file), OpenOutcome::notFound);
        EXPECT_TRUE (user.seen.empty());
        expectNothingChanged (before);
    }
}

TEST_F (OpeningPictures, OpeningTheSameFileAgainShowsWhatItHoldsNow)
{
    const auto first = makeTestPicture (60, 40, 1), second = makeTestPicture (50, 70, 9);
    const auto file = scratch.write ("changing.png", encodePng (first));

    ModalBoxAnswerer user;
    ASSERT_EQ (openImageFile (file), OpenOutcome::opened);
    EXPECT_EQ (largestChannelDifference (sourceImage, first), 0);

    scratch.write ("changing.png", encodePng (second));
    ASSERT_EQ (openImageFile (file), OpenOutcome::opened);
    EXPECT_EQ (largestChannelDifference (sourceImage, second), 0);
    EXPECT_EQ (largestChannelDifference (content->mainViewComponent.fullImage, second), 0);
}

namespace
{
// What a view shows and the crop it leaves, after one wheel step or drag.
struct ViewOutcome
{
    juce::Rectangle<int> crop, shown;
    bool operator== (const ViewOutcome& other) const { return crop == other.crop && shown == other.shown; }
};

std::ostream& operator<< (std::ostream& os, const ViewOutcome& o)
{
    return os << "crop " << o.crop.toString() << ", shown " << o.shown.toString();
}

ViewOutcome outcomeOf (const ZoomedImageComponent& view)
{
    return { cropRect, view.getImage().getBounds() };
}

constexpr float oneWheelStep = 0.195f; // one notch of a mouse wheel under X11
} // namespace

TEST_F (OpeningPictures, AfterZoomingTheNextWheelStepAndDragOnANewPictureActAsOnAFreshOne)
{
    auto& view = content->mainViewComponent;
    const auto picture = makeTestPicture (400, 300, 5);
    const auto file = scratch.write ("after-zoom.png", encodePng (picture));

    // What a view that has only ever seen the new picture does with the same steps.
    ViewOutcome freshDrag, freshWheel, freshWheelThenDrag;
    {
        ZoomedImageComponent fresh;
        mainView = &fresh;
        cropRect = {};
        fresh.setFullImage (picture);
        fresh.mouseDown (mouseAt (fresh, 300, 200));
        fresh.mouseDrag (mouseAt (fresh, 330, 220));
        fresh.mouseUp (mouseAt (fresh, 330, 220));
        freshDrag = outcomeOf (fresh);
        fresh.mouseWheelMove (mouseAt (fresh, 300, 200), wheelOf (oneWheelStep));
        freshWheel = outcomeOf (fresh);
        fresh.mouseDown (mouseAt (fresh, 300, 200));
        fresh.mouseDrag (mouseAt (fresh, 280, 190));
        fresh.mouseUp (mouseAt (fresh, 280, 190));
        freshWheelThenDrag = outcomeOf (fresh);
        mainView = &view;
    }
    ASSERT_TRUE (freshDrag.crop.isEmpty());
    ASSERT_FALSE (freshWheel.crop.isEmpty());
    ASSERT_NE (freshWheelThenDrag.crop, freshWheel.crop);

    // Three wheel steps and a drag on the start-up picture, then the new picture is opened.
    for (int step = 0; step < 3; ++step)
        view.mouseWheelMove (mouseAt (view, 300, 200), wheelOf (oneWheelStep));
    view.mouseDown (mouseAt (view, 300, 200));
    view.mouseDrag (mouseAt (view, 250, 150));
    view.mouseUp (mouseAt (view, 250, 150));
    ASSERT_FALSE (cropRect.isEmpty());

    ModalBoxAnswerer user;
    ASSERT_EQ (openImageFile (file), OpenOutcome::opened);

    view.mouseDown (mouseAt (view, 300, 200));
    view.mouseDrag (mouseAt (view, 330, 220));
    view.mouseUp (mouseAt (view, 330, 220));
    EXPECT_EQ (outcomeOf (view), freshDrag) << "a drag before any wheel step";
    view.mouseWheelMove (mouseAt (view, 300, 200), wheelOf (oneWheelStep));
    EXPECT_EQ (outcomeOf (view), freshWheel) << "the first wheel step";
    view.mouseDown (mouseAt (view, 300, 200));
    view.mouseDrag (mouseAt (view, 280, 190));
    view.mouseUp (mouseAt (view, 280, 190));
    EXPECT_EQ (outcomeOf (view), freshWheelThenDrag) << "a drag after it";
}

TEST_F (OpeningPictures, InCompareModeBothCompareViewsStartAfreshOnANewPicture)
{
    auto& left = content->compareLeftComponent;
    const auto picture = makeTestPicture (400, 300, 6);
    const auto file = scratch.write ("compare.png", encodePng (picture));

    ViewOutcome freshWheel;
    {
        ZoomedImageComponent fresh;
        cropRect = {};
        fresh.setFullImage (picture);
        fresh.zoomBy (oneWheelStep);
        freshWheel = outcomeOf (fresh);
    }

    compareMode = true;
    for (int step = 0; step < 3; ++step)
        left.mouseWheelMove (mouseAt (left, 100, 100), wheelOf (oneWheelStep));

    ModalBoxAnswerer user;
    ASSERT_EQ (openImageFile (file), OpenOutcome::opened);

    left.mouseWheelMove (mouseAt (left, 100, 100), wheelOf (oneWheelStep));
    EXPECT_EQ (outcomeOf (content->compareRightComponent), freshWheel);
    EXPECT_EQ (content->compareLeftComponent.getImage().getBounds().toString(), freshWheel.shown.toString());
    EXPECT_EQ (content->compareLeftComponent.zoom, content->compareRightComponent.zoom);
}
