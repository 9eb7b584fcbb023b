#pragma once
// The limits within which picture files are opened, and the file size that follows from them.

#include <juce_core/juce_core.h>

namespace PictureLimits
{
// The largest picture the editor opens: 100 megapixels. The editor keeps about six full-size
// copies of an open picture (source, effect, result and the three views), so even this takes
// a few gigabytes; anything larger is refused before a single pixel is allocated.
constexpr juce::int64 maxPixels = 100'000'000;

// The longest side accepted, in pixels, so that drawing coordinates stay well inside int range.
constexpr int maxSide = 65535;

// The most scans a progressive JPEG may hold. Encoders write about 10 (the standard progression
// of a colour picture) to 20, and even a script giving each of the 63 AC coefficients of each of
// three colour components a scan of its own stays under 200; other decoders stop at 256 too. A
// decoder spends time on every scan over the whole picture, so a file of hundreds of tiny scans
// would keep the editor busy for many seconds; such a file is refused before decoding starts.
constexpr int maxJpegScans = 256;

// The file size cap follows from the largest file a picture within the limits can have: a PNG
// that stores 16-bit RGBA samples without compression (8 bytes a pixel; JPEG and GIF need far less
// per pixel). Around its samples such a file holds:
//  - a filter byte before every row, fewer than 2 rows per picture row even when interlaced;
//  - deflate's stored blocks with 5 bytes of header each, and zlib's 6 bytes;
//  - 12 bytes of chunk framing per IDAT chunk;
//  - the signature, header and end chunks, and metadata (colour profile, text, a preview) of up
//    to 16 MB.
// Encoders write IDAT chunks of 8 KB (the PNG library's default) or more, each mostly one stored
// block; blocks of at least 2 KB and chunks of at least 4 KB are allowed for.
constexpr juce::int64 smallestStoredBlockBytes = 2048;
constexpr juce::int64 smallestIdatChunkBytes = 4096;
constexpr juce::int64 metadataAllowanceBytes = 16 * 1024 * 1024;

constexpr juce::int64 worstCaseFileBytes (juce::int64 pixels, juce::int64 rows)
{
    const auto filtered = pixels * 8 + 2 * rows;
    const auto zlibStream = filtered + (filtered / smallestStoredBlockBytes + 1) * 5 + 6;
    const auto idatChunks = zlibStream + (zlibStream / smallestIdatChunkBytes + 1) * 12;
    return 8 + 25 + idatChunks + 12 + metadataAllowanceBytes;
}

// Files larger than this are not read at all: no picture within maxPixels needs more.
constexpr juce::int64 maxFileBytes = worstCaseFileBytes (maxPixels, maxSide);
} // namespace PictureLimits
