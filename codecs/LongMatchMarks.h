#pragma once
// The long-match encoder's test of which positions are worth a search (LongMatchBand.h): a
// position is marked when its latest candidate agrees with it over at least the shortest match
// and, as far as it agrees (up to 15 bytes), either the match costs fewer bits than the literals
// it would replace, less a slack, or it agrees over at least markAgreement bytes.
//
// Every position of a band is tested, so the test is done on 16 positions at once with AVX-512
// where the processor has it (chosen at run time); elsewhere one position at a time. Both give
// the same marks. The same goes for the hashes the positions are chained by, 8 at a time, and the
// running sum of the literals' costs, 32 at a time.

#include <cstdint>
#include <cstring>

// The hash of a position: its first bytes (those set in `mask`, the shortest match's) spread over
// positionHashBits bits. With 16 bits, more positions of other bytes share a chain and take up the
// search; 17 gives photos' files up to 0.4 % smaller at the same speed, 18 nearly nothing more for
// 2 % more time (the table of chain heads is cleared for every band and every trial search).
constexpr int positionHashBits = 17;

// The 8 bytes at `p` as one word, the first byte lowest (on this little-endian processor).
inline std::uint64_t load64 (const std::uint8_t* p) noexcept
{
    std::uint64_t v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline std::uint32_t positionHash (const std::uint8_t* p, std::uint64_t mask) noexcept
{
    return (std::uint32_t) (((load64 (p) & mask) * 0x9E3779B97F4A7C15ull) >> (64 - positionHashBits));
}

struct MarkTest
{
    const std::uint8_t* buffer;       // the bytes, with at least 32 readable after the last position tested
    const std::uint16_t* costSums;    // the literals' cost summed up to each position, in a ring of costRing (a power of two, at least 64)
    int costRing;                     // its size; the ring has one element more, read but not used
    int start, end;                   // the band's first position (the ring's origin) and its end
    const std::int32_t* lengthCost;   // the estimated cost of a match by its length, 0 to 15
    const std::int32_t* farCost;      // the estimated cost of a distance d by the highest bit of d - 1, 0 to 15
    int markSlack, markAgreement, shortest;
};

// The marks of the `count` (at most 64) positions from `from` on, as the bits (p - start) % 64 of a
// word. A position's latest candidate is given by its low 16 bits in `latest`: the latest position
// before it with those bits, none when that is farther back than a match reaches or before the
// buffer.
std::uint64_t markedPositions (const MarkTest& test, int from, int count, const std::uint16_t* latest) noexcept;

// The same, one position at a time whatever the processor: for tests.
std::uint64_t markedPositionsOneByOne (const MarkTest& test, int from, int count, const std::uint16_t* latest) noexcept;

// The hashes of the `count` (at most 64) positions from `from` on, 8 at a time with AVX-512 where
// the processor has it.
void hashPositions (const std::uint8_t* buffer, int from, int count, std::uint64_t mask, std::uint32_t* hashes) noexcept;

// The same, one position at a time whatever the processor: for tests.
void hashPositionsOneByOne (const std::uint8_t* buffer, int from, int count, std::uint64_t mask, std::uint32_t* hashes) noexcept;

// The running sum of literal costs over the band: for each position `at` from `from` to `to`, the
// sum before it goes to sums[(at - origin) & ringMask], then the cost of its byte is added (all
// modulo 2^16). Returns the sum after the last. 32 positions at a time with AVX-512 where the
// processor has it.
std::uint16_t sumLiteralCosts (const std::uint8_t* buffer, int from, int to, int origin, const std::uint8_t* costOfByte,
                               std::uint16_t* sums, int ringMask, std::uint16_t running) noexcept;

// The same, one position at a time whatever the processor: for tests.
std::uint16_t sumLiteralCostsOneByOne (const std::uint8_t* buffer, int from, int to, int origin, const std::uint8_t* costOfByte,
                                       std::uint16_t* sums, int ringMask, std::uint16_t running) noexcept;
