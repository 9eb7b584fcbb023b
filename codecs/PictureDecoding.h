#pragma once
// Turning the bytes of a picture file into a juce::Image, safely.
//
// The format is recognised by content, never by file name: JPEG, then PNG, then GIF (the first
// frame). Every decoder checks the picture's size from its header before it allocates anything,
// and refuses truncated or corrupt data instead of returning a half-decoded picture. A refused
// picture comes back as a null image with the reason; nothing here throws, asserts or aborts.
// Memory that runs out while a picture within the limits is read (its pixels, the file's bytes,
// or the libraries' own buffers) is a reason of its own: the file may be fine.
//
// The pixel layout matches what the editor's effects expect: JPEG gives an RGB picture; PNG gives
// ARGB when the file has an alpha channel or a transparent colour, otherwise RGB; GIF gives ARGB
// when its frame has a transparent colour index, otherwise RGB. ARGB colours are premultiplied.

#include "PictureLimits.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// A decoded picture, or why there is none.
struct DecodedPicture
{
    enum class Refusal
    {
        none,      // `picture` holds the picture
        tooLarge,  // a picture (or file) beyond the size limits, refused before it was decoded
        unreadable, // not a picture, or a broken, truncated or hostile one
        outOfMemory // memory ran out while the picture was read; everything held for it is released
    };

    juce::Image picture;
    Refusal refusal = Refusal::unreadable;
};

// Decodes a JPEG, PNG or GIF held in memory. `pixelLimit` caps width * height (it never exceeds
// PictureLimits::maxPixels in the program; the fuzz target passes a smaller one to stay fast).
DecodedPicture decodePictureWithReason (const void* data, std::size_t numBytes,
                                        juce::int64 pixelLimit = PictureLimits::maxPixels);

// The decoded picture alone: null when it was refused for whatever reason.
juce::Image decodePicture (const void* data, std::size_t numBytes, juce::int64 pixelLimit = PictureLimits::maxPixels);

// Reads the whole file afresh from disk (no cache) and decodes it. A file larger than
// PictureLimits::maxFileBytes is refused as too large without being read; a file that cannot be
// read is unreadable.
DecodedPicture loadPictureFile (const juce::File& file);
