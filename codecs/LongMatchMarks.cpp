#include "LongMatchMarks.h"

// GCC 12's AVX-512 headers leave the upper half of a widened register undefined on purpose, which
// its own flow analysis takes for a value used uninitialized.
#pragma GCC diagnostic push
#if ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <algorithm>

namespace
{
// The candidate of position p whose low 16 bits are `latest`, or p itself when there is none: 1 to
// 32768 back (a match's farthest) and not before the buffer.
int candidateOf (int p, std::uint16_t latest) noexcept
{
    const auto back = (std::uint16_t) (p - latest);
    return (unsigned) back - 1 < (unsigned) std::min (p, 32768) ? p - back : p;
}

// The position's bit, or 0. Arithmetic on the signs of differences rather than branches, which
// would follow the data and be mispredicted at every other position.
std::uint64_t markOf (const MarkTest& t, int p, int candidate) noexcept
{
    const auto first = load64 (t.buffer + p) ^ load64 (t.buffer + candidate);
    const auto second = load64 (t.buffer + p + 8) ^ load64 (t.buffer + candidate + 8);

    // The bytes agreeing in the first word; when all do, 8 more and those agreeing in the
    // second (a last byte that agrees is not counted).
    const int firstAgrees = (int) ((~first & (first - 1)) >> 63);
    int agreed = (__builtin_ctzll (first | 1ull << 63) >> 3) + firstAgrees * (1 + (__builtin_ctzll (second | 1ull << 63) >> 3));
    agreed = std::min (agreed & -(int) (candidate != p), t.end - p);

    const int ring = t.costRing - 1;
    const int literals = (std::uint16_t) (t.costSums[(p + agreed - t.start) & ring] - t.costSums[(p - t.start) & ring]);
    const int match = t.lengthCost[agreed] + t.farCost[(31 - __builtin_clz ((unsigned) (p - candidate - 1) | 1)) & 15];
    const auto saves = (std::uint32_t) (match - literals - t.markSlack) >> 31;
    const auto longEnough = (std::uint32_t) (t.markAgreement - 1 - agreed) >> 31;
    const auto notTooShort = (std::uint32_t) (t.shortest - 1 - agreed) >> 31;
    return (std::uint64_t) ((saves | longEnough) & notTooShort) << ((p - t.start) & 63);
}

#if defined(__x86_64__)
#define LONG_MATCH_WIDE __attribute__ ((target ("avx512f,avx512bw,avx512dq,avx512cd,avx512vl,avx512vbmi")))

// The trailing zero bytes of each word, at most 7 (the top bit is taken as set).
LONG_MATCH_WIDE __m512i trailingZeroBytes (__m512i x) noexcept
{
    x = _mm512_or_si512 (x, _mm512_set1_epi64 ((long long) (1ull << 63)));
    const auto lowest = _mm512_and_si512 (x, _mm512_sub_epi64 (_mm512_setzero_si512(), x));
    return _mm512_srli_epi64 (_mm512_sub_epi64 (_mm512_set1_epi64 (63), _mm512_lzcnt_epi64 (lowest)), 3);
}

// The bytes a position agrees with its candidate over, as markOf counts them, for 8 positions:
// the trailing zero bytes of the first word's difference; when all agree, 8 and the second's.
LONG_MATCH_WIDE __m256i agreedBytes8 (__m512i first, __m512i second) noexcept
{
    const auto firstBytes = trailingZeroBytes (first);
    const auto allAgree = _mm512_cmpeq_epi64_mask (first, _mm512_setzero_si512());
    const auto withSecond = _mm512_add_epi64 (firstBytes, _mm512_add_epi64 (_mm512_set1_epi64 (1), trailingZeroBytes (second)));
    return _mm512_cvtepi64_epi32 (_mm512_mask_blend_epi64 (allAgree, firstBytes, withSecond));
}

LONG_MATCH_WIDE std::uint64_t markedPositionsWide (const MarkTest& t, int from, int count, const std::uint16_t* latest) noexcept
{
    // Byte k of lane j of the words at 8 positions: the first word's bytes are j + k of the 32
    // from the first position on, the second's j + 8 + k.
    alignas (64) std::uint8_t firstIndex[64], secondIndex[64];
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 8; ++k)
            firstIndex[8 * j + k] = (std::uint8_t) (j + k), secondIndex[8 * j + k] = (std::uint8_t) (j + 8 + k);

