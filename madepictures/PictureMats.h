#pragma once
// An OpenCV view of a picture's pixels, for the made pictures that OpenCV resamples.

#include <juce_graphics/juce_graphics.h>
#include <opencv2/core.hpp>

// The pixels of an RGB (3 channels: B, G, R in memory) or ARGB picture (4 channels), shared, not
// copied: writing to the view writes the picture.
inline cv::Mat matOf (const juce::Image& picture)
{
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
    return cv::Mat (pixels.height, pixels.width, pixels.pixelStride == 4 ? CV_8UC4 : CV_8UC3, pixels.data,
                    (std::size_t) pixels.lineStride);
}
