#pragma once
// The symbols of deflate's lengths and distances (RFC 1951, 3.2.5): each length of 3 to 258 bytes
// is one of 29 length symbols (literal/length codes 257 to 285) and extra bits; each distance of 1
// to 32768 bytes one of 30 distance symbols and extra bits.

#include <cstdint>

namespace deflateSymbols
{
constexpr int literalLengthCodes = 286; // 256 byte values, the end of a block, 29 lengths
constexpr int endOfBlock = 256;
constexpr int lengthCodes = 29;
constexpr int distanceCodes = 30;
constexpr int shortestMatch = 3, longestMatch = 258;
constexpr int longestDistance = 32768;

constexpr std::uint16_t lengthBase[lengthCodes] = { 3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
constexpr std::uint8_t lengthExtraBits[lengthCodes] = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
constexpr std::uint16_t distanceBase[distanceCodes] = { 1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                        33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577 };
constexpr std::uint8_t distanceExtraBits[distanceCodes] = { 0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13 };

// The length symbol (0 to 28) of a length of 3 to 258.
inline int lengthSymbol (int length) noexcept
{
    int symbol = lengthCodes - 1;
    while (lengthBase[symbol] > length)
        --symbol;
    return symbol;
}

// The distance symbol (0 to 29) of a distance of 1 to 32768: distances up to 4 have one each, and
// from there on each pair of symbols covers twice the distances of the pair before.
inline int distanceSymbol (int distance) noexcept
{
    if (distance <= 4)
        return distance - 1;

    const int d = distance - 1;
    const int highBit = 31 - __builtin_clz ((unsigned) d);
    return 2 * highBit + ((d >> (highBit - 1)) & 1);
}
} // namespace deflateSymbols
