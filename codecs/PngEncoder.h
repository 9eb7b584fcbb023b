#pragma once
// Writing a picture as a PNG file, fast enough for camera-sized pictures.
//
// The rows are filtered with libpng's default per-row choice (PngRowFilter.h) and compressed in
// bands of rows side by side on OpenCV's worker pool (BandDeflater.h), each band straight into its
// own place in the file; the bands are joined into one zlib stream, whose checksum is combined from
// theirs, each in an IDAT chunk of its own with its CRC.
//
// What the file holds matches the framework's own PNG writer: an RGB picture is stored as 8-bit
// RGB; an ARGB picture as 8-bit RGBA, its colours unpremultiplied exactly as the framework's writer
// does it, so that both files read back to the same pixels. Nothing but the pixels is stored
// (no metadata), and the file is the same whatever the number of worker threads.
//
// Each worker thread keeps its row buffers and compressors (a few MB) for the next file.

#include "HugePageBuffer.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>

// How many bytes of filtered rows (the filter type byte included) one band holds, at least one row.
// Each band's part of the stream is one IDAT chunk.
constexpr std::size_t pngBandBytes = 1 << 20;

// A PNG file held in memory; empty when the picture could not be encoded.
struct EncodedPng
{
    HugePageBuffer buffer;
    std::size_t size = 0;
    bool outOfMemory = false; // the picture could not be encoded because memory ran out

    const std::uint8_t* data() const noexcept { return buffer.data(); }
};

// Encodes `picture` as a complete PNG file. The file is empty for a null picture or when memory
// runs out. `bandBytes` is for tests that need many bands in a small picture.
EncodedPng encodePngInBands (const juce::Image& picture, std::size_t bandBytes = pngBandBytes);
