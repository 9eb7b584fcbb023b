/*
 * Mixes one picture into another row by row at an opacity, for RGB and ARGB pictures in any
 * pairing. blendRowsAtOpacity checks formats and strides, then picks one of four template
 * instances by the under and over formats. blendRows turns the opacity into two blend factors per
 * row, one for the first pixel and one for the rest. blendPixels copies the over bytes at full
 * strength, takes a 16-byte SSE2 path (when built with it) for two pictures of the same format,
 * and a pixel-by-pixel loop for mixed formats; dest and under are always stepped with one stride,
 * so they must share a format.
 */
#include "OpacityBlend.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
using Byte = std::uint8_t;

// The blend factor at which an opaque over-pixel replaces the under-pixel: (256 * s >> 8) = s, and
// the under weight 256 - (256 * 255 >> 8) = 1 makes d * 1 >> 8 = 0.
constexpr int fullStrength = 256;

// Example: strength 128 and under weight 129, over 200, under 100: (128 * 200 >> 8) + (100 * 129
// >> 8) = 100 + 50 = 150. The clamp is the renderer's min with 255.
inline Byte blendByte (int over, int under, int strength, int underWeight)
{
    const int sum = ((strength * over) >> 8) + ((under * underWeight) >> 8);
    return (Byte) (sum < 255 ? sum : 255);
}

// Pixel by pixel, for any pair of strides: 3 (RGB) or 4 (ARGB, alpha in byte 3).
template <int destStride, int overStride>
void blendPixelsOneByOne (Byte* out, const Byte* under, const Byte* over, int count, int strength)
{
    // Under is stepped with the destination's stride, since the caller only accepts a destination
    // of the under-picture's format.
    for (int i = 0; i < count; ++i, out += destStride, under += destStride, over += overStride)
    {
        // An RGB over-pixel counts as opaque.
        const int overAlpha = overStride == 4 ? over[3] : 255;
        const int underWeight = 256 - ((strength * overAlpha) >> 8);

        out[0] = blendByte (over[0], under[0], strength, underWeight);
        out[1] = blendByte (over[1], under[1], strength, underWeight);
        out[2] = blendByte (over[2], under[2], strength, underWeight);

        // An RGB destination has no alpha byte, so only three bytes are written.
        if constexpr (destStride == 4)
            out[3] = blendByte (overAlpha, under[3], strength, underWeight);
    }
}

// The renderer's weight of the under-pixel for an opaque over-pixel at blend factor `strength`.
inline int opaqueUnderWeight (int strength)
{
    // Example: strength 128 gives 256 - 127 = 129.
    return 256 - ((strength * 255) >> 8);
}

// ARGB with ARGB: all four bytes mixed on their stored values (see OpacityBlend.h).
void mixArgbPixelsOneByOne (Byte* out, const Byte* under, const Byte* over, int count, int strength)
{
    const int underWeight = opaqueUnderWeight (strength);

    for (int i = 0; i < count; ++i, out += 4, under += 4, over += 4)
    {
        // Rounded up so that two alpha-0 pixels stay 0 ((0 + 255) >> 8) and two opaque ones give
        // 255: at strength 128, (32640 + 32640 + 255) >> 8 = 255.
        const int alpha = (strength * over[3] + (256 - strength) * under[3] + 255) >> 8;

        out[0] = blendByte (over[0], under[0], strength, underWeight);
        out[1] = blendByte (over[1], under[1], strength, underWeight);
        out[2] = blendByte (over[2], under[2], strength, underWeight);
        out[3] = (Byte) alpha;
    }
}

#if defined(__SSE2__)
// Eight 16-bit lanes: (strength * over >> 8) + (under * underWeight >> 8); the caller packs the
// lanes back to bytes with unsigned saturation, which is the clamp to 255.
inline __m128i blendLanes (__m128i over, __m128i under, __m128i strength, __m128i underWeight)
{
    // Each product is at most 255 * 256 = 65280, so the low 16 bits from mullo hold it whole and
    // the logical shift reads it as unsigned; the sum stays below 511.
    return _mm_add_epi16 (_mm_srli_epi16 (_mm_mullo_epi16 (over, strength), 8),
                          _mm_srli_epi16 (_mm_mullo_epi16 (under, underWeight), 8));
}