    const auto firstBytes = _mm512_load_si512 (firstIndex);
    const auto secondBytes = _mm512_load_si512 (secondIndex);
    const auto lengthCosts = _mm512_loadu_si512 (t.lengthCost);
    const auto farCosts = _mm512_loadu_si512 (t.farCost);
    const auto lanes = _mm512_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const auto ring = _mm512_set1_epi32 (t.costRing - 1);
    const auto* sums = reinterpret_cast<const int*> (t.costSums);
    std::uint64_t word = 0;
    int i = 0;

    for (; i + 16 <= count; i += 16)
    {
        const int p0 = from + i;
        const auto positions = _mm512_add_epi32 (_mm512_set1_epi32 (p0), lanes);
        const auto back = _mm512_and_si512 (_mm512_sub_epi32 (positions, _mm512_cvtepu16_epi32 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (latest + i)))),
                                            _mm512_set1_epi32 (0xffff));
        const auto reachable = _mm512_cmplt_epu32_mask (_mm512_sub_epi32 (back, _mm512_set1_epi32 (1)), _mm512_min_epi32 (positions, _mm512_set1_epi32 (32768)));
        const auto candidates = _mm512_mask_sub_epi32 (positions, reachable, positions, back);

        __m256i agreedHalves[2];
        for (int h = 0; h < 2; ++h)
        {
            const auto here = _mm512_castsi256_si512 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (t.buffer + p0 + 8 * h)));
            const auto there = h == 0 ? _mm512_castsi512_si256 (candidates) : _mm512_extracti64x4_epi64 (candidates, 1);
            const auto first = _mm512_xor_si512 (_mm512_permutexvar_epi8 (firstBytes, here), _mm512_i32gather_epi64 (there, t.buffer, 1));
            const auto second = _mm512_xor_si512 (_mm512_permutexvar_epi8 (secondBytes, here), _mm512_i32gather_epi64 (there, t.buffer + 8, 1));
            agreedHalves[h] = agreedBytes8 (first, second);
        }

        auto agreed = _mm512_inserti64x4 (_mm512_castsi256_si512 (agreedHalves[0]), agreedHalves[1], 1);
        agreed = _mm512_maskz_mov_epi32 (_mm512_cmpneq_epi32_mask (candidates, positions), agreed);
        agreed = _mm512_min_epi32 (agreed, _mm512_sub_epi32 (_mm512_set1_epi32 (t.end), positions));

        // The literals' cost: the difference of two sums 16 bits wide. The sums of the 16 positions
        // and the 15 after them lie side by side in the ring but at its end: there they are
        // gathered.
        __m512i sumAt, sumAfter;
        const int firstSum = (p0 - t.start) & (t.costRing - 1);

        if (firstSum + 31 <= t.costRing)
        {
            const auto nearby = _mm512_loadu_si512 (t.costSums + firstSum);
            sumAt = _mm512_cvtepu16_epi32 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (t.costSums + firstSum)));
            sumAfter = _mm512_permutexvar_epi16 (_mm512_add_epi32 (lanes, agreed), nearby);
        }
        else
        {
            const auto fromStart = _mm512_sub_epi32 (positions, _mm512_set1_epi32 (t.start));
            sumAfter = _mm512_i32gather_epi32 (_mm512_and_si512 (_mm512_add_epi32 (fromStart, agreed), ring), sums, 2);
            sumAt = _mm512_i32gather_epi32 (_mm512_and_si512 (fromStart, ring), sums, 2);
        }

        const auto literals = _mm512_and_si512 (_mm512_sub_epi32 (sumAfter, sumAt), _mm512_set1_epi32 (0xffff));

        const auto distanceLess1 = _mm512_or_si512 (_mm512_sub_epi32 (_mm512_sub_epi32 (positions, candidates), _mm512_set1_epi32 (1)), _mm512_set1_epi32 (1));
        const auto highBit = _mm512_sub_epi32 (_mm512_set1_epi32 (31), _mm512_lzcnt_epi32 (distanceLess1));
        const auto match = _mm512_add_epi32 (_mm512_permutexvar_epi32 (agreed, lengthCosts), _mm512_permutexvar_epi32 (highBit, farCosts));

        const auto saves = _mm512_cmplt_epi32_mask (_mm512_sub_epi32 (match, literals), _mm512_set1_epi32 (t.markSlack));
        const auto longEnough = _mm512_cmpge_epi32_mask (agreed, _mm512_set1_epi32 (t.markAgreement));
        const auto notTooShort = _mm512_cmpge_epi32_mask (agreed, _mm512_set1_epi32 (t.shortest));
        word |= (std::uint64_t) (std::uint16_t) ((saves | longEnough) & notTooShort) << i;
    }

    // The bits are those of the positions from `from` on; the word's are by (p - start) % 64.
    const int shift = (from - t.start) & 63;
    word = shift == 0 ? word : (word << shift | word >> (64 - shift));

    for (; i < count; ++i)
        word |= markOf (t, from + i, candidateOf (from + i, latest[i]));

    return word;
}

