#pragma once
// Writing a picture as a PNG file, fast enough for camera-sized pictures.
//
// The rows are filtered with libpng's default per-row choice (PngRowFilter.h) and compressed in
// bands of rows side by side on OpenCV's worker pool, each band by the compressor that suits its
// content (BandDeflater.h) straight into its own place in the file; the bands are joined into one
// zlib stream, whose checksum is combined from theirs, in IDAT chunks of one band each, or of
// several when they compress to little; each chunk's CRC is combined from its bands'.
//
// What the file holds matches the framework's own PNG writer: an RGB picture is stored as 8-bit
// RGB; an ARGB picture as 8-bit RGBA, its colours unpremultiplied exactly as the framework's writer
// does it, so that both files read back to the same pixels. Nothing but the pixels is stored
// (no metadata), and the file is the same whatever the number of worker threads.
//
// Each worker thread keeps its row buffers and compressors (a few MB) for the next file.

#include "HugePageBuffer.h"
#include "PngFileSink.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>

// How many bytes of filtered rows (the filter type byte included) one band holds, at least one row;
// pictures of fewer than 32 such bands get smaller bands, down to 256 KB.
constexpr std::size_t pngBandBytes = 1 << 20;

// A PNG file held in memory; empty (size 0) when the picture could not be encoded.
struct EncodedPng
{
    HugePageBuffer buffer;
    std::size_t size = 0;

    // Set when the file is empty because memory ran out: for the file's buffer, a thread's rows, or
    // a compressor's own state. Then the picture itself is fine and Save can say so; when the file
    // is empty and this is not set, the picture was null or a compressor failed.
    bool outOfMemory = false;

    const std::uint8_t* data() const noexcept { return buffer.data(); }
};

// Encodes `picture` as a complete PNG file. The file is empty for a null picture or when memory
// runs out (then outOfMemory is set). `bandBytes` is for tests that need many bands in a small picture.
EncodedPng encodePngInBands (const juce::Image& picture, std::size_t bandBytes = pngBandBytes);

enum class PngWriteOutcome
{
    written,     // the whole file went to the sink
    failed,      // a null picture, or a compressor failed
    outOfMemory, // memory ran out (the file's buffer, a thread's rows, a compressor's state)
    sinkRefused  // the sink could not take the bytes (the reason is the sink's)
};

// Encodes `picture` as encodePngInBands does, the same bytes, and hands them to `sink` in order as
// each band and all the bands before it are compressed, so that writing the file overlaps making
// it. Unless the outcome is `written`, the sink has had only the start of the file.
PngWriteOutcome writePngInBands (const juce::Image& picture, PngFileSink& sink, std::size_t bandBytes = pngBandBytes);
