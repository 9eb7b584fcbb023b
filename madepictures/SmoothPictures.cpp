/*
 * Makes smooth, low-noise RGB pictures. makePlasmaPicture builds a square height field by
 * diamond-square, takes the part matching the requested aspect, resamples it bicubically to size
 * and maps each value through three sine waves, one per channel. makeNoisySkyPicture computes a
 * sky gradient above a wavy horizon and a softly patterned ground below, then adds near-normal
 * noise to each channel. Both start a fresh NoiseSource, so each run gives the same picture.
 */
#include "SmoothPictures.h"

#include "NoiseSource.h"
#include "PictureMats.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A square height field of (2^k + 1)^2 values by the diamond-square algorithm, roughly 0 to 1.
cv::Mat plasmaField (int size)
{
    // The side is the smallest power of two not below size - 1, capped at 2048. Size 6000 gives
    // 2048, and size 9 gives 8 and so a 9 x 9 field.
    int side = 1;
    while (side < size - 1 && side < 2048)
        side *= 2;

    // Every point starts at 0.5, including the four corners, which no later pass writes.
    cv::Mat field (side + 1, side + 1, CV_32F, cv::Scalar (0.5f));
    NoiseSource noise;
    float roughness = 0.5f;

    // Each pass halves the step and multiplies the roughness by 0.55, so finer detail gets weaker
    // noise: 0.5, then 0.275, then about 0.151.
    for (int step = side; step > 1; step /= 2, roughness *= 0.55f)
    {
        const int half = step / 2;

        for (int y = half; y < side; y += step) // diamond: the middle of each square
            for (int x = half; x < side; x += step)
                field.at<float> (y, x) = 0.25f * (field.at<float> (y - half, x - half) + field.at<float> (y - half, x + half)
                                                  + field.at<float> (y + half, x - half) + field.at<float> (y + half, x + half))
                                         + roughness * noise.nextGaussian (0.5f);

        for (int y = 0; y <= side; y += half) // square: the middles of the edges
        {
            // On rows that are multiples of step, the edge middles sit at odd multiples of half;
            // on the rows between them, they sit at multiples of step starting from 0.
            for (int x = (y / half) % 2 == 0 ? half : 0; x <= side; x += step)
            {
                float sum = 0.0f;
                int count = 0;
                for (const auto& [ny, nx] : { std::pair (y - half, x), std::pair (y + half, x), std::pair (y, x - half), std::pair (y, x + half) })
                {
                    // Points on the field's border have only three neighbours inside it, so the
                    // sum is divided by the count actually found.
                    if (ny >= 0 && ny <= side && nx >= 0 && nx <= side)
                    {
                        sum += field.at<float> (ny, nx);
                        ++count;
                    }
                }
                field.at<float> (y, x) = sum / (float) count + roughness * noise.nextGaussian (0.5f);
            }
        }
    }

    return field;
}
} // namespace

juce::Image makePlasmaPicture (int width, int height)
{
    // The field is square on the longer side, and the crop keeps the requested aspect, at least 2
    // values each way. For 6000 x 4000, the 2049-wide field gives a 2049 x 1366 crop.
    const auto field = plasmaField (std::max (width, height));
    cv::Mat values;
    cv::resize (field (cv::Rect (0, 0, std::min (field.cols, std::max (2, field.cols * width / std::max (width, height))),
                                 std::min (field.rows, std::max (2, field.rows * height / std::max (width, height))))),
                values, cv::Size (width, height), 0, 0, cv::INTER_CUBIC);

    juce::Image picture (juce::Image::RGB, width, height, false);
    auto pixels = matOf (picture);

    for (int y = 0; y < height; ++y)
    {
        const auto* v = values.ptr<float> (y);
        auto* p = pixels.ptr<std::uint8_t> (y);

        for (int x = 0; x < width; ++x, p += 3)
        {
            // A field value of 1 makes one full turn of 2π. The three channels use different
            // frequencies and phases, so their colours cycle at different rates, and 127.5 ± 127
            // keeps each value within 0.5 to 254.5 before rounding.
            const float t = v[x] * 6.2831853f;
            p[0] = (std::uint8_t) std::lround (127.5f + 127.0f * std::sin (t * 1.3f + 4.0f));
            p[1] = (std::uint8_t) std::lround (127.5f + 127.0f * std::sin (t * 0.9f + 2.0f));
            p[2] = (std::uint8_t) std::lround (127.5f + 127.0f * std::sin (t * 1.7f));
        }
    }

    return picture;
}

juce::Image makeNoisySkyPicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    auto pixels = matOf (picture);
    NoiseSource noise;
    const float horizon = 0.62f * (float) height;

    for (int y = 0; y < height; ++y)
    {
        auto* p = pixels.ptr<std::uint8_t> (y);
        const float fy = (float) y / (float) height;

        for (int x = 0; x < width; ++x, p += 3)
        {
            const float fx = (float) x / (float) width;
            // The horizon sits at 62 percent of the height and is moved up or down by at most 4
            // percent of the height by the product of two waves.
            const float ground = horizon + 0.04f * (float) height * std::sin (fx * 9.0f) * std::cos (fx * 3.0f);
            float blue, green, red;

            if ((float) y < ground)
            {
                blue = 235.0f - 70.0f * fy + 10.0f * fx;
                green = 150.0f + 60.0f * fy;
                red = 70.0f + 110.0f * fy * fy;
            }
            else
            {
                // The ground shade varies between 0.6 and 1.0.
                const float shade = 0.8f + 0.2f * std::sin (fx * 23.0f + fy * 7.0f) * std::sin (fy * 31.0f);
                blue = 40.0f * shade;
                green = (90.0f + 30.0f * fy) * shade;
                red = (70.0f + 40.0f * fx) * shade;
            }

            // Each channel gets its own noise of standard deviation 1.5 and is then rounded and
            // clamped to 0 to 255.
            p[0] = (std::uint8_t) std::clamp ((int) std::lround (blue + noise.nextGaussian (1.5f)), 0, 255);
            p[1] = (std::uint8_t) std::clamp ((int) std::lround (green + noise.nextGaussian (1.5f)), 0, 255);
            p[2] = (std::uint8_t) std::clamp ((int) std::lround (red + noise.nextGaussian (1.5f)), 0, 255);
        }
    }

    return picture;
}
