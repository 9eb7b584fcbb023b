// The pencil sketch: grey, inverted and blurred with OpenCV, then a colour-dodge blend of the grey
// over the blurred inverse, written back into the picture as opaque grey (or through a curve set).
#include "Effects.h"
#include "ColourKernels.h"
#include "RowBands.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
bool isColourPicture (const juce::Image& image)
{
    return image.isValid() && (image.getFormat() == juce::Image::RGB || image.getFormat() == juce::Image::ARGB);
}

// Unpremultiplied value of a colour byte, by alpha and byte: the same arithmetic as
// juce::Image::getPixelAt, taken from juce::PixelARGB itself.
const std::uint8_t* unpremultiplyTable()
{
    static const auto table = []
    {
        std::vector<std::uint8_t> t (256 * 256);

        for (int alpha = 0; alpha < 256; ++alpha)
        {
            for (int v = 0; v < 256; ++v)
            {
                juce::PixelARGB p ((juce::uint8) alpha, (juce::uint8) v, (juce::uint8) v, (juce::uint8) v);
                p.unpremultiply();
                t[(size_t) (alpha * 256 + v)] = p.getRed();
            }
        }

        return t;
    }();

    return table.data();
}

// True when every pixel of an ARGB row has alpha 255.
bool isOpaqueRow (const std::uint8_t* p, int width)
{
    std::uint8_t all = 255;

    for (int x = 0; x < width; ++x)
        all &= p[4 * x + alphaByte];

    return all == 255;
}

// The common case, an opaque ARGB row: the colours as they are, red first, in a loop simple enough
// for the compiler to turn into vector shuffles (built for several instruction sets).
__attribute__ ((target_clones ("arch=x86-64-v4", "avx2", "default")))
void copyOpaqueRow (const std::uint8_t* p, std::uint8_t* row, int width)
{
    for (int x = 0; x < width; ++x)
    {
        row[3 * x + 0] = p[4 * x + redByte];
        row[3 * x + 1] = p[4 * x + greenByte];
        row[3 * x + 2] = p[4 * x + blueByte];
    }
}

// Rows firstRow..endRow-1 of an RGB or ARGB picture into the rows of a CV_8UC3 matrix (its row 0
// takes picture row firstRow), red first, unpremultiplied as juce::Image::getPixelAt gives them.
void copyRowsToMat (const juce::Image::BitmapData& bitmap, int firstRow, int endRow, cv::Mat& rows)
{
    const bool hasAlpha = bitmap.pixelFormat == juce::Image::ARGB;
    const auto* unpremultiplied = unpremultiplyTable();

    for (int y = firstRow; y < endRow; ++y)
    {
        const auto* p = bitmap.getLinePointer (y);
        auto* row = rows.ptr<std::uint8_t> (y - firstRow);

        if (hasAlpha && isOpaqueRow (p, bitmap.width))
        {
            copyOpaqueRow (p, row, bitmap.width);
            continue;
        }

        for (int x = 0; x < bitmap.width; ++x, p += bitmap.pixelStride, row += 3)
        {
            if (hasAlpha && p[alphaByte] != 255)
            {
                const auto* byValue = unpremultiplied + p[alphaByte] * 256;
                row[0] = byValue[p[redByte]];
                row[1] = byValue[p[greenByte]];
                row[2] = byValue[p[blueByte]];
            }
            else
            {
                row[0] = p[redByte];
                row[1] = p[greenByte];
                row[2] = p[blueByte];
            }
        }
    }
}
} // namespace

void imageToMat (const juce::Image& image, cv::Mat& mat)
{
    const int width = image.getWidth(), height = image.getHeight();
    mat.create (height, width, CV_8UC3);

    if (width <= 0 || height <= 0)
        return;

    if (! isColourPicture (image))
    {
        // Rare formats take the general road, one colour at a time.
        for (int y = 0; y < height; ++y)
        {
            auto* row = mat.ptr<std::uint8_t> (y);

            for (int x = 0; x < width; ++x, row += 3)
            {
                const auto colour = image.getPixelAt (x, y);
                row[0] = colour.getRed();
                row[1] = colour.getGreen();
                row[2] = colour.getBlue();
            }
        }

        return;
    }

    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    forEachRowBand (width, height, [&] (int firstRow, int endRow)
    {
        cv::Mat rows = mat.rowRange (firstRow, endRow);
        copyRowsToMat (bitmap, firstRow, endRow, rows);
    });
}

const ChannelTables& greyTables()
{
    static const auto tables = []
    {
        ChannelTables t {};

        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                t.byChannel[c][v] = (std::uint8_t) v;

        return t;
    }();

    return tables;
}

