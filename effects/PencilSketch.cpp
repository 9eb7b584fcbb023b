// The pencil sketch: the inverse of the grey, blurred with OpenCV, then a colour-dodge blend of the
// grey over the blurred inverse, written back into the picture as opaque grey (or through a curve set).
#include "Effects.h"
#include "ColourKernels.h"
#include "pictures/RowBands.h"

#include <opencv2/imgproc.hpp>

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

// OpenCV's 8-bit rule for COLOR_BGR2GRAY (this build's, checked against cvtColor for every colour
// by the tests): the weights 0.114, 0.587 and 0.299 of channels 0, 1 and 2 as 15-bit fixed-point
// integers that sum to 2^15, the weighted sum rounded half up. Our colour matrices hold red in
// channel 0, so red weighs 0.114 and blue 0.299. The result is 255 - grey, as
// addWeighted (grey, -1, 0, 0, 255) gives it.
constexpr int greyShift = 15, channel0Weight = 3735, channel1Weight = 19235, channel2Weight = 9798;

inline std::uint8_t invertedGrey (int red, int green, int blue)
{
    const int grey = (red * channel0Weight + green * channel1Weight + blue * channel2Weight + (1 << (greyShift - 1))) >> greyShift;
    return (std::uint8_t) (255 - grey);
}

// invertedGrey of every pixel of an opaque ARGB row, in a loop the compiler turns into vector code.
__attribute__ ((target_clones ("arch=x86-64-v4", "avx2", "default")))
void invertedGreyOfOpaqueRow (const std::uint8_t* p, std::uint8_t* inverse, int width)
{
    for (int x = 0; x < width; ++x)
        inverse[x] = invertedGrey (p[4 * x + redByte], p[4 * x + greenByte], p[4 * x + blueByte]);
}

// A row of sketch values s into the picture's pixels: whole opaque words for ARGB, else bytes 0..2
// through the finishing tables. Everything arrives as plain values, so the byte stores into the
// picture cannot make the compiler load any of it again for every pixel.
void writeSketchRow (const std::uint8_t* sketch, int width, bool hasAlpha, int pixelStride,
                     const std::uint32_t* opaqueWords, const ChannelTables& finish, std::uint8_t* p)
{
    if (hasAlpha)
    {
        for (int x = 0; x < width; ++x, p += 4)
            std::memcpy (p, opaqueWords + sketch[x], 4);

        return;
    }

    for (int x = 0; x < width; ++x, p += pixelStride)
    {
        const auto s = sketch[x];
        p[blueByte] = finish.byChannel[blueByte][s];
        p[greenByte] = finish.byChannel[greenByte][s];
        p[redByte] = finish.byChannel[redByte][s];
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

void invertedGreyRow (const juce::Image::BitmapData& bitmap, int y, std::uint8_t* inverse)
{
    const auto* p = bitmap.getLinePointer (y);
    const bool hasAlpha = bitmap.pixelFormat == juce::Image::ARGB;

    if (hasAlpha && isOpaqueRow (p, bitmap.width))
    {
        invertedGreyOfOpaqueRow (p, inverse, bitmap.width);
        return;
    }

    const auto* unpremultiplied = unpremultiplyTable();

    for (int x = 0; x < bitmap.width; ++x, p += bitmap.pixelStride)
    {
        if (hasAlpha && p[alphaByte] != 255)
        {
            const auto* byValue = unpremultiplied + p[alphaByte] * 256;
            inverse[x] = invertedGrey (byValue[p[redByte]], byValue[p[greenByte]], byValue[p[blueByte]]);
        }
        else
        {
            inverse[x] = invertedGrey (p[redByte], p[greenByte], p[blueByte]);
        }
    }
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
void dodgeBlendRow (const std::uint8_t* inverse, const std::uint8_t* blurredInverse, std::uint8_t* sketch, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const int g = 255 - inverse[i], b = blurredInverse[i];
        const int s = g + (int) ((float) (b * g) / (float) (256 - b));
        sketch[i] = (std::uint8_t) (s > 255 ? 255 : s);
    }
}

void drawPencilSketch (juce::Image& image, const ChannelTables& finish)
{
    if (! isColourPicture (image) || image.getWidth() <= 0 || image.getHeight() <= 0)
        return;

    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);
    const int width = bitmap.width, height = bitmap.height;

    // 255 - grey straight from the pixels: the bytes that imageToMat, cvtColor and addWeighted
    // give, without the colour and grey matrices in between (the grey is 255 - inverse later on).
    cv::Mat inverse (height, width, CV_8UC1);
    forEachRowBand (width, height, [&] (int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
            invertedGreyRow (bitmap, y, inverse.ptr<std::uint8_t> (y));
    });

    // The picture's pixels are not read again, so the blurred inverse goes into the first `width`
    // bytes of each picture row: memory that is already there, rather than a new matrix to fault in.
    // (A blur in place would make OpenCV copy its source first.)
    cv::Mat blurredInverse (height, width, CV_8UC1, bitmap.data, (size_t) bitmap.lineStride);
    cv::GaussianBlur (inverse, blurredInverse, cv::Size (51, 51), 0, 0, cv::BORDER_REFLECT_101);

    // The dodge blend of each row goes into a row buffer first, then into the picture's pixel
    // memory (over that row's blurred inverse), each grey value s through the finishing tables
    // (unchanged for the plain sketch).
    const bool hasAlpha = image.getFormat() == juce::Image::ARGB;
    const auto* blue = finish.byChannel[blueByte];
    const auto* green = finish.byChannel[greenByte];
    const auto* red = finish.byChannel[redByte];

    // ARGB pixels are written as whole 32-bit words (little-endian: blue in the low byte) with
    // alpha 255, from one word per grey value.
    std::uint32_t opaqueWords[256];
    for (int v = 0; v < 256; ++v)
        opaqueWords[v] = (std::uint32_t) blue[v] | ((std::uint32_t) green[v] << 8) | ((std::uint32_t) red[v] << 16) | 0xff000000u;

    forEachRowBand (width, height, [&] (int firstRow, int endRow)
    {
        std::vector<std::uint8_t> sketchRow ((size_t) width);

        for (int y = firstRow; y < endRow; ++y)
        {
            dodgeBlendRow (inverse.ptr<std::uint8_t> (y), blurredInverse.ptr<std::uint8_t> (y), sketchRow.data(), width);
            writeSketchRow (sketchRow.data(), width, hasAlpha, bitmap.pixelStride, opaqueWords, finish, bitmap.getLinePointer (y));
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
