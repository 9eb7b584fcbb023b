#include "PictureDecoding.h"
#include "FormatDecoders.h"
#include "pictures/PictureMemory.h"

#include <limits>
#include <new>

namespace PictureDecoders
{
DecodedPicture::Refusal checkSize (juce::int64 width, juce::int64 height, juce::int64 pixelLimit)
{
    if (width <= 0 || height <= 0)
        return DecodedPicture::Refusal::unreadable;

    const bool fits = width <= PictureLimits::maxSide && height <= PictureLimits::maxSide
                   && width * height <= juce::jmin (pixelLimit, PictureLimits::maxPixels);

    return fits ? DecodedPicture::Refusal::none : DecodedPicture::Refusal::tooLarge;
}

juce::Image allocatePicture (juce::Image::PixelFormat format, int width, int height)
{
    return juce::Image (format, width, height, false, PictureImageType());
}

DecodedPicture accepted (const juce::Image& picture)
{
    if (picture.isNull())
        return refused (DecodedPicture::Refusal::unreadable);

    return { picture, DecodedPicture::Refusal::none };
}

DecodedPicture refused (DecodedPicture::Refusal why)
{
    return { juce::Image(), why };
}
} // namespace PictureDecoders

DecodedPicture decodePictureWithReason (const void* data, std::size_t numBytes, juce::int64 pixelLimit)
{
    using namespace PictureDecoders;
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (bytes == nullptr || numBytes == 0)
        return {};

    try
    {
        // The same order in which the framework's loader tries its formats.
        if (looksLikeJpeg (bytes, numBytes))
            return decodeJpeg (bytes, numBytes, pixelLimit);

        if (looksLikePng (bytes, numBytes))
            return decodePng (bytes, numBytes, pixelLimit);

        if (looksLikeGif (bytes, numBytes))
            return decodeGif (bytes, numBytes, pixelLimit);
    }
    catch (const std::bad_alloc&)
    {
        // A picture within the limits that still does not fit in memory; each decoder has
        // released what it held on the way out.
        return refused (DecodedPicture::Refusal::outOfMemory);
    }

    return {};
}

juce::Image decodePicture (const void* data, std::size_t numBytes, juce::int64 pixelLimit)
{
    return decodePictureWithReason (data, numBytes, pixelLimit).picture;
}

DecodedPicture loadPictureFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    const auto size = file.getSize();

    if (size > PictureLimits::maxFileBytes)
        return PictureDecoders::refused (DecodedPicture::Refusal::tooLarge);

    static_assert (PictureLimits::maxFileBytes < std::numeric_limits<int>::max(), "read in one call");
    juce::FileInputStream stream (file);

    if (size <= 0 || ! stream.openedOk())
        return {};

    // Read in one go into a block of the file's size: growing a block as the bytes arrive costs
    // seconds for a file of hundreds of megabytes.
    juce::MemoryBlock bytes;

    try
    {
        bytes.setSize ((std::size_t) size);
    }
    catch (const std::bad_alloc&)
    {
        return PictureDecoders::refused (DecodedPicture::Refusal::outOfMemory); // no room for the file's bytes
    }

    if (stream.read (bytes.getData(), (int) size) != (int) size)
        return {};

    return decodePictureWithReason (bytes.getData(), bytes.getSize());
}