// RGB over RGB: every byte has the same weights, so the row is blended 16 bytes at a time.
void blendRgbOverRgb (Byte* out, const Byte* under, const Byte* over, int count, int strength)
{
    const int underWeight = 256 - ((strength * 255) >> 8);
    const auto zero = _mm_setzero_si128();
    const auto strengths = _mm_set1_epi16 ((short) strength);
    const auto underWeights = _mm_set1_epi16 ((short) underWeight);
    // Every RGB byte shares one pair of weights, so the row is treated as flat bytes and a 16-byte
    // block may split a pixel.
    const size_t bytes = (size_t) count * 3;
    size_t i = 0;

    for (; i + 16 <= bytes; i += 16)
    {
        const auto o = _mm_loadu_si128 ((const __m128i*) (over + i));
        const auto u = _mm_loadu_si128 ((const __m128i*) (under + i));
        const auto low = blendLanes (_mm_unpacklo_epi8 (o, zero), _mm_unpacklo_epi8 (u, zero), strengths, underWeights);
        const auto high = blendLanes (_mm_unpackhi_epi8 (o, zero), _mm_unpackhi_epi8 (u, zero), strengths, underWeights);
        _mm_storeu_si128 ((__m128i*) (out + i), _mm_packus_epi16 (low, high));
    }

    // The last 0 to 15 bytes, with the same arithmetic as the lanes.
    for (; i < bytes; ++i)
        out[i] = blendByte (over[i], under[i], strength, underWeight);
}

// Eight 16-bit lanes: the alpha mix (strength * over + (256 - strength) * under + 255) >> 8. Every
// intermediate value stays below 65536, so the unsigned 16-bit lanes hold it exactly.
inline __m128i mixAlphaLanes (__m128i over, __m128i under, __m128i strength, __m128i underStrength)
{
    // Because strength and underStrength add up to 256, the sum is at most 255 * 256, and adding
    // 255 reaches at most 65535.
    const auto sum = _mm_add_epi16 (_mm_mullo_epi16 (over, strength), _mm_mullo_epi16 (under, underStrength));
    return _mm_srli_epi16 (_mm_add_epi16 (sum, _mm_set1_epi16 (255)), 8);
}

// In lanes 3 and 7 (the alpha bytes of two pixels) `alpha`, elsewhere `colour`.
inline __m128i withAlphaLanes (__m128i colour, __m128i alpha)
{
    // _mm_set_epi16 lists lanes from 7 down to 0; each unpacked half holds two pixels, with their
    // alpha bytes in lanes 3 and 7.
    const auto alphaLanes = _mm_set_epi16 (-1, 0, 0, 0, -1, 0, 0, 0);
    return _mm_or_si128 (_mm_and_si128 (alphaLanes, alpha), _mm_andnot_si128 (alphaLanes, colour));
}

// Four pixels at a time: every byte with the colour weights, which for two opaque pixels also give
// alpha 255; where a pixel is not opaque the alpha bytes are mixed on their own.
void mixArgbWithArgb (Byte* out, const Byte* under, const Byte* over, int count, int strength)
{
    const auto zero = _mm_setzero_si128();
    const auto strengths = _mm_set1_epi16 ((short) strength);
    const auto underWeights = _mm_set1_epi16 ((short) opaqueUnderWeight (strength));
    const auto underStrengths = _mm_set1_epi16 ((short) (256 - strength));
    // In each little-endian pixel word this sets bytes 0 to 2 and leaves the alpha byte 0.
    const auto colourBytes = _mm_set1_epi32 (0x00ffffff);
    const auto allBits = _mm_set1_epi32 (-1);
    int i = 0;

    for (; i + 4 <= count; i += 4)
    {
        const auto o = _mm_loadu_si128 ((const __m128i*) (over + 4 * i));
        const auto u = _mm_loadu_si128 ((const __m128i*) (under + 4 * i));
        const auto lowO = _mm_unpacklo_epi8 (o, zero), lowU = _mm_unpacklo_epi8 (u, zero);
        const auto highO = _mm_unpackhi_epi8 (o, zero), highU = _mm_unpackhi_epi8 (u, zero);
        auto low = blendLanes (lowO, lowU, strengths, underWeights);
        auto high = blendLanes (highO, highU, strengths, underWeights);

        // OR-ing the colour bytes to 255 leaves each alpha byte as over alpha AND under alpha,
        // which is 255 only when both are; so the four pixel pairs count as opaque only when all
        // 16 bytes compare equal.
        const bool opaque = _mm_movemask_epi8 (_mm_cmpeq_epi8 (_mm_or_si128 (_mm_and_si128 (o, u), colourBytes), allBits)) == 0xffff;

        if (! opaque)
        {
            low = withAlphaLanes (low, mixAlphaLanes (lowO, lowU, strengths, underStrengths));
            high = withAlphaLanes (high, mixAlphaLanes (highO, highU, strengths, underStrengths));
        }

        _mm_storeu_si128 ((__m128i*) (out + 4 * i), _mm_packus_epi16 (low, high));
    }

    // The remaining 0 to 3 pixels.
    mixArgbPixelsOneByOne (out + 4 * i, under + 4 * i, over + 4 * i, count - i, strength);
}
#else
// Without SSE2 the same arithmetic runs one pixel at a time.
void blendRgbOverRgb (Byte* out, const Byte* under, const Byte* over, int count, int strength)
{
    blendPixelsOneByOne<3, 3> (out, under, over, count, strength);
}

