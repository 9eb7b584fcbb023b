// The editor when memory is short: picture memory held for reuse goes back once no picture of its
// size is open, and a step that cannot get memory for its pictures leaves the editor as it was.

#include "EditorContentFixture.h"
#include "ModalBoxAnswerer.h"

#include "editor/ThumbnailWithSlider.h"
#include "editor/ImageFileActions.h"
#include "pictures/PictureMemory.h"
#include "tests/support/AddressSpaceLimit.h"

#include <functional>

namespace
{
// Same pixel storage, not merely equal pixels: nothing was replaced.
bool samePicture (const juce::Image& a, const juce::Image& b)
{
    return a.getPixelData() == b.getPixelData();
}

// What the result views show, and the pictures behind them.
struct ShownResult
{
    juce::Image result, effect, mainFull, mainShown, rightFull, rightShown;
};

ShownResult shownResult()
{
    return { resultImage, effectImage, mainView->fullImage, mainView->getImage(),
             compareRightView->fullImage, compareRightView->getImage() };
}

void expectSameOnScreen (const ShownResult& before)
{
    const auto after = shownResult();
    EXPECT_TRUE (samePicture (after.result, before.result));
    EXPECT_TRUE (sameFormatAndPixels (after.mainFull, before.mainFull));
    EXPECT_TRUE (sameFormatAndPixels (after.mainShown, before.mainShown));
    EXPECT_TRUE (samePicture (after.rightFull, before.rightFull));
    EXPECT_TRUE (samePicture (after.rightShown, before.rightShown));
}
} // namespace

class RunningOutOfMemory : public EditorContentFixture
{
protected:
    void open (const char* name, const Bytes& bytes)
    {
        ModalBoxAnswerer user;
        ASSERT_EQ (openImageFile (scratch.write (name, bytes)), OpenOutcome::opened) << name;
    }

    void expectRefusedAsInvalid (const char* name, const Bytes& bytes)
    {
        ModalBoxAnswerer user;
        EXPECT_EQ (openImageFile (scratch.write (name, bytes)), OpenOutcome::invalid) << name;
    }

    // Four strength-slider steps on the selected row, as a drag that stops four times.
    void sliderSteps()
    {
        list().listBox.selectRow (2);
        runQueuedMessages();
        auto* row = slider (2);
        ASSERT_NE (row, nullptr);

        for (double value : { 3.0, 5.5, 7.0, 9.5 })
            row->slider.setValue (value, juce::sendNotificationSync);
    }

    ThumbnailWithSlider* slider (int row)
    {
        return dynamic_cast<ThumbnailWithSlider*> (list().listBox.getComponentForRowNumber (row));
    }

    // Nothing is held for the open picture's size: every new picture of it needs memory new to the
    // process. (Making a picture of another large size gives the held blocks back.)
    static void giveBackHeldBlocks()
    {
        {
            const juce::Image otherSize (juce::Image::RGB, 1111, 999, false, PictureImageType());
        }
        ASSERT_EQ (PictureMemory::heldBytes(), 0u);
    }

    static Bytes truncated (Bytes bytes)
    {
        bytes.resize (bytes.size() / 2);
        return bytes;
    }
};

TEST_F (RunningOutOfMemory, HeldPictureMemoryGoesBackOnceNoPictureOfItsSizeIsOpen)
{
    const auto large = encodeJpeg (makeTestPicture (2400, 1800, 1));
    const auto otherLarge = encodeJpeg (makeTestPicture (3000, 2000, 2));
    const auto small = encodeJpeg (makeTestPicture (400, 300, 3));

    struct Sequence
    {
        const char* name;
        std::function<void()> run;
    };

    const std::vector<Sequence> sequences {
        { "a large picture, then a small one", [&]
          {
              open ("large.jpg", large);
              sliderSteps();
              ASSERT_GT (PictureMemory::heldBytes(), 0u) << "the steps reuse held blocks";
              open ("small.jpg", small);
              sliderSteps();
          } },
        { "a small picture, then a truncated large one", [&]
          {
              open ("small.jpg", small);
              expectRefusedAsInvalid ("truncated-large.jpg", truncated (otherLarge));
          } },
        { "a large picture, then a truncated one of another size, then a small one", [&]
          {
              open ("large.jpg", large);
              sliderSteps();
              expectRefusedAsInvalid ("truncated-large.jpg", truncated (otherLarge));
              sliderSteps();
              open ("small.jpg", small);
          } },
    };

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.name);
        sequence.run();
        EXPECT_EQ (PictureMemory::heldBytes(), 0u);
    }
}

