// The colour an ARGB pixel holds: runs of pixels unpremultiplied and premultiplied again, byte for
// byte as juce::PixelARGB does it, four pixels at a time where the processor has SSE2.
#include "HeldColours.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// Scale 255 / alpha for each alpha, built once on first call; alpha 0 keeps scale 0, so a fully
// transparent pixel's colour bytes come back as whatever unpremultiplied gives for scale 0, e.g.
// alpha 51 gives scale 5.
const std::array<float, 256>& unpremultiplyScales()
{
    static const auto scales = []
    {
        std::array<float, 256> s {};

        for (int alpha = 1; alpha < 256; ++alpha)
            s[(size_t) alpha] = 255.0f / (float) alpha;

        return s;
    }();

    return scales;
}

namespace
{
// The scalar path, used for the pixels left over after the four-at-a-time loop, or for all of them
// without SSE2; the alpha byte is copied unchanged.
void unpremultiplyOneByOne (const std::uint8_t* pixels, std::uint8_t* held, int count, const std::array<float, 256>& scales)
{
    for (int i = 0; i < count; ++i, pixels += 4, held += 4)
    {
        const float scale = scales[pixels[3]];
        held[0] = unpremultiplied (pixels[0], scale);
        held[1] = unpremultiplied (pixels[1], scale);
        held[2] = unpremultiplied (pixels[2], scale);
        held[3] = pixels[3];
    }
}

// The alpha comes from the destination pixels, not from `held`, so `pixels` must already hold each
// pixel's alpha; held[3] is never read.
void premultiplyOneByOne (const std::uint8_t* held, std::uint8_t* pixels, int count)
{
    for (int i = 0; i < count; ++i, pixels += 4, held += 4)
    {
        const unsigned alpha = pixels[3];
        pixels[0] = premultiplied (held[0], alpha);
        pixels[1] = premultiplied (held[1], alpha);
        pixels[2] = premultiplied (held[2], alpha);
    }
}

#if defined(__SSE2__)
// One pixel's four bytes in four 32-bit lanes, unpremultiplied (the alpha lane is replaced later).
inline __m128i unpremultiplyLanes (__m128i pixel, float scale)
{
    // Each lane becomes byte * scale plus the nudge, limited to 255 and then truncated toward
    // zero. The alpha lane is computed too but is discarded by withAlphaOf.
    const auto colour = _mm_add_ps (_mm_mul_ps (_mm_cvtepi32_ps (pixel), _mm_set1_ps (scale)), _mm_set1_ps (unpremultiplyNudge));
    return _mm_cvttps_epi32 (_mm_min_ps (colour, _mm_set1_ps (255.0f)));
}

// The alpha bytes of four pixels from `alphaFrom`, the colour bytes from `colourFrom`.
inline __m128i withAlphaOf (__m128i colourFrom, __m128i alphaFrom)
{
    // 0xff000000 selects the top byte of each 32-bit pixel, which is byte 3 (alpha) on the
    // little-endian processors that have SSE2.
    const auto alphaBytes = _mm_set1_epi32 ((int) 0xff000000u);
    return _mm_or_si128 (_mm_and_si128 (alphaBytes, alphaFrom), _mm_andnot_si128 (alphaBytes, colourFrom));
}

// Two pixels in eight 16-bit lanes, premultiplied by their own alphas (opaque ones kept).
inline __m128i premultiplyLanes (__m128i held)
{
    // Lanes 3 and 7 (each pixel's alpha) are copied to all four lanes of their pixel. A colour of
    // 200 at alpha 128 gives (25600 + 127) >> 8 = 100, and 255 * 255 still fits an unsigned 16-bit
    // lane.
    const auto alphas = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (held, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3));
    const auto scaled = _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (held, alphas), _mm_set1_epi16 (0x7f)), 8);
    const auto opaque = _mm_cmpeq_epi16 (alphas, _mm_set1_epi16 (255));
    return _mm_or_si128 (_mm_and_si128 (opaque, held), _mm_andnot_si128 (opaque, scaled));
}
#endif
} // namespace

bool allOpaque (const std::uint8_t* pixels, int count) noexcept
{
    // Whole pixels as 32-bit words, alpha in the top byte.
    std::uint32_t all = 0xffffffffu;

    // The AND of every pixel keeps the top byte at 255 only when every alpha is 255; a count of 0
    // gives true.
    for (int i = 0; i < count; ++i)
    {
        std::uint32_t pixel;
        std::memcpy (&pixel, pixels + 4 * i, 4);
        all &= pixel;
    }

    return (all >> 24) == 255;
}

void unpremultiplyRun (const std::uint8_t* pixels, std::uint8_t* held, int count) noexcept
{
    const auto& scales = unpremultiplyScales();
    int i = 0;

#if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();

    // Each pixel gets the scale of its own alpha, read at offsets 3, 7, 11 and 15. The saturating
    // packs change nothing, since every value is already in 0..255.
    for (; i + 4 <= count; i += 4)
    {
        const auto* p = pixels + 4 * i;
        const auto four = _mm_loadu_si128 ((const __m128i*) p);
        const auto low = _mm_unpacklo_epi8 (four, zero), high = _mm_unpackhi_epi8 (four, zero);
        const auto first = _mm_packs_epi32 (unpremultiplyLanes (_mm_unpacklo_epi16 (low, zero), scales[p[3]]),
                                            unpremultiplyLanes (_mm_unpackhi_epi16 (low, zero), scales[p[7]]));
        const auto second = _mm_packs_epi32 (unpremultiplyLanes (_mm_unpacklo_epi16 (high, zero), scales[p[11]]),
                                             unpremultiplyLanes (_mm_unpackhi_epi16 (high, zero), scales[p[15]]));
        _mm_storeu_si128 ((__m128i*) (held + 4 * i), withAlphaOf (_mm_packus_epi16 (first, second), four));
    }
#endif

    unpremultiplyOneByOne (pixels + 4 * i, held + 4 * i, count - i, scales);
}

void premultiplyRunInto (const std::uint8_t* held, std::uint8_t* pixels, int count) noexcept
{
    int i = 0;

#if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();

    for (; i + 4 <= count; i += 4)
    {
        const auto four = _mm_loadu_si128 ((const __m128i*) (held + 4 * i));
        const auto result = _mm_packus_epi16 (premultiplyLanes (_mm_unpacklo_epi8 (four, zero)),
                                              premultiplyLanes (_mm_unpackhi_epi8 (four, zero)));
        auto* out = (__m128i*) (pixels + 4 * i);
        // The destination is read back so that its alpha bytes are kept, as in the scalar path.
        _mm_storeu_si128 (out, withAlphaOf (result, _mm_loadu_si128 (out)));
    }
#endif

    premultiplyOneByOne (held + 4 * i, pixels + 4 * i, count - i);
}
