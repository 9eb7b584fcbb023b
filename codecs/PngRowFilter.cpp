#include "PngRowFilter.h"

#include <cstdlib>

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

inline int paethPredictor (int left, int above, int aboveLeft)
{
    const int towardsLeft = std::abs (above - aboveLeft);
    const int towardsAbove = std::abs (left - aboveLeft);
    const int towardsAboveLeft = std::abs (left + above - 2 * aboveLeft);

    if (towardsLeft <= towardsAbove && towardsLeft <= towardsAboveLeft)
        return left;

    return towardsAbove <= towardsAboveLeft ? above : aboveLeft;
}

// The filtered byte of each filter type at position i; `left` and `aboveLeft` are 0 in the first pixel.
template <int type>
inline std::uint8_t filtered (int value, int left, int above, int aboveLeft)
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
inline void forEachFiltered (const std::uint8_t* row, const std::uint8_t* previous, std::size_t numBytes, Visit&& visit)
{
    const std::size_t head = numBytes < (std::size_t) bytesPerPixel ? numBytes : (std::size_t) bytesPerPixel;

    for (std::size_t i = 0; i < head; ++i)
        visit (i, filtered<type> (row[i], 0, previous[i], 0));

    for (std::size_t i = head; i < numBytes; ++i)
        visit (i, filtered<type> (row[i], row[i - bytesPerPixel], previous[i], previous[i - bytesPerPixel]));
}

template <int type, int bytesPerPixel>
std::uint64_t sumOfMagnitudes (const std::uint8_t* row, const std::uint8_t* previous, std::size_t numBytes)
{
    std::uint64_t sum = 0;
    forEachFiltered<type, bytesPerPixel> (row, previous, numBytes, [&sum] (std::size_t, std::uint8_t b)
    {
        sum += (std::uint64_t) std::abs ((int) (std::int8_t) b);
    });
    return sum;
}

template <int type, int bytesPerPixel>
void writeFiltered (const std::uint8_t* row, const std::uint8_t* previous, std::size_t numBytes, std::uint8_t* out)
{
    forEachFiltered<type, bytesPerPixel> (row, previous, numBytes, [out] (std::size_t i, std::uint8_t b) { out[i] = b; });
}

template <int bytesPerPixel>
int filterRow (const std::uint8_t* row, const std::uint8_t* previous, std::size_t numBytes, std::uint8_t* out)
{
    using Sum = std::uint64_t (*) (const std::uint8_t*, const std::uint8_t*, std::size_t);
    using Write = void (*) (const std::uint8_t*, const std::uint8_t*, std::size_t, std::uint8_t*);

    static constexpr Sum sums[] = { sumOfMagnitudes<none, bytesPerPixel>, sumOfMagnitudes<sub, bytesPerPixel>,
                                    sumOfMagnitudes<up, bytesPerPixel>, sumOfMagnitudes<average, bytesPerPixel>,
                                    sumOfMagnitudes<paeth, bytesPerPixel> };
    static constexpr Write writers[] = { writeFiltered<none, bytesPerPixel>, writeFiltered<sub, bytesPerPixel>,
                                         writeFiltered<up, bytesPerPixel>, writeFiltered<average, bytesPerPixel>,
                                         writeFiltered<paeth, bytesPerPixel> };

    int best = none;
    std::uint64_t bestSum = sums[none] (row, previous, numBytes);

    for (int type = sub; type <= paeth; ++type)
    {
        const auto sum = sums[type] (row, previous, numBytes);

        if (sum < bestSum)
        {
            bestSum = sum;
            best = type;
        }
    }

    out[0] = (std::uint8_t) best;
    writers[best] (row, previous, numBytes, out + 1);
    return best;
}
} // namespace

int filterPngRow (const std::uint8_t* row, const std::uint8_t* previous, std::size_t numBytes, int bytesPerPixel,
                  std::uint8_t* out)
{
    switch (bytesPerPixel)
    {
        case 3: return filterRow<3> (row, previous, numBytes, out);
        case 4: return filterRow<4> (row, previous, numBytes, out);
        default: return filterRow<1> (row, previous, numBytes, out);
    }
}