TEST_F (RunningOutOfMemory, AStrengthStepWithoutMemoryKeepsTheLastResultOnScreen)
{
    // 2000 x 1500 RGB: a result or a view's copy takes a 10 MB block (12 MB while it is mapped).
    open ("photo.jpg", encodeJpeg (makeTestPicture (2000, 1500, 4)));
    watermarkPath.loadPathFromData (logoPathData, logoPathDataSize);
    sliderSteps();
    auto* row = slider (2);
    ASSERT_NE (row, nullptr);

    struct Shortage
    {
        const char* name;
        std::size_t headroom;
    };

    const std::vector<Shortage> shortages {
        { "no memory for the result", megabytes (4) },
        { "memory for the result, none for the main view's copy", megabytes (15) },
        { "memory for the result and the main view's copy, none for the right view's", megabytes (26) },
    };

    double value = 1.0;

    for (const auto& shortage : shortages)
    {
        SCOPED_TRACE (shortage.name);
        giveBackHeldBlocks();
        const auto before = shownResult();

        {
            const AddressSpaceLimit limit (shortage.headroom);
            ASSERT_TRUE (limit.active);
            row->slider.setValue (value, juce::sendNotificationSync);
            content->leftPanel.watermarkToggle.setToggleState (! watermarkEnabled, juce::sendNotificationSync);
        }

        expectSameOnScreen (before);

        // With memory back, the next step shows its strength.
        row->slider.setValue (value + 0.5, juce::sendNotificationSync);
        EXPECT_FALSE (samePicture (resultImage, before.result));
        EXPECT_TRUE (sameFormatAndPixels (mainView->fullImage, resultImage));
        EXPECT_TRUE (sameFormatAndPixels (compareRightView->fullImage, resultImage));
        value += 2.0;
    }
}

TEST_F (RunningOutOfMemory, ChoosingAnEffectWithoutMemoryKeepsTheLastResultOnScreenUntilThereIsMemoryAgain)
{
    open ("photo.jpg", encodeJpeg (makeTestPicture (2000, 1500, 5)));
    watermarkPath.loadPathFromData (logoPathData, logoPathDataSize);
    sliderSteps();
    giveBackHeldBlocks();
    const auto before = shownResult();

    // The pencil sketch (list row 8) needs a matrix of a byte a pixel besides the effect picture.
    constexpr int sketchRow = 8;

    {
        const AddressSpaceLimit limit (megabytes (1));
        ASSERT_TRUE (limit.active);
        list().listBox.selectRow (sketchRow);
        runQueuedMessages(); // the new slider's first value
    }

    expectSameOnScreen (before);
    EXPECT_TRUE (effectImage.isNull()) << "no effect picture of another effect stands in for the chosen one";

    // The next strength step, with memory back, shows the chosen effect.
    auto* row = slider (sketchRow);
    ASSERT_NE (row, nullptr);
    row->slider.setValue (6.0, juce::sendNotificationSync);

    auto expectedEffect = sourceImage.createCopy();
    applyEffect (expectedEffect, effectTable[sketchRow].first);
    EXPECT_TRUE (sameFormatAndPixels (effectImage, expectedEffect));
    EXPECT_TRUE (sameFormatAndPixels (mainView->fullImage, resultImage));
    EXPECT_FALSE (sameFormatAndPixels (resultImage, before.result));
}