// The quotient comes from a single-precision division of two exact integers (b * g below 2^16,
// 256 - b from 1 to 256). Its rounding error, at most 2^-9 for quotients below 2^16, is smaller
// than the distance 1 / (256 - b) from any quotient that is not a whole number to the next whole
// number, so truncating it gives the integer quotient. Written so that the compiler evaluates many
// pixels at once; built for several instruction sets, the best one picked at load time.
__attribute__ ((target_clones ("arch=x86-64-v4", "avx2", "default")))
void dodgeBlendRow (const std::uint8_t* grey, const std::uint8_t* blurredInverse, std::uint8_t* sketch, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const int g = grey[i], b = blurredInverse[i];
        const int s = g + (int) ((float) (b * g) / (float) (256 - b));
        sketch[i] = (std::uint8_t) (s > 255 ? 255 : s);
    }
}

void drawPencilSketch (juce::Image& image, const ChannelTables& finish)
{
    if (! isColourPicture (image) || image.getWidth() <= 0 || image.getHeight() <= 0)
        return;

    // The grey and inverted matrices are filled band by band, a few rows at a time: imageToMat's
    // copy into a colour matrix of those rows, then cvtColor and addWeighted on them while they are
    // still in the cache. All three work pixel by pixel, so the bytes are those that whole-picture
    // calls give.
    const int width = image.getWidth(), height = image.getHeight();
    cv::Mat grey (height, width, CV_8UC1), inverted (height, width, CV_8UC1);
    {
        const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);

        forEachRowBand (width, height, [&] (int firstRow, int endRow)
        {
            constexpr int rowsAtOnce = 16;
            cv::Mat colour (std::min (rowsAtOnce, endRow - firstRow), width, CV_8UC3);

            for (int top = firstRow; top < endRow; top += rowsAtOnce)
            {
                const int bottom = std::min (endRow, top + rowsAtOnce);
                cv::Mat colourRows = colour.rowRange (0, bottom - top);
                copyRowsToMat (source, top, bottom, colourRows);

                // The colour matrix holds red in channel 0, so this weighs red 0.114 and blue 0.299.
                cv::Mat greyRows = grey.rowRange (top, bottom);
                cv::cvtColor (colourRows, greyRows, cv::COLOR_BGR2GRAY, 0);

                cv::Mat invertedRows = inverted.rowRange (top, bottom);
                cv::addWeighted (greyRows, -1.0, 0.0, 0.0, 255.0, invertedRows, -1);
            }
        });
    }

    cv::GaussianBlur (inverted, inverted, cv::Size (51, 51), 0, 0, cv::BORDER_REFLECT_101);

    // The dodge blend goes straight into the picture's pixel memory, each grey value s through
    // the finishing tables (unchanged for the plain sketch).
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);
    const bool hasAlpha = image.getFormat() == juce::Image::ARGB;
    const auto* blue = finish.byChannel[blueByte];
    const auto* green = finish.byChannel[greenByte];
    const auto* red = finish.byChannel[redByte];

    // ARGB pixels are written as whole 32-bit words (little-endian: blue in the low byte) with
    // alpha 255, from one word per grey value.
    std::uint32_t opaqueWords[256];
    for (int v = 0; v < 256; ++v)
        opaqueWords[v] = (std::uint32_t) blue[v] | ((std::uint32_t) green[v] << 8) | ((std::uint32_t) red[v] << 16) | 0xff000000u;

    forEachRowBand (bitmap.width, bitmap.height, [&] (int firstRow, int endRow)
    {
        std::vector<std::uint8_t> sketchRow ((size_t) bitmap.width);

        for (int y = firstRow; y < endRow; ++y)
        {
            dodgeBlendRow (grey.ptr<std::uint8_t> (y), inverted.ptr<std::uint8_t> (y), sketchRow.data(), bitmap.width);
            auto* p = bitmap.getLinePointer (y);

            if (hasAlpha)
            {
                for (int x = 0; x < bitmap.width; ++x, p += 4)
                    std::memcpy (p, opaqueWords + sketchRow[(size_t) x], 4);
            }
            else
            {
                for (int x = 0; x < bitmap.width; ++x, p += bitmap.pixelStride)
                {
                    const auto s = sketchRow[(size_t) x];
                    p[blueByte] = blue[s];
                    p[greenByte] = green[s];
                    p[redByte] = red[s];
                }
            }
        }
    });
}

void applyPencilSketch (juce::Image& image)
{
    drawPencilSketch (image, greyTables());
}

void applySketchWithCurves (juce::Image& image)
{
    drawPencilSketch (image, tablesForCurveSet (curveSet14));
}