LONG_MATCH_WIDE void hashPositionsWide (const std::uint8_t* buffer, int from, int count, std::uint64_t mask, std::uint32_t* hashes) noexcept
{
    // Lane j of the words at 8 positions: the 8 bytes from the j-th on.
    alignas (64) std::uint8_t wordBytes[64];
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 8; ++k)
            wordBytes[8 * j + k] = (std::uint8_t) (j + k);

    const auto spread = _mm512_load_si512 (wordBytes);
    const auto masks = _mm512_set1_epi64 ((long long) mask);
    const auto multiplier = _mm512_set1_epi64 ((long long) 0x9E3779B97F4A7C15ull);
    int i = 0;

    for (; i + 8 <= count; i += 8)
    {
        const auto bytes = _mm512_castsi128_si512 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (buffer + from + i)));
        const auto words = _mm512_and_si512 (_mm512_permutexvar_epi8 (spread, bytes), masks);
        const auto spreadOut = _mm512_srli_epi64 (_mm512_mullo_epi64 (words, multiplier), 64 - positionHashBits);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (hashes + i), _mm512_cvtepi64_epi32 (spreadOut));
    }

    for (; i < count; ++i)
        hashes[i] = positionHash (buffer + from + i, mask);
}

LONG_MATCH_WIDE std::uint16_t sumLiteralCostsWide (const std::uint8_t* buffer, int from, int to, int origin, const std::uint8_t* costOfByte,
                                                   std::uint16_t* sums, int ringMask, std::uint16_t running) noexcept
{
    // The 256 costs in four registers; a byte's cost is picked from the two of its half by its low
    // 7 bits, and the half by its top bit.
    const auto costs0 = _mm512_loadu_si512 (costOfByte), costs1 = _mm512_loadu_si512 (costOfByte + 64);
    const auto costs2 = _mm512_loadu_si512 (costOfByte + 128), costs3 = _mm512_loadu_si512 (costOfByte + 192);

    // Each step of the sums within 32 words adds the words k before (none before the first k).
    alignas (64) std::uint16_t back[5][32];
    for (int step = 0; step < 5; ++step)
        for (int i = 0; i < 32; ++i)
            back[step][i] = (std::uint16_t) std::max (0, i - (1 << step));

    int at = from;

    while (at + 32 <= to)
    {
        const int first = (at - origin) & ringMask;

        if (first + 32 > ringMask + 1) // the ring wraps within these: one at a time up to its end
        {
            const int toRingEnd = ringMask + 1 - first;
            running = sumLiteralCostsOneByOne (buffer, at, at + toRingEnd, origin, costOfByte, sums, ringMask, running);
            at += toRingEnd;
            continue;
        }

        const auto bytes = _mm512_castsi256_si512 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (buffer + at)));
        const auto high = _mm512_movepi8_mask (bytes);
        const auto low = _mm512_permutex2var_epi8 (costs0, bytes, costs1);
        const auto upper = _mm512_permutex2var_epi8 (costs2, bytes, costs3);
        const auto cost = _mm512_cvtepu8_epi16 (_mm512_castsi512_si256 (_mm512_mask_blend_epi8 (high, low, upper)));

        auto summed = cost;
        for (int step = 0; step < 5; ++step)
        {
            const auto k = (__mmask32) (~0u << (1 << step));
            summed = _mm512_add_epi16 (summed, _mm512_maskz_permutexvar_epi16 (k, _mm512_load_si512 (back[step]), summed));
        }

        // The sum before each position: all up to it, less its own.
        const auto before = _mm512_add_epi16 (_mm512_sub_epi16 (summed, cost), _mm512_set1_epi16 ((short) running));
        _mm512_storeu_si512 (sums + first, before);
        running = (std::uint16_t) (running + (std::uint16_t) _mm_extract_epi16 (_mm512_extracti32x4_epi32 (summed, 3), 7));
        at += 32;
    }

    return sumLiteralCostsOneByOne (buffer, at, to, origin, costOfByte, sums, ringMask, running);
}

