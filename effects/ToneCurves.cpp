// Tone curves: the two curve shapes, the four curve sets and applyToneCurves.
#include "Effects.h"
#include "ColourKernels.h"
#include "HeldColours.h"
#include "pictures/RowBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The four curve sets. All parameters are single-precision values; in each root curve a + 2b = 1
// and in each square curve a + b = 1 (computed in single precision).
const std::array<CurveSet, numCurveSets> curveSets { {
    // set 12: effects 12 and 18
    { { CurveShape::root, 0.022400022f, 0.4888f },
      { CurveShape::square, 0.625f, 0.375f },
      { CurveShape::root, 0.28900003f, 0.35549998f } },
    // set 13: effects 13 and 16
    { { CurveShape::root, 0.25f, 0.375f },
      { CurveShape::square, 0.609375f, 0.390625f },
      { CurveShape::square, 0.703125f, 0.296875f } },
    // set 14: effects 14 and 19
    { { CurveShape::root, 0.109375f, 0.4453125f },
      { CurveShape::square, 0.2265625f, 0.7734375f },
      { CurveShape::square, 0.703125f, 0.296875f } },
    // set 17: effect 17
    { { CurveShape::square, 0.640625f, 0.359375f },
      { CurveShape::square, 0.09375f, 0.90625f },
      { CurveShape::root, 0.3515625f, 0.32421875f } },
} };

std::uint8_t evaluateToneCurve (const ToneCurve& curve, int k) noexcept
{
    // Each step is its own statement so that every operation rounds to single precision.
    const float t = (float) k * 0.00390625f;
    float y;

    if (curve.shape == CurveShape::root)
    {
        const float s = std::sqrt (t);
        const float p = (t + t) * curve.b;
        const float sa = s * curve.a;
        y = sa + p;
    }
    else
    {
        const float p = t * curve.b;
        const float tt = t * t;
        const float q = tt * curve.a;
        y = q + p;
    }

    return saturateToByte ((double) y * 256.0);
}

const ChannelTables& tablesForCurveSet (CurveSetId id)
{
    static const auto tables = []
    {
        std::array<ChannelTables, numCurveSets> all {};

        for (int set = 0; set < numCurveSets; ++set)
        {
            for (int k = 0; k < 256; ++k)
            {
                all[(size_t) set].byChannel[blueByte][k] = evaluateToneCurve (curveSets[(size_t) set].blue, k);
                all[(size_t) set].byChannel[greenByte][k] = evaluateToneCurve (curveSets[(size_t) set].green, k);
                all[(size_t) set].byChannel[redByte][k] = evaluateToneCurve (curveSets[(size_t) set].red, k);
            }
        }

        return all;
    }();

    return tables[(size_t) id];
}

namespace
{
// ARGB: one 32-bit word per pixel, alpha passed through.
void mapArgbPixels (std::uint8_t* p, int count, const ChannelTables& tables)
{
    const auto* blue = tables.byChannel[blueByte];
    const auto* green = tables.byChannel[greenByte];
    const auto* red = tables.byChannel[redByte];

    for (int x = 0; x < count; ++x, p += 4)
    {
        std::uint32_t v;
        std::memcpy (&v, p, 4);
        v = (std::uint32_t) blue[v & 0xff] | ((std::uint32_t) green[(v >> 8) & 0xff] << 8)
            | ((std::uint32_t) red[(v >> 16) & 0xff] << 16) | (v & 0xff000000u);
        std::memcpy (p, &v, 4);
    }
}

// ARGB pixels of any alpha through the held-colour tables.
void mapArgbPixelsByAlpha (std::uint8_t* p, int count, const HeldColourTables& tables)
{
    const auto& blue = tables.byChannel[blueByte];
    const auto& green = tables.byChannel[greenByte];
    const auto& red = tables.byChannel[redByte];

    for (int x = 0; x < count; ++x, p += 4)
    {
        std::uint32_t v;
        std::memcpy (&v, p, 4);
        const auto alpha = v >> 24;
        v = (std::uint32_t) blue[alpha][v & 0xff] | ((std::uint32_t) green[alpha][(v >> 8) & 0xff] << 8)
            | ((std::uint32_t) red[alpha][(v >> 16) & 0xff] << 16) | (v & 0xff000000u);
        std::memcpy (p, &v, 4);
    }
}

// A row of ARGB pixels: runs of opaque pixels through the plain tables, the others through the
// held-colour tables (made when the first such run is met).
void mapArgbRow (std::uint8_t* row, int width, const ChannelTables& tables, const HeldColourTables*& held)
{
    for (int first = 0; first < width; first += heldColourRunLength)
    {
        const int count = std::min (heldColourRunLength, width - first);
        auto* pixels = row + 4 * first;

        if (allOpaque (pixels, count))
        {
            mapArgbPixels (pixels, count, tables);
            continue;
        }

        if (held == nullptr)
            held = &heldColourTablesFor (tables);

        mapArgbPixelsByAlpha (pixels, count, *held);
    }
}
} // namespace

void mapChannels (const juce::Image::BitmapData& bitmap, int width, int height, const ChannelTables& tables)
{
    const auto* blue = tables.byChannel[blueByte];
    const auto* green = tables.byChannel[greenByte];
    const auto* red = tables.byChannel[redByte];
    const int pixelStride = bitmap.pixelStride;

    forEachRowBand (width, height, [&] (int firstRow, int endRow)
    {
        const HeldColourTables* held = nullptr;

        for (int y = firstRow; y < endRow; ++y)
        {
            auto* p = bitmap.getLinePointer (y);

            if (pixelStride == 4)
            {
                mapArgbRow (p, width, tables, held);
            }
            else
            {
                for (int x = 0; x < width; ++x, p += pixelStride)
                {
                    p[blueByte] = blue[p[blueByte]];
                    p[greenByte] = green[p[greenByte]];
                    p[redByte] = red[p[redByte]];
                }
            }
        }
    });
}

void applyToneCurves (int width, int height, juce::Image::BitmapData& bitmap)
{
    // A size larger than the bitmap would reach past its rows: only the bitmap's own pixels change.
    mapChannels (bitmap, juce::jmin (width, bitmap.width), juce::jmin (height, bitmap.height),
                 tablesForCurveSet (curveSet12));
}
