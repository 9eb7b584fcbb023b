#pragma once
// A picture's rows as a PNG file stores them, read straight from its pixels, and filtered.
//
// An RGB picture is stored as 8-bit RGB; an ARGB picture as 8-bit RGBA, its colours unpremultiplied
// exactly as the framework's own PNG writer does it (PixelARGB::unpremultiply), so that both files
// read back to the same pixels.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>

struct PngRows
{
    PngRows (const juce::Image::BitmapData& bitmap, bool withAlpha);

    // Puts row y into `out` (rowBytes bytes): R, G, B (and A) per pixel.
    void read (int y, std::uint8_t* out) const;

    // Filters rows firstRow to endRow - 1 (PngRowFilter.h) into `out`, rowBytes + 1 bytes each.
    // `previous` and `current` are room for one row each.
    void filter (int firstRow, int endRow, std::uint8_t* previous, std::uint8_t* current, std::uint8_t* out) const;

    const juce::Image::BitmapData& pixels;
    const bool alpha;
    const int bytesPerPixel;
    const std::size_t rowBytes;
};
