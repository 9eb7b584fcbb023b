#pragma once
// The three picture decoders behind decodePictureWithReason (PictureDecoding.h). Each takes the
// whole file in memory and refuses anything it does not accept: as too large when the picture's
// width * height exceeds `pixelLimit` or a side exceeds PictureLimits::maxSide, otherwise as unreadable.

#include "PictureDecoding.h"

#include <cstddef>

namespace PictureDecoders
{
bool looksLikeJpeg (const unsigned char* data, std::size_t numBytes);
bool looksLikePng (const unsigned char* data, std::size_t numBytes);
bool looksLikeGif (const unsigned char* data, std::size_t numBytes);

DecodedPicture decodeJpeg (const unsigned char* data, std::size_t numBytes, juce::int64 pixelLimit);
DecodedPicture decodePng (const unsigned char* data, std::size_t numBytes, juce::int64 pixelLimit);
DecodedPicture decodeGif (const unsigned char* data, std::size_t numBytes, juce::int64 pixelLimit);

// A blank picture of the given format and size in picture memory; throws std::bad_alloc when its
// pixels cannot be had.
juce::Image allocatePicture (juce::Image::PixelFormat format, int width, int height);

// Whether a picture of this size may be allocated: Refusal::none when it may, tooLarge beyond the
// limits, unreadable for a side of 0 or less.
DecodedPicture::Refusal checkSize (juce::int64 width, juce::int64 height, juce::int64 pixelLimit);

// The result for a decoded picture: refused as unreadable when it is null.
DecodedPicture accepted (const juce::Image& picture);
// The result for a refusal.
DecodedPicture refused (DecodedPicture::Refusal why);
} // namespace PictureDecoders
