// The PNG writer's checksums give zlib's values, over every length and alignment near the sizes
// that vector code handles in pieces, and continued from any value.

#include "codecs/StreamChecksums.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace
{
// Fills the buffer from a fixed-seed linear congruential step, so every run checks the same bytes;
// each byte is the top eight bits of the state.
std::vector<std::uint8_t> pseudoRandomBytes (std::size_t size)
{
    std::vector<std::uint8_t> bytes (size);
    std::uint32_t state = 12345u;
    for (auto& b : bytes)
    {
        state = state * 1664525u + 1013904223u;
        b = (std::uint8_t) (state >> 24);
    }
    return bytes;
}

// Lengths around the vector widths and zlib's 5552-byte Adler-32 step, and a band's size.
const std::size_t lengths[] = { 0, 1, 2, 3, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 255, 256, 1000,
                                5551, 5552, 5553, 65536, 1 << 20 };
} // namespace

TEST (StreamChecksums, AdlerAndCrcAreZlibsForEveryLengthAndAlignment)
{
    // The 64 spare bytes leave room for the largest offset, 13, on top of the largest length, 1 <<
    // 20.
    const auto bytes = pseudoRandomBytes ((1 << 20) + 64);

    for (const auto length : lengths)
    {
        // Odd offsets start the data away from any vector alignment, so the pieces before and
        // after the aligned middle get checked too.
        for (std::size_t offset : { 0, 1, 3, 8, 13 })
        {
            const auto* data = bytes.data() + offset;
            // 1 and 0 are the start values zlib uses for Adler-32 and CRC-32, so both sides begin
            // from a fresh checksum.
            EXPECT_EQ (adler32Of (1, data, length), (std::uint32_t) adler32_z (1, data, length)) << length << " at " << offset;
            EXPECT_EQ (crc32Of (0, data, length), (std::uint32_t) crc32_z (0, data, length)) << length << " at " << offset;
        }
    }
}

TEST (StreamChecksums, AChecksumContinuedFromAnotherIsThatOfBothPieces)
{
    const auto bytes = pseudoRandomBytes (100000);
    const std::size_t cuts[] = { 0, 1, 77, 4096, 50000, 99999, 100000 };

    for (const auto cut : cuts)
    {
        // The first piece's checksum is passed back in as the start value for the rest; cuts of 0
        // and 100000 leave one of the two pieces empty.
        const auto adler = adler32Of (adler32Of (1, bytes.data(), cut), bytes.data() + cut, bytes.size() - cut);
        const auto crc = crc32Of (crc32Of (0, bytes.data(), cut), bytes.data() + cut, bytes.size() - cut);
        EXPECT_EQ (adler, (std::uint32_t) adler32_z (1, bytes.data(), bytes.size())) << cut;
        EXPECT_EQ (crc, (std::uint32_t) crc32_z (0, bytes.data(), bytes.size())) << cut;
    }
}

TEST (StreamChecksums, AllZerosAndAllOnesKeepTheirSumsInRange)
{
    for (const std::uint8_t value : { 0x00, 0xff })
    {
        // Bytes of 0xff push both Adler sums as high as any bytes can, and a length far past 5552
        // needs several reductions modulo 65521; with zeros the first sum stays at its start
        // value.
        const std::vector<std::uint8_t> bytes ((1 << 20) + 7, value);
        EXPECT_EQ (adler32Of (1, bytes.data(), bytes.size()), (std::uint32_t) adler32_z (1, bytes.data(), bytes.size()));
        EXPECT_EQ (crc32Of (0, bytes.data(), bytes.size()), (std::uint32_t) crc32_z (0, bytes.data(), bytes.size()));
    }
}
