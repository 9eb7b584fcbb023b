#include "PngRows.h"

#include "PngRowFilter.h"

#include <algorithm>
#include <array>

// GCC 12's AVX-512 headers leave the upper half of a widened register undefined on purpose, which
// its own flow analysis takes for a value used uninitialized.
#pragma GCC diagnostic push
#if ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
// The framework's writer stores an ARGB pixel's colours as PixelARGB::unpremultiply gives them.
// A table of all 256 x 256 cases, made by that function itself.
const std::array<std::uint8_t, 256 * 256>& unpremultiplyTable()
{
    static const auto table = [] {
        std::array<std::uint8_t, 256 * 256> t {};

        for (int alpha = 0; alpha < 256; ++alpha)
        {
            for (int colour = 0; colour < 256; ++colour)
            {
                juce::PixelARGB pixel ((juce::uint8) alpha, (juce::uint8) colour, (juce::uint8) colour, (juce::uint8) colour);
                pixel.unpremultiply();
                t[(std::size_t) (alpha * 256 + colour)] = pixel.getRed();
            }
        }

        return t;
    }();
    return table;
}

// Pixels of juce::PixelRGB, `stride` bytes apart, as red, green, blue.
void readRgbOneByOne (const std::uint8_t* source, int stride, int width, std::uint8_t* out) noexcept
{
    for (int x = 0; x < width; ++x, source += stride, out += 3)
    {
        const auto* p = reinterpret_cast<const juce::PixelRGB*> (source);
        out[0] = p->getRed();
        out[1] = p->getGreen();
        out[2] = p->getBlue();
    }
}

// Pixels of juce::PixelARGB (premultiplied), `stride` bytes apart, as red, green, blue and alpha,
// the colours unpremultiplied by the table.
void readArgbOneByOne (const std::uint8_t* source, int stride, int width, std::uint8_t* out, const std::uint8_t* table) noexcept
{
    for (int x = 0; x < width; ++x, source += stride, out += 4)
    {
        const auto* p = reinterpret_cast<const juce::PixelARGB*> (source);
        const auto* byAlpha = table + 256 * (std::size_t) p->getAlpha();
        out[0] = byAlpha[p->getRed()];
        out[1] = byAlpha[p->getGreen()];
        out[2] = byAlpha[p->getBlue()];
        out[3] = p->getAlpha();
    }
}

#if defined(__x86_64__)
#define PNG_ROWS_WIDE __attribute__ ((target ("avx512f,avx512bw,avx512vbmi")))

// As readRgbOneByOne for pixels side by side, 21 pixels (63 bytes) at a time.
PNG_ROWS_WIDE void readRgbWide (const std::uint8_t* source, int width, std::uint8_t* out) noexcept
{
    constexpr int channels[] = { juce::PixelRGB::indexR, juce::PixelRGB::indexG, juce::PixelRGB::indexB };
    alignas (64) std::uint8_t order[64] {};
    for (int i = 0; i < 63; ++i)
        order[i] = (std::uint8_t) (i / 3 * 3 + channels[i % 3]);
    const auto redFirst = _mm512_load_si512 (order);

    for (int x = 0; x < width; x += 21)
    {
        const int count = std::min (21, width - x);
        const auto bytes = ~0ull >> (64 - 3 * count); // masked off bytes are neither read nor written
        const auto pixels = _mm512_maskz_loadu_epi8 (bytes, source + 3 * x);
        _mm512_mask_storeu_epi8 (out + 3 * x, bytes, _mm512_permutexvar_epi8 (redFirst, pixels));
    }
}

// As readArgbOneByOne for pixels side by side, 16 pixels at a time where they are all opaque or
// transparent (a cut-out's pixels nearly everywhere but along its edges): opaque ones keep their
// colours, transparent ones become zeros, as unpremultiplying has them.
PNG_ROWS_WIDE void readArgbWide (const std::uint8_t* source, int width, std::uint8_t* out, const std::uint8_t* table) noexcept
{
    constexpr int channels[] = { juce::PixelARGB::indexR, juce::PixelARGB::indexG, juce::PixelARGB::indexB, juce::PixelARGB::indexA };
    alignas (64) std::uint8_t order[64];
    for (int i = 0; i < 64; ++i)
        order[i] = (std::uint8_t) (i / 4 * 4 + channels[i % 4]);
    const auto redFirst = _mm512_load_si512 (order);
    int x = 0;

    for (; x + 16 <= width; x += 16)
    {
        const auto pixels = _mm512_loadu_si512 (source + 4 * x);
        const auto alphas = _mm512_and_si512 (_mm512_srli_epi32 (pixels, 8 * juce::PixelARGB::indexA), _mm512_set1_epi32 (255));
        const auto opaque = _mm512_cmpeq_epi32_mask (alphas, _mm512_set1_epi32 (255));
        const auto transparent = _mm512_cmpeq_epi32_mask (alphas, _mm512_setzero_si512());

        if ((opaque | transparent) == 0xffff)
        {
            const auto opaqueBytes = _mm512_movepi8_mask (_mm512_maskz_mov_epi32 (opaque, _mm512_set1_epi32 (-1)));
            _mm512_storeu_si512 (out + 4 * x, _mm512_maskz_permutexvar_epi8 (opaqueBytes, redFirst, pixels));
        }
        else
            readArgbOneByOne (source + 4 * x, 4, 16, out + 4 * x, table);
    }

    readArgbOneByOne (source + 4 * x, 4, width - x, out + 4 * x, table);
}

bool wideReadsRun()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512bw") && __builtin_cpu_supports ("avx512vbmi");
}

const bool wide = wideReadsRun();
#endif
} // namespace

PngRows::PngRows (const juce::Image::BitmapData& bitmap, bool withAlpha)
    : pixels (bitmap), alpha (withAlpha), bytesPerPixel (withAlpha ? 4 : 3),
      rowBytes ((std::size_t) bitmap.width * (std::size_t) bytesPerPixel)
{
}

void PngRows::read (int y, std::uint8_t* out) const
{
    const auto* source = pixels.getLinePointer (y);
    const int stride = pixels.pixelStride;

    if (! alpha)
    {
#if defined(__x86_64__)
        if (wide && stride == 3)
            return readRgbWide (source, pixels.width, out);
#endif
        return readRgbOneByOne (source, stride, pixels.width, out);
    }

    const auto* table = unpremultiplyTable().data();

#if defined(__x86_64__)
    if (wide && stride == 4)
        return readArgbWide (source, pixels.width, out, table);
#endif
    readArgbOneByOne (source, stride, pixels.width, out, table);
}

void PngRows::filter (int firstRow, int endRow, std::uint8_t* previous, std::uint8_t* current, std::uint8_t* out) const
{
    if (firstRow > 0)
        read (firstRow - 1, previous);
    else
        std::fill (previous, previous + rowBytes, 0); // above the first row: zeros

    for (int y = firstRow; y < endRow; ++y, out += rowBytes + 1)
    {
        read (y, current);
        filterPngRow (current, previous, rowBytes, bytesPerPixel, out);
        std::swap (previous, current);
    }
}

#pragma GCC diagnostic pop
