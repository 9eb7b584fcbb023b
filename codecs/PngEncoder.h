#pragma once
// Writing a picture as a PNG file, fast enough for camera-sized pictures.
//
// The rows are filtered with libpng's default per-row choice (PngRowFilter.h) and compressed in
// bands of rows side by side on OpenCV's worker pool (BandDeflater.h); the bands are joined into
// one zlib stream, whose checksum is combined from theirs, and stored in IDAT chunks with their CRCs.
//
// What the file holds matches the framework's own PNG writer: an RGB picture is stored as 8-bit
// RGB; an ARGB picture as 8-bit RGBA, its colours unpremultiplied exactly as the framework's writer
// does it, so that both files read back to the same pixels. Nothing but the pixels is stored
// (no metadata), and the file is the same whatever the number of worker threads.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// How many bytes of filtered rows (the filter type byte included) one band holds, at least one row.
constexpr std::size_t pngBandBytes = 1 << 20;

// The most picture data one IDAT chunk holds.
constexpr std::size_t pngChunkBytes = 1 << 18;

// Encodes `picture` as a complete PNG file into `file` (replacing what it held). Returns false,
// leaving `file` empty, for a null picture or when memory runs out. `bandBytes` is for tests that
// need many bands in a small picture.
bool encodePngInBands (const juce::Image& picture, juce::MemoryBlock& file, std::size_t bandBytes = pngBandBytes);
