// Every picture the editor decodes, makes and copies lives in picture memory: the start-up picture's
// copy, the decoded files, the effect and result pictures, the views' copies and the thumbnails.

#include "EditorContentFixture.h"
#include "ModalBoxAnswerer.h"

#include "editor/ImageFileActions.h"
#include "codecs/PictureDecoding.h"
#include "pictures/PictureMemory.h"

#include <functional>

namespace
{
::testing::AssertionResult inPictureMemory (const juce::Image& image)
{
    // Type IDs are compared by the pixel data's own image type, which says where its memory came
    // from, not by its pixel format.
    if (! image.isValid())
        return ::testing::AssertionFailure() << "no picture";

    const auto type = image.getPixelData()->createType()->getTypeID();

    if (type == PictureImageType().getTypeID())
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "image type " << type;
}

Bytes gifOf (int width, int height)
{
    std::vector<juce::PixelARGB> palette;
    // The 256 entries are all distinct and opaque, so every index the pattern uses decodes to its
    // own colour.
    for (int i = 0; i < 256; ++i)
        palette.emplace_back (0xff, (juce::uint8) i, (juce::uint8) (255 - i), (juce::uint8) (i / 2));

    std::vector<std::uint8_t> indices;
    // Multiplying by 11, which is odd, makes the indices cycle through all 256 values, so every
    // palette entry appears.
    for (int i = 0; i < width * height; ++i)
        indices.push_back ((std::uint8_t) ((i * 11) & 0xff));

    return encodeGif (width, height, palette, indices);
}

struct PictureFileCase
{
    const char* fileName;
    // Bytes are made only when a case runs, so a large picture is encoded only inside the test
    // that uses it.
    std::function<Bytes()> bytes;
};

// Small pictures (heap memory) and large ones (huge-page blocks) of each format.
const std::vector<PictureFileCase> pictureFiles {
    { "photo.jpg", [] { return encodeJpeg (makeTestPicture (120, 80, 1)); } },
    { "large-photo.jpg", [] { return encodeJpeg (makeTestPicture (1500, 1000, 2)); } },
    { "drawing.png", [] { return encodePng (makeTestPicture (90, 140, 3)); } },
    { "large-drawing.png", [] { return encodePng (makeTestPicture (1100, 900, 4)); } },
    { "animation.gif", [] { return gifOf (70, 50); } },
    { "large-animation.gif", [] { return gifOf (1300, 1200); } },
};
} // namespace

TEST (PicturesInPictureMemory, DecodedPicturesOfEveryFormatAndSize)
{
    for (const auto& c : pictureFiles)
    {
        const auto bytes = c.bytes();
        EXPECT_TRUE (inPictureMemory (decodePicture (bytes.data(), bytes.size()))) << c.fileName;
    }
}

class EditorPicturesInPictureMemory : public EditorContentFixture
{
protected:
    void expectAllInPictureMemory (bool withEffectPicture)
    {
        EXPECT_TRUE (inPictureMemory (sourceImage)) << "source";
        EXPECT_TRUE (inPictureMemory (resultImage)) << "result";
        EXPECT_TRUE (inPictureMemory (thumbnailBase)) << "thumbnail source";

        // At start-up no effect has been chosen, so there is no effect picture to check yet.
        if (withEffectPicture)
        {
            EXPECT_TRUE (inPictureMemory (effectImage)) << "effect";
        }

        // Views 0 to 2 are the editor's three views, each holding its own full copy.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE (inPictureMemory (views()[i]->fullImage)) << "view " << i;

        for (size_t row = 0; row < list().thumbnails.size(); ++row)
            EXPECT_TRUE (inPictureMemory (list().thumbnails[row].first)) << "thumbnail " << row;
    }

    void chooseAnEffectAndAStrength()
    {
        list().listBox.selectRow (4);
        runQueuedMessages();
        // Composing at strength 0.6 makes the effect and result pictures, and each view is then
        // given the result, as choosing on screen would do.
        composeResult (0.6f);
        for (auto* view : views())
            view->setFullImage (resultImage);
    }
};

TEST_F (EditorPicturesInPictureMemory, FromStartUpThroughChoosingAnEffect)
{
    {
        SCOPED_TRACE ("start-up picture");
        expectAllInPictureMemory (false);
    }

    SCOPED_TRACE ("effect chosen");
    chooseAnEffectAndAStrength();
    expectAllInPictureMemory (true);
}

TEST_F (EditorPicturesInPictureMemory, AfterOpeningPicturesOfEveryFormatAndSize)
{
    for (const auto& c : pictureFiles)
    {
        SCOPED_TRACE (c.fileName);
        // A fresh answerer for each file dismisses any box the Open shows, so a refusal cannot
        // block the loop.
        ModalBoxAnswerer user;
        // Each file is written to the scratch folder and opened through the editor's own Open. The
        // check therefore covers the decoded picture, the thumbnails made from it and the views'
        // copies.
        ASSERT_EQ (openImageFile (scratch.write (c.fileName, c.bytes())), OpenOutcome::opened);
        expectAllInPictureMemory (true);

        // Choosing an effect after each Open checks that the new effect and result pictures, made
        // from the decoded one, stay in picture memory as well.
        chooseAnEffectAndAStrength();
        expectAllInPictureMemory (true);
    }
}
