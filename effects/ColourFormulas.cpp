// Effects 0 to 11: per-channel linear maps, 3 x 3 colour matrices with offsets and the two
// scaled products of effect 6, all in double precision and evaluated left to right.
#include "ColourKernels.h"
#include "HeldColours.h"
#include "pictures/RowBands.h"

#include <algorithm>

namespace
{
constexpr ChannelFormula sum (double red, double green, double blue, double offset)
{
    return { ChannelFormula::Kind::weightedSum, red, green, blue, offset, 0.0, blueByte, blueByte };
}

constexpr ChannelFormula product (double factor, ChannelByte first, ChannelByte second)
{
    return { ChannelFormula::Kind::scaledProduct, 0.0, 0.0, 0.0, 0.0, factor, first, second };
}

// Per-channel linear maps written as weighted sums with the other weights zero.
constexpr ChannelFormula ownBlue (double weight, double offset) { return sum (0.0, 0.0, weight, offset); }
constexpr ChannelFormula ownGreen (double weight, double offset) { return sum (0.0, weight, 0.0, offset); }
constexpr ChannelFormula ownRed (double weight, double offset) { return sum (weight, 0.0, 0.0, offset); }
} // namespace

// Rows: blue result, green result, red result. Weighted sums list the weights of R, G, B, then the offset.
const std::array<ColourFormula, numColourFormulas> colourFormulas { {
    /* 0 */ { ownBlue (0.59486, 50.76), ownGreen (1.087, -13.18), ownRed (1.154, -22.415) },
    /* 1 */ { ownBlue (0.34354, 106.65), ownGreen (0.89803, 31.143), ownRed (0.34354, 106.65) },
    /* 2 */ { ownBlue (0.5712, 80.798), ownGreen (0.8136, 31.639), ownRed (0.8782, 13.461) },
    /* 3 */ { sum (0.0698, 0.1838, 0.44779, 41.42),
              sum (0.37221, 0.59822, 0.052571, 4.693),
              sum (1.2691, -0.2148, 0.31858, -77.458) },
    /* 4 */ { sum (0.19337, 0.72027, 0.037956, -4.2287),
              sum (0.34912, 0.57442, 0.1104, -5.3801),
              sum (0.47147, 0.49852, 0.19001, -24.212) },
    /* 5 */ { sum (0.272, 0.534, 0.131, 0.0),
              sum (0.349, 0.686, 0.168, 0.0),
              sum (0.393, 0.769, 0.189, 0.0) },
    /* 6 */ { ownBlue (1.0, 0.0), product (0.88, blueByte, greenByte), product (0.95, redByte, redByte) },
    /* 7 */ { ownBlue (1.45, -140.0), ownGreen (1.0977472, -16.883667), ownRed (0.78, 46.77489) },
    /* 8 */ { ownBlue (0.8698, 67.6968), ownGreen (1.076, 5.45), ownRed (1.0058, 0.1972) },
    /* 9 */ { ownBlue (0.57746017, 75.56277), ownGreen (0.9243979, 34.787754), ownRed (0.82061523, 39.421806) },
    /* 10 */ { ownBlue (0.5019475, 81.337585), ownGreen (0.89804393, 13.538652), ownRed (0.9672774, 10.282806) },
    /* 11 */ { ownBlue (1.075222, 5.178469), ownGreen (1.1445851, -10.538709), ownRed (1.170125, -10.177113) },
} };

std::uint8_t evaluateChannelFormula (const ChannelFormula& f, int blue, int green, int red) noexcept
{
    if (f.kind == ChannelFormula::Kind::scaledProduct)
    {
        const int bytes[3] = { blue, green, red };
        return saturateToByte (((f.factor * bytes[f.first]) * bytes[f.second]) / 255.0);
    }

    return saturateToByte (((f.red * red + f.green * green) + f.blue * blue) + f.offset);
}