bool wideMarksRun()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512bw") && __builtin_cpu_supports ("avx512dq")
           && __builtin_cpu_supports ("avx512cd") && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512vbmi");
}

const bool wide = wideMarksRun();
#endif
} // namespace

std::uint64_t markedPositionsOneByOne (const MarkTest& test, int from, int count, const std::uint16_t* latest) noexcept
{
    std::uint64_t word = 0;

    for (int i = 0; i < count; ++i)
        word |= markOf (test, from + i, candidateOf (from + i, latest[i]));

    return word;
}

std::uint16_t sumLiteralCostsOneByOne (const std::uint8_t* buffer, int from, int to, int origin, const std::uint8_t* costOfByte,
                                       std::uint16_t* sums, int ringMask, std::uint16_t running) noexcept
{
    for (int at = from; at < to; ++at)
    {
        sums[(at - origin) & ringMask] = running;
        running = (std::uint16_t) (running + costOfByte[buffer[at]]);
    }

    return running;
}

std::uint16_t sumLiteralCosts (const std::uint8_t* buffer, int from, int to, int origin, const std::uint8_t* costOfByte,
                               std::uint16_t* sums, int ringMask, std::uint16_t running) noexcept
{
#if defined(__x86_64__)
    if (wide)
        return sumLiteralCostsWide (buffer, from, to, origin, costOfByte, sums, ringMask, running);
#endif
    return sumLiteralCostsOneByOne (buffer, from, to, origin, costOfByte, sums, ringMask, running);
}

void hashPositionsOneByOne (const std::uint8_t* buffer, int from, int count, std::uint64_t mask, std::uint32_t* hashes) noexcept
{
    for (int i = 0; i < count; ++i)
        hashes[i] = positionHash (buffer + from + i, mask);
}

void hashPositions (const std::uint8_t* buffer, int from, int count, std::uint64_t mask, std::uint32_t* hashes) noexcept
{
#if defined(__x86_64__)
    if (wide)
        return hashPositionsWide (buffer, from, count, mask, hashes);
#endif
    hashPositionsOneByOne (buffer, from, count, mask, hashes);
}

std::uint64_t markedPositions (const MarkTest& test, int from, int count, const std::uint16_t* latest) noexcept
{
#if defined(__x86_64__)
    if (wide)
        return markedPositionsWide (test, from, count, latest);
#endif
    return markedPositionsOneByOne (test, from, count, latest);
}

#pragma GCC diagnostic pop
