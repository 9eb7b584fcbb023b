// The long-match encoder's marks of the positions worth a search are the same whether they are
// tested 16 at a time (where the processor can) or one at a time, for candidates near and far,
// none, out of reach, before the buffer, ones that agree over every length, and the band's last
// positions; and so are its hashes of positions, 8 at a time or one at a time, and its sums of
// literal costs, 32 at a time or one at a time.

#include "codecs/LongMatchMarks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
struct Random
{
    std::uint32_t state;

    std::uint32_t next (std::uint32_t below)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    }
};

constexpr int ring = 1024;
} // namespace

TEST (LongMatchMarks, SixteenAtATimeMarkTheSamePositionsAsOneAtATime)
{
    Random random { 99u };

    for (int round = 0; round < 200; ++round)
    {
        // Bytes of few values, with copies, so that candidates agree over every length from 0 to 16.
        const int start = round % 2 == 0 ? 0 : 40000, end = start + 3000 + (int) random.next (1000);
        std::vector<std::uint8_t> bytes ((std::size_t) end + 32);
        for (auto& b : bytes)
            b = (std::uint8_t) random.next (1 + round % 4);
        for (int copy = 0; copy < 200; ++copy)
        {
            const int to = 100 + (int) random.next ((std::uint32_t) end - 200), from = (int) random.next ((std::uint32_t) to);
            for (int k = 0, length = (int) random.next (20); k < length && to + k < end; ++k)
                bytes[(std::size_t) (to + k)] = bytes[(std::size_t) (from + k)];
        }

        // Costs in sixteenths of a bit, whole bits, so that a match often costs exactly as much as
        // its literals; the sums start anywhere and wrap around 2^16.
        std::vector<std::uint16_t> sums (ring + 1);
        std::uint16_t sum = (std::uint16_t) random.next (65536);
        for (auto& s : sums)
            s = sum, sum = (std::uint16_t) (sum + 16 * (1 + random.next (8)));
        std::vector<std::int32_t> lengthCost (16), farCost (16);
        for (auto& cost : lengthCost)
            cost = 16 * (std::int32_t) random.next (40);
        lengthCost[(std::size_t) random.next (4)] = 1 << 20; // lengths never taken
        for (auto& cost : farCost)
            cost = 16 * (std::int32_t) random.next (16);

        const MarkTest test { bytes.data(), sums.data(), ring, start, end, lengthCost.data(), farCost.data(),
                              16 * ((int) random.next (12) - 3), 4 + (int) random.next (12), 4 + (int) random.next (5) };

        for (int from = start + 64 * (int) random.next (8); from < end; from += 64)
        {
            const int count = std::min (64, end - from);
            std::vector<std::uint16_t> latest ((std::size_t) count);

            for (int i = 0; i < count; ++i)
            {
                const int p = from + i;
                const auto kind = random.next (5);
                const int back = kind == 0 ? 0                                             // none
                               : kind == 1 ? 1 + (int) random.next (16)                    // near
                               : kind == 2 ? 32769 + (int) random.next (32767)             // beyond a match's reach
                                           : 1 + (int) random.next ((std::uint32_t) 32768); // up to the farthest, or before the buffer
                latest[(std::size_t) i] = (std::uint16_t) (p - back);
            }

            EXPECT_EQ (markedPositions (test, from, count, latest.data()), markedPositionsOneByOne (test, from, count, latest.data()))
                << "round " << round << " from " << from;
        }
    }
}

TEST (LongMatchMarks, PositionsAreHashedTheSameEightAtATimeAsOneAtATime)
{
    // Every shortest match the encoder hashes (4 to 8 bytes), from every offset in a word, for runs
    // of every length up to 64, over bytes of few values and of all values.
    Random random { 7u };

    for (const int valuesUsed : { 2, 256 })
    {
        std::vector<std::uint8_t> bytes (4096 + 64 + 32);
        for (auto& b : bytes)
            b = (std::uint8_t) random.next ((std::uint32_t) valuesUsed);

        for (int shortest = 4; shortest <= 8; ++shortest)
        {
            const auto mask = shortest == 8 ? ~0ull : (1ull << (8 * shortest)) - 1;

            for (int round = 0; round < 300; ++round)
            {
                const int from = (int) random.next (4096), count = 1 + (int) random.next (64);
                std::vector<std::uint32_t> wide ((std::size_t) count), oneByOne ((std::size_t) count);
                hashPositions (bytes.data(), from, count, mask, wide.data());
                hashPositionsOneByOne (bytes.data(), from, count, mask, oneByOne.data());

                EXPECT_EQ (wide, oneByOne) << "values " << valuesUsed << " shortest " << shortest << " from " << from << " count " << count;
            }
        }
    }
}

TEST (LongMatchMarks, LiteralCostsAreSummedTheSameThirtyTwoAtATimeAsOneAtATime)
{
    // Runs of every length up to a few hundred positions, starting anywhere in a ring of 1024 sums
    // and often across its end, with costs up to 255 so that the sums wrap around 2^16.
    Random random { 11u };
    std::vector<std::uint8_t> bytes (5000);
    for (auto& b : bytes)
        b = (std::uint8_t) random.next (256);

    for (int round = 0; round < 500; ++round)
    {
        std::uint8_t costs[256];
        for (auto& cost : costs)
            cost = (std::uint8_t) random.next (round % 2 == 0 ? 241 : 256);

        const int origin = (int) random.next (1000), from = origin + (int) random.next (3000), to = from + (int) random.next (400);
        const auto running = (std::uint16_t) random.next (65536);
        std::vector<std::uint16_t> wide (ring, 7), oneByOne (ring, 7);

        const auto wideEnd = sumLiteralCosts (bytes.data(), from, to, origin, costs, wide.data(), ring - 1, running);
        const auto oneByOneEnd = sumLiteralCostsOneByOne (bytes.data(), from, to, origin, costs, oneByOne.data(), ring - 1, running);

        EXPECT_EQ (wideEnd, oneByOneEnd) << "from " << from << " to " << to;
        EXPECT_EQ (wide, oneByOne) << "from " << from << " to " << to;
    }
}
