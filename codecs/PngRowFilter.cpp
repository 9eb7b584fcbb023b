#include "PngRowFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
enum FilterType
{
    none = 0,
    sub = 1,
    up = 2,
    average = 3,
    paeth = 4
};

// The neighbour nearest to left + above - aboveLeft, preferring left, then above. Written without
// branches so that the compiler can vectorise the loops that use it.
[[gnu::always_inline]] inline int paethPredictor (int left, int above, int aboveLeft)
{
    const int towardsLeft = std::abs (above - aboveLeft);
    const int towardsAbove = std::abs (left - aboveLeft);
    const int towardsAboveLeft = std::abs (left + above - 2 * aboveLeft);
    const int aboveOrAboveLeft = towardsAbove <= towardsAboveLeft ? above : aboveLeft;
    return towardsLeft <= std::min (towardsAbove, towardsAboveLeft) ? left : aboveOrAboveLeft;
}

// The filtered byte of each filter type at position i; `left` and `aboveLeft` are 0 in the first pixel.
template <int type>
[[gnu::always_inline]] inline std::uint8_t filtered (int value, int left, int above, int aboveLeft)
{
    if constexpr (type == none)
        return (std::uint8_t) value;
    else if constexpr (type == sub)
        return (std::uint8_t) (value - left);
    else if constexpr (type == up)
        return (std::uint8_t) (value - above);
    else if constexpr (type == average)
        return (std::uint8_t) (value - ((left + above) >> 1));
    else
        return (std::uint8_t) (value - paethPredictor (left, above, aboveLeft));
}

// Runs `visit (i, filteredByte)` over the row for one filter type. The first pixel has no left
// neighbours; the rest read them from `bytesPerPixel` bytes back, so the loop has no dependence
// from one byte to the next and the compiler can vectorise it.
template <int type, int bytesPerPixel, typename Visit>
[[gnu::always_inline]] inline void forEachFiltered (const std::uint8_t* row, const std::uint8_t* previous, std::size_t numBytes, Visit&& visit)
{
    const std::size_t head = numBytes < (std::size_t) bytesPerPixel ? numBytes : (std::size_t) bytesPerPixel;

    for (std::size_t i = 0; i < head; ++i)
        visit (i, filtered<type> (row[i], 0, previous[i], 0));

    for (std::size_t i = head; i < numBytes; ++i)
        visit (i, filtered<type> (row[i], row[i - bytesPerPixel], previous[i], previous[i - bytesPerPixel]));
}

// Filters the row with one filter type into `out` and returns the sum of the filtered bytes'
// magnitudes as signed numbers. The sum fits 32 bits: a row of the widest picture (65,535 pixels
// of 4 bytes) sums to less than 2^25.
template <int type, int bytesPerPixel>
[[gnu::always_inline]] inline std::uint32_t filterAndSum (const std::uint8_t* row, const std::uint8_t* previous,
                                                          std::size_t numBytes, std::uint8_t* out)
{
    std::uint32_t sum = 0;
    forEachFiltered<type, bytesPerPixel> (row, previous, numBytes, [&sum, out] (std::size_t i, std::uint8_t b)
    {
        out[i] = b;
        sum += std::min (b, (std::uint8_t) (0u - b));
    });
    return sum;
}

// Each filter's bytes go into a row of `candidates` (4 rows: None needs none), and the row with
// the smallest sum is copied out.
template <int bytesPerPixel>
[[gnu::always_inline]] inline int filterRow (const std::uint8_t* row, const std::uint8_t* previous, std::size_t numBytes,
                                             std::uint8_t* out, std::uint8_t* candidates)
{
    std::uint32_t noneSum = 0;

    for (std::size_t i = 0; i < numBytes; ++i)
        noneSum += std::min (row[i], (std::uint8_t) (0u - row[i]));

    const std::uint32_t sums[] = {
        noneSum,
        filterAndSum<sub, bytesPerPixel> (row, previous, numBytes, candidates),
        filterAndSum<up, bytesPerPixel> (row, previous, numBytes, candidates + numBytes),
        filterAndSum<average, bytesPerPixel> (row, previous, numBytes, candidates + 2 * numBytes),
        filterAndSum<paeth, bytesPerPixel> (row, previous, numBytes, candidates + 3 * numBytes),
    };

    int best = none;

    for (int type = sub; type <= paeth; ++type)
        if (sums[type] < sums[best])
            best = type;

    out[0] = (std::uint8_t) best;
    std::memcpy (out + 1, best == none ? row : candidates + (std::size_t) (best - 1) * numBytes, numBytes);
    return best;
}
} // namespace

// Compiled for AVX2 and AVX-512 as well, where the processor has them: the filter loops then run
// two or four times as wide (AVX-512 takes about 2 % off a camera-sized photo's Save here).
[[gnu::target_clones ("arch=x86-64-v4", "avx2", "default")]]
int filterPngRow (const std::uint8_t* row, const std::uint8_t* previous, std::size_t numBytes, int bytesPerPixel,
                  std::uint8_t* out)
{
    thread_local std::vector<std::uint8_t> candidates;

    if (candidates.size() < 4 * numBytes)
        candidates.resize (4 * numBytes);

    switch (bytesPerPixel)
    {
        case 3: return filterRow<3> (row, previous, numBytes, out, candidates.data());
        case 4: return filterRow<4> (row, previous, numBytes, out, candidates.data());
        default: return filterRow<1> (row, previous, numBytes, out, candidates.data());
    }
}
