#pragma once
// Turning the bytes of a picture file into a juce::Image, safely.
//
// The format is recognised by content, never by file name: JPEG, then PNG, then GIF (the first
// frame). Every decoder checks the picture's size from its header before it allocates anything,
// and refuses truncated or corrupt data instead of returning a half-decoded picture. A refused
// picture comes back as a null image; nothing here throws, asserts or aborts.
//
// The pixel layout matches what the editor's effects expect: JPEG gives an RGB picture; PNG gives
// ARGB when the file has an alpha channel or a transparent colour, otherwise RGB; GIF gives ARGB
// when its frame has a transparent colour index, otherwise RGB. ARGB colours are premultiplied.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace PictureLimits
{
// The largest picture the editor opens: 100 megapixels. The editor keeps about six full-size
// copies of an open picture (source, effect, result and the three views), so even this takes
// a few gigabytes; anything larger is refused before a single pixel is allocated.
constexpr juce::int64 maxPixels = 100'000'000;

// The longest side accepted, in pixels, so that drawing coordinates stay well inside int range.
constexpr int maxSide = 65535;

// Files larger than this are not read at all (no picture within maxPixels needs more).
constexpr juce::int64 maxFileBytes = 512 * 1024 * 1024;
} // namespace PictureLimits

// Decodes a JPEG, PNG or GIF held in memory. `pixelLimit` caps width * height (it never exceeds
// PictureLimits::maxPixels in the program; the fuzz target passes a smaller one to stay fast).
juce::Image decodePicture (const void* data, std::size_t numBytes,
                           juce::int64 pixelLimit = PictureLimits::maxPixels);

// Reads the whole file afresh from disk (no cache) and decodes it. Null when the file cannot be
// read, is larger than PictureLimits::maxFileBytes, or does not hold an acceptable picture.
juce::Image loadPictureFile (const juce::File& file);
