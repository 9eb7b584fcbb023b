#pragma once
// The three picture decoders behind decodePicture (PictureDecoding.h). Each takes the whole file
// in memory and returns a null image for anything it does not accept, including pictures whose
// width * height exceeds `pixelLimit` or whose sides exceed PictureLimits::maxSide.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace PictureDecoders
{
bool looksLikeJpeg (const unsigned char* data, std::size_t numBytes);
bool looksLikePng (const unsigned char* data, std::size_t numBytes);
bool looksLikeGif (const unsigned char* data, std::size_t numBytes);

juce::Image decodeJpeg (const unsigned char* data, std::size_t numBytes, juce::int64 pixelLimit);
juce::Image decodePng (const unsigned char* data, std::size_t numBytes, juce::int64 pixelLimit);
juce::Image decodeGif (const unsigned char* data, std::size_t numBytes, juce::int64 pixelLimit);

// A blank picture of the given format and size, or a null image when its pixels cannot be allocated.
juce::Image allocatePicture (juce::Image::PixelFormat format, int width, int height);

// True when a picture of this size may be allocated.
bool sizeIsAcceptable (juce::int64 width, juce::int64 height, juce::int64 pixelLimit);
} // namespace PictureDecoders
