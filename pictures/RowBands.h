#pragma once
// Splits the rows of a picture into bands and runs a kernel on them through OpenCV's worker pool,
// the same pool that OpenCV's own GaussianBlur and cvtColor use. The call returns once every band
// is done, so to its caller it is one synchronous step. Small pictures (thumbnails) run inline.
//
// Kernels given to it work on raw row pointers only: JUCE objects whose use notifies listeners
// (Image::BitmapData in write mode, Graphics) are made by the caller, before the split.

#include <opencv2/core/utility.hpp>

#include <algorithm>

constexpr long long minPixelsForRowBands = 1 << 16;

template <typename RowKernel>
void forEachRowBand (int width, int height, RowKernel&& kernel)
{
    if (width <= 0 || height <= 0)
        return;

    if ((long long) width * height < minPixelsForRowBands)
    {
        kernel (0, height);
        return;
    }

    const int bands = std::min (height, 4 * std::max (1, cv::getNumThreads()));
    cv::parallel_for_ (cv::Range (0, height), [&kernel] (const cv::Range& rows) { kernel (rows.start, rows.end); }, (double) bands);
}