void mixArgbWithArgb (Byte* out, const Byte* under, const Byte* over, int count, int strength)
{
    mixArgbPixelsOneByOne (out, under, over, count, strength);
}
#endif

template <int destStride, int overStride>
void blendPixels (Byte* out, const Byte* under, const Byte* over, int count, int strength)
{
    if constexpr (destStride == overStride)
    {
        // At full strength both give the over-picture's bytes (the renderer copies the row).
        if (strength == fullStrength)
        {
            // Skipped when out already is over; memmove tolerates overlapping rows.
            if (out != over)
                std::memmove (out, over, (size_t) count * destStride);
        }
        else if constexpr (destStride == 3)
        {
            blendRgbOverRgb (out, under, over, count, strength);
        }
        else
        {
            mixArgbWithArgb (out, under, over, count, strength);
        }
    }
    else
    {
        // Mixed formats always take the per-pixel loop, even at full strength.
        blendPixelsOneByOne<destStride, overStride> (out, under, over, count, strength);
    }
}

template <int destStride, int overStride>
void blendRows (const juce::Image::BitmapData& dest, const juce::Image::BitmapData& under,
                const juce::Image::BitmapData& over, int alpha, int firstRow, int endRow)
{
    // Example: alpha 255 gives 256, the full strength, and alpha 0 gives 1.
    const int firstPixelStrength = alpha + 1;
    const int lineStrength = (255 * (alpha + 1)) >> 8;
    // Examples: alpha 127 gives (255 * 128) >> 8 = 127; alpha 254 gives 254 and alpha 255 gives
    // 255, both raised to 256; alpha 0 gives 0, which leaves the under bytes as they are.
    const int restStrength = lineStrength < 0xfe ? lineStrength : fullStrength;
    // The destination's width serves all three pictures, which must be the same size.
    const int width = dest.width;

    for (int y = firstRow; y < endRow; ++y)
    {
        auto* out = dest.getLinePointer (y);
        const auto* u = under.getLinePointer (y);
        const auto* o = over.getLinePointer (y);

        blendPixels<destStride, overStride> (out, u, o, 1, firstPixelStrength);
        // For a one-pixel row the count is 0 and nothing more is written.
        blendPixels<destStride, overStride> (out + destStride, u + destStride, o + overStride, width - 1, restStrength);
    }
}

int strideOf (juce::Image::PixelFormat format)
{
    // 0 marks any other format as unsupported.
    return format == juce::Image::RGB ? 3 : format == juce::Image::ARGB ? 4 : 0;
}
} // namespace

bool canBlendAtOpacity (const juce::Image::BitmapData& under, const juce::Image::BitmapData& over)
{
    // A picture whose stride differs from its format's usual size is refused, because the kernels
    // step by 3 or 4 bytes.
    return strideOf (under.pixelFormat) != 0 && strideOf (under.pixelFormat) == under.pixelStride
        && strideOf (over.pixelFormat) != 0 && strideOf (over.pixelFormat) == over.pixelStride;
}

void blendRowsAtOpacity (const juce::Image::BitmapData& dest, const juce::Image::BitmapData& under,
                         const juce::Image::BitmapData& over, int alpha, int firstRow, int endRow)
{
    // Nothing is written for an empty row or a refused pair; firstRow and endRow are used as
    // given.
    if (dest.width <= 0 || ! canBlendAtOpacity (under, over) || dest.pixelFormat != under.pixelFormat
        || dest.pixelStride != under.pixelStride)
        return;

    const bool rgbUnder = under.pixelFormat == juce::Image::RGB;
    const bool rgbOver = over.pixelFormat == juce::Image::RGB;

    // The template arguments are the destination (that is, under) stride and the over stride.
    if (rgbUnder && rgbOver)        blendRows<3, 3> (dest, under, over, alpha, firstRow, endRow);
    else if (rgbUnder && ! rgbOver) blendRows<3, 4> (dest, under, over, alpha, firstRow, endRow);
    else if (! rgbUnder && rgbOver) blendRows<4, 3> (dest, under, over, alpha, firstRow, endRow);
    else                            blendRows<4, 4> (dest, under, over, alpha, firstRow, endRow);
}
