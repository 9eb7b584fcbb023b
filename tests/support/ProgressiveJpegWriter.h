#pragma once
// Writes real progressive JPEG files with libjpeg and a scan script of a chosen length, as an
// encoder that splits the picture into many scans would: the DC coefficients first, then bands of
// AC coefficients per colour component, some of them refined by a second scan. Every script is
// legal, and every JPEG decoder reads the result.

#include <juce_graphics/juce_graphics.h>

// The most scans such a script can have: a first and a refining scan for each of the 63 AC
// coefficients of each of the three components, and two for the DC coefficients.
constexpr int mostProgressiveJpegScans = 2 + 2 * 3 * 63;

// `picture` as a progressive JPEG of exactly `numScans` scans (5 to mostProgressiveJpegScans) at
// quality 85; an empty block when libjpeg refuses.
juce::MemoryBlock writeProgressiveJpeg (const juce::Image& picture, int numScans);
