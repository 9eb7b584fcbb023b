/*
 * Turns file bytes into a picture. loadPictureFile checks that the file exists and that its size
 * is in range, reads the whole file and passes the bytes to decodePicture. decodePicture picks a
 * decoder from the leading bytes and turns a memory failure into an empty image. The decoders
 * receive the pixel limit and can use the size and allocation checks defined below.
 */
#include "ImageFileDecoding.h"
#include "ImageFileDecoders.h"
#include "../effects/PictureMemory.h"

#include <new>

namespace PictureDecoders
{
// The checks use 64-bit values because 65535 × 65535 is about 4.29 billion, beyond a 32-bit int. A
// 10000 × 10001 picture has 100,010,000 pixels, which is over the 100-million cap, so it is
// refused.
bool sizeIsAcceptable (juce::int64 width, juce::int64 height, juce::int64 pixelLimit)
{
    return width > 0 && height > 0
        && width <= PictureLimits::maxSide && height <= PictureLimits::maxSide
        && width * height <= juce::jmin (pixelLimit, PictureLimits::maxPixels);
}

juce::Image allocatePicture (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image picture (format, width, height, false, PictureImageType());
    // Reading the pixel data shows whether the allocation actually got memory; without it an empty
    // image is returned.
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    return pixels.data != nullptr ? picture : juce::Image();
}
} // namespace PictureDecoders

juce::Image decodePicture (const void* data, std::size_t numBytes, juce::int64 pixelLimit)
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
        // A picture within the limits that still does not fit in memory is refused like any other.
    }

    return {};
}

juce::Image loadPictureFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    const auto size = file.getSize();

    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (size <= 0 || size > PictureLimits::maxFileBytes)
        return {};

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return {};

    return decodePicture (bytes.getData(), bytes.getSize());
}
