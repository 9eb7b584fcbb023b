// copyPicture: an independent copy with the bytes, format and image type of the original.
#include "TestPictures.h"

#include "effects/PictureCopy.h"

#include <gtest/gtest.h>

using namespace testpictures;

namespace
{
// Pixel memory of a picture type of its own, so that a test can see which type made a copy.
class TaggedImageType : public juce::ImageType
{
public:
    // Returns TaggedPixelData, so every picture this type creates carries the tag.
    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat, int width, int height, bool clear) const override;
    // Compared through createType in the test below to tell which image type made a copy.
    int getTypeID() const override { return 0x7a66; }
};

// Keeps its pixels in an inner software Image and forwards bitmap access to it, while naming
// TaggedImageType as its type.
class TaggedPixelData : public juce::ImagePixelData
{
public:
    TaggedPixelData (juce::Image::PixelFormat format, int width, int height, bool clear)
        : ImagePixelData (format, width, height), pixels (format, width, height, clear, juce::SoftwareImageType())
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        // Listeners hear of the change before drawing starts, as with writable bitmap access
        // below.
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        // The bitmap points straight into the inner picture's memory.
        pixels.getPixelData()->initialiseBitmapData (bitmap, x, y, mode);

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    // The new data starts uncleared and then gets its own copy of the pixels, so the clone shares
    // no memory with this one.
    juce::ImagePixelData::Ptr clone() override
    {
        auto* copy = new TaggedPixelData (pixelFormat, width, height, false);
        copy->pixels = pixels.createCopy();
        return *copy;
    }

    // For a copy to keep the tag, copyPicture must create it through this type.
    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<TaggedImageType>(); }

private:
    juce::Image pixels;
};

juce::ImagePixelData::Ptr TaggedImageType::create (juce::Image::PixelFormat format, int width, int height, bool clear) const
{
    return *new TaggedPixelData (format, width, height, clear);
}

// Checks format, size at the origin, bytes equal to createCopy of the original (only the visible
// part of a clipped picture) and separate pixel data. A write to the copy must also leave the
// original's bytes alone.
void expectIndependentCopy (const juce::Image& original, const juce::Image& copy)
{
    ASSERT_TRUE (copy.isValid());
    EXPECT_EQ (copy.getFormat(), original.getFormat());
    EXPECT_EQ (copy.getBounds(), juce::Rectangle<int> (original.getWidth(), original.getHeight()));
    EXPECT_EQ (allBytes (copy), allBytes (original.createCopy()));
    EXPECT_NE (copy.getPixelData(), original.getPixelData());

    const auto before = allBytes (original);
    juce::Image changed (copy);
    const Bgr old = getBytes (changed, 0, 0);
    // 255 - v never equals v because 255 is odd, so this write always changes the pixel.
    setBytes (changed, 0, 0, { 255 - old.blue, 255 - old.green, 255 - old.red });
    EXPECT_EQ (allBytes (original), before); // a change to the copy leaves the original alone
}
} // namespace

TEST (CopyPicture, GivesTheSameBytesInPixelMemoryOfItsOwn)
{
    struct Case
    {
        int width, height;
    };

    // One pixel, a small picture copied in one go and one large enough to be copied in bands.
    for (auto format : colourFormats)
        for (const auto& c : { Case { 1, 1 }, Case { 37, 5 }, Case { 401, 300 } })
            expectIndependentCopy (noisePicture (format, c.width, c.height, 7), copyPicture (noisePicture (format, c.width, c.height, 7)));
}

TEST (CopyPicture, CopiesOnlyThePartOfAClippedPicture)
{
    for (auto format : colourFormats)
    {
        const auto whole = noisePicture (format, 500, 300, 9);
        const auto part = whole.getClippedImage ({ 33, 41, 301, 250 });
        expectIndependentCopy (part, copyPicture (part));
    }
}

TEST (CopyPicture, IsMadeByThePicturesOwnImageType)
{
    for (auto format : colourFormats)
    {
        // Drawing the noise in runs through createLowLevelContext of the tagged pixel data.
        juce::Image tagged (format, 400, 300, false, TaggedImageType());
        {
            juce::Graphics g (tagged);
            g.drawImageAt (noisePicture (format, 400, 300, 11), 0, 0);
        }

        const auto copy = copyPicture (tagged);
        EXPECT_EQ (copy.getPixelData()->createType()->getTypeID(), TaggedImageType().getTypeID());
        expectIndependentCopy (tagged, copy);
    }
}

TEST (CopyPicture, OfANullPictureIsNull)
{
    EXPECT_TRUE (copyPicture ({}).isNull());
}
