/*
 * Copies a picture's pixels into a new picture of the same image type, copying bands of rows in
 * parallel with memcpy. When the two bitmaps' strides or formats differ, the framework's
 * createCopy is used instead.
 */
#include "PictureCopy.h"
#include "RowBands.h"

#include <cstring>

juce::Image copyPicture (const juce::Image& picture)
{
    if (! picture.isValid())
        return {};

    const int width = picture.getWidth(), height = picture.getHeight();
    // Pixels are not cleared first, since every row is overwritten.
    juce::Image copy (picture.getFormat(), width, height, false, *picture.getPixelData()->createType());

    const juce::Image::BitmapData from (picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);

    // Pictures laid out otherwise than the usual way are left to the framework.
    if (from.pixelStride != to.pixelStride || from.pixelFormat != to.pixelFormat)
        return picture.createCopy();

    // Only the pixel bytes of each row are copied, not any padding up to the line stride.
    const auto rowBytes = (size_t) width * (size_t) from.pixelStride;

    forEachRowBand (width, height, [&] (int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), rowBytes);
    });

    return copy;
}
