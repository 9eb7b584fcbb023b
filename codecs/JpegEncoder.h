#pragma once
// Writing a picture as a JPEG file in memory, byte for byte as the framework's own JPEG writer
// (juce::JPEGImageFormat at its default quality) writes it: libjpeg with the same settings (quality
// 85, float DCT, optimised Huffman tables) and the same pixels (an ARGB picture's colours
// unpremultiplied, alpha dropped). Unlike the framework's writer it stops cleanly when libjpeg or
// the file's buffer cannot get memory, and says so.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

struct EncodedJpeg
{
    std::vector<std::uint8_t> bytes; // the whole file; empty when the picture could not be encoded
    bool outOfMemory = false;        // encoding stopped because memory ran out
};

// Encodes `picture` (RGB, ARGB or single-channel) as a JPEG file. A null picture gives no file.
EncodedJpeg encodeJpegAtDefaultQuality (const juce::Image& picture);
