#pragma once
// Copies of full-size pictures, made in bands of rows on OpenCV's worker pool.

#include <juce_graphics/juce_graphics.h>

// An independent copy of `picture`: pixel memory of its own, made by the picture's own image
// type, with the same format, size and bytes as juce::Image::createCopy gives. Null for a null
// picture.
juce::Image copyPicture (const juce::Image& picture);