namespace
{
const ChannelFormula& formulaForByte (const ColourFormula& colour, int channel)
{
    return channel == blueByte ? colour.blue : channel == greenByte ? colour.green : colour.red;
}

double weightOf (const ChannelFormula& f, int channel)
{
    return channel == blueByte ? f.blue : channel == greenByte ? f.green : f.red;
}

// True when the result of byte `channel` depends on that byte alone.
bool dependsOnOwnChannelOnly (const ChannelFormula& f, int channel)
{
    if (f.kind == ChannelFormula::Kind::scaledProduct)
        return f.first == channel && f.second == channel;

    for (int other = 0; other < 3; ++other)
        if (other != channel && weightOf (f, other) != 0.0)
            return false;

    return true;
}

// Formulas whose three results each depend on their own byte only become three lookup tables,
// computed once from the direct form.
bool usesOwnChannelsOnly (const ColourFormula& colour)
{
    for (int c = 0; c < 3; ++c)
        if (! dependsOnOwnChannelOnly (formulaForByte (colour, c), c))
            return false;

    return true;
}

const ChannelTables& tablesForFormula (int effectNumber)
{
    static const auto all = []
    {
        std::array<ChannelTables, numColourFormulas> tables {};

        for (size_t i = 0; i < tables.size(); ++i)
            for (int c = 0; c < 3; ++c)
                for (int v = 0; v < 256; ++v)
                    tables[i].byChannel[c][v] = evaluateChannelFormula (formulaForByte (colourFormulas[i], c), v, v, v);

        return tables;
    }();

    return all[(size_t) effectNumber];
}

// The direct form over a run of pixels, laid out so that the compiler can evaluate many pixels
// at once with vector instructions: the same double operations in the same order, so the same
// bytes. Built for several instruction sets; the best one the processor has is picked at load time.
constexpr int pixelsPerChunk = 64;

template <int pixelStride>
__attribute__ ((always_inline)) inline void applyDirectToPixels (std::uint8_t* line, int width, const ColourFormula& colour)
{
    for (int first = 0; first < width; first += pixelsPerChunk)
    {
        const int n = std::min (pixelsPerChunk, width - first);
        std::uint8_t* px = line + first * pixelStride;
        double byte[3][pixelsPerChunk];
        unsigned alpha[pixelsPerChunk], alphas = 255;

        for (int i = 0; i < n; ++i)
        {
            byte[blueByte][i] = px[i * pixelStride + blueByte];
            byte[greenByte][i] = px[i * pixelStride + greenByte];
            byte[redByte][i] = px[i * pixelStride + redByte];
            alpha[i] = pixelStride == 4 ? px[i * pixelStride + alphaByte] : 255u;
            alphas &= alpha[i];
        }

        // ARGB pixels that are not all opaque: the formula takes the colours they hold, and its
        // results are premultiplied again (HeldColours.h). Opaque pixels hold their stored bytes.
        const bool heldColours = alphas != 255;

        if (heldColours)
        {
            // unpremultiplied() of HeldColours.h, written out over the arrays: so the compiler
            // vectorises it, which it does not with the function called per byte.
            const float* scales = unpremultiplyScales().data();
            float scale[pixelsPerChunk];

            for (int i = 0; i < n; ++i)
                scale[i] = scales[alpha[i]];

            for (int c = 0; c < 3; ++c)
            {
                for (int i = 0; i < n; ++i)
                {
                    // Truncated first, then limited: the same byte (the value is never negative).
                    const int held = (int) ((float) byte[c][i] * scale[i] + unpremultiplyNudge);
                    byte[c][i] = held < 255 ? held : 255;
                }
            }
        }

        std::uint8_t result[3][pixelsPerChunk];

        for (int c = 0; c < 3; ++c)
        {
            const auto& f = formulaForByte (colour, c);
            int value[pixelsPerChunk];

            if (f.kind == ChannelFormula::Kind::weightedSum)
            {
                const double wr = f.red, wg = f.green, wb = f.blue, offset = f.offset;

                for (int i = 0; i < n; ++i)
                    value[i] = (int) (((wr * byte[redByte][i] + wg * byte[greenByte][i]) + wb * byte[blueByte][i]) + offset);
            }
            else
            {
                const double factor = f.factor;
                const double* a = byte[f.first];
                const double* b = byte[f.second];

                for (int i = 0; i < n; ++i)
                    value[i] = (int) (((factor * a[i]) * b[i]) / 255.0);
            }

            // Truncation first, then the limits: the same byte as saturateToByte for every value
            // these formulas can reach (all far inside the int range).
            for (int i = 0; i < n; ++i)
            {
                const int t = value[i] < 0 ? 0 : value[i];
                result[c][i] = (std::uint8_t) (t > 255 ? 255 : t);
            }
        }

        if (heldColours)
        {
            // premultiplied() of HeldColours.h, written out over the arrays.
            for (int c = 0; c < 3; ++c)
            {
                for (int i = 0; i < n; ++i)
                {
                    const unsigned colour = result[c][i], scaled = (colour * alpha[i] + 0x7fu) >> 8;
                    result[c][i] = (std::uint8_t) (alpha[i] == 255 ? colour : scaled);
                }
            }
        }

        for (int i = 0; i < n; ++i)
        {
            px[i * pixelStride + blueByte] = result[blueByte][i];
            px[i * pixelStride + greenByte] = result[greenByte][i];
            px[i * pixelStride + redByte] = result[redByte][i];
        }
    }
}

__attribute__ ((target_clones ("arch=x86-64-v4", "avx2", "default")))
void applyDirectToRgbRow (std::uint8_t* line, int width, const ColourFormula& colour)
{
    applyDirectToPixels<3> (line, width, colour);
}

__attribute__ ((target_clones ("arch=x86-64-v4", "avx2", "default")))
void applyDirectToArgbRow (std::uint8_t* line, int width, const ColourFormula& colour)
{
    applyDirectToPixels<4> (line, width, colour);
}
} // namespace

void applyColourFormula (const juce::Image::BitmapData& bitmap, int width, int height, int effectNumber)
{
    if (width <= 0 || height <= 0 || effectNumber < 0 || effectNumber >= numColourFormulas)
        return;

    const auto& colour = colourFormulas[(size_t) effectNumber];

    if (usesOwnChannelsOnly (colour))
    {
        mapChannels (bitmap, width, height, tablesForFormula (effectNumber));
        return;
    }

    forEachRowBand (width, height, [&] (int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
        {
            if (bitmap.pixelStride == 4)
                applyDirectToArgbRow (bitmap.getLinePointer (y), width, colour);
            else
                applyDirectToRgbRow (bitmap.getLinePointer (y), width, colour);
        }
    });
}
