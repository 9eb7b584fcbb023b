/*
 * Builds pictures from the embedded start-up JPEG, which is decoded once and kept for the rest of
 * the run. startupPhotoShapedAs crops the photo's centre to the requested aspect ratio.
 * resizedInto resamples a matrix straight into a new RGB JUCE image through the shared OpenCV
 * view. The small-photo variant shrinks the crop to a quarter before enlarging it, and the cut-out
 * adds an elliptical alpha to that result.
 */
#include "EnlargedPhotos.h"

#include "PictureMats.h"
#include "codecs/PictureDecoding.h"
#include "EmbeddedResources.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace
{
// The middle of the start-up photo with the proportions of width x height (BGR, as the picture holds it).
cv::Mat startupPhotoShapedAs (int width, int height)
{
    // As a function-local static, the photo is decoded on first use only and shared by every later
    // call.
    static const auto photo = decodePicture (startupJpeg, startupJpegSize);
    const auto source = matOf (photo);
    const double shape = (double) width / height;
    // The crop first tries the full width with the height taken from the shape; if that height
    // exceeds the photo, it uses the full height and takes the width from the shape. For example,
    // a 4000 x 3000 photo asked for 6000 x 4000 (shape 1.5) keeps 4000 x 2667, starting 166 rows
    // down.
    int cropWidth = source.cols, cropHeight = (int) std::lround (source.cols / shape);

    if (cropHeight > source.rows)
    {
        cropHeight = source.rows;
        cropWidth = std::max (1, (int) std::lround (source.rows * shape));
    }

    cropHeight = std::max (1, cropHeight);
    // clone copies the crop out, so the returned matrix owns its own pixels.
    return source (cv::Rect ((source.cols - cropWidth) / 2, (source.rows - cropHeight) / 2, cropWidth, cropHeight)).clone();
}

juce::Image resizedInto (const cv::Mat& source, int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    auto target = matOf (picture);
    // The output goes to the view of the picture's pixels; OpenCV allocates a new buffer only if
    // the size or type differ from what the view already has.
    cv::resize (source, target, target.size(), 0, 0, cv::INTER_CUBIC);
    return picture;
}
} // namespace

juce::Image makeEnlargedStartupPhoto (int width, int height)
{
    return resizedInto (startupPhotoShapedAs (width, height), width, height);
}

juce::Image makeEnlargedSmallPhoto (int width, int height)
{
    const auto photo = startupPhotoShapedAs (width, height);
    cv::Mat small;
    // INTER_AREA averages whole blocks of pixels when reducing, which smooths out the photo's fine
    // detail.
    cv::resize (photo, small, cv::Size (std::max (1, photo.cols / 4), std::max (1, photo.rows / 4)), 0, 0, cv::INTER_AREA);
    return resizedInto (small, width, height);
}

juce::Image makeSoftCutOut (int width, int height)
{
    const auto photo = makeEnlargedSmallPhoto (width, height);
    juce::Image picture (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData source (photo, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData target (picture, juce::Image::BitmapData::writeOnly);
    const float border = std::max (1.0f, 0.1f * (float) height);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // How far inside the ellipse that touches the picture's edges, in pixels (roughly).
            const float dx = ((float) x + 0.5f) / (float) width * 2.0f - 1.0f;
            const float dy = ((float) y + 0.5f) / (float) height * 2.0f - 1.0f;
            // One minus the normalised radius is 0 on the ellipse and 1 at the centre; halving it
            // and scaling by the shorter side turns it into pixels. At the centre of a 6000 x 4000
            // picture this gives 2000, and alpha reaches full 400 pixels in (border 0.1 x 4000).
            const float inside = (1.0f - std::sqrt (dx * dx + dy * dy)) * 0.5f * (float) std::min (width, height);
            const auto alpha = (juce::uint8) std::lround (255.0f * std::clamp (inside / border, 0.0f, 1.0f));
            const auto* rgb = reinterpret_cast<const juce::PixelRGB*> (source.getPixelPointer (x, y));
            auto* argb = reinterpret_cast<juce::PixelARGB*> (target.getPixelPointer (x, y));
            argb->setARGB (alpha, rgb->getRed(), rgb->getGreen(), rgb->getBlue());
            // JUCE's ARGB pixels hold premultiplied colour, so the colour is scaled by alpha after
            // it is set.
            argb->premultiply();
        }
    }

    return picture;
}
