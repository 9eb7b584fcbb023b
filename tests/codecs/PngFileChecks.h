#pragma once
// Reading PNG files back in the codec tests: what libpng itself reads, what the framework's loader
// reads, and a strict check of a file's chunks and of its zlib stream.

#include "PictureFiles.h"

#include "codecs/PngEncoder.h"

#include <juce_graphics/juce_graphics.h>
#include <png.h>

#include <cstddef>

// The editor's PNG writer's file of `picture` (with gtest expectations that there is one), on all
// of OpenCV's workers, or with the pool limited to one thread.
Bytes encodedInBands (const juce::Image& picture, std::size_t bandBytes = pngBandBytes);
Bytes encodedInBandsOnOneThread (const juce::Image& picture, std::size_t bandBytes);

// What libpng itself reads from a file, with no transformation: the header's fields and the rows.
struct LibpngReading
{
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    Bytes rows;
};

LibpngReading readWithLibpng (const Bytes& file);

juce::Image readWithFramework (const Bytes& file);

// Checks (with gtest expectations) that libpng reads the same 8-bit RGB or RGBA rows from `file`
// as from the framework's own writer's file of `picture`, with the picture's size, and that the
// framework's loader and the editor's Open read both files to the same pixels; an RGB picture
// must come back exactly as it was.
void expectReadBackAsTheFrameworksFile (const Bytes& file, const juce::Image& picture);

// Checks a PNG file strictly (with gtest expectations): the signature; IHDR first, with the
// picture's size, 8 bits, the colour type, and no interlacing; then only IDAT chunks of at most
// `largestChunk` bytes, one after another; IEND last with nothing after it; every chunk's CRC. The
// IDAT data must be one zlib stream that ends exactly where the data ends, with a correct Adler-32,
// holding exactly one filter type byte (0 to 4) and the bytes of each row.
void expectStrictlyValidPng (const Bytes& file, int width, int height, bool alpha, std::size_t largestChunk);
