#include "LiteralsOnlyBlock.h"

#include "DeflateBitWriter.h"
#include "HuffmanCodeLengths.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr int endOfBlock = 256;
constexpr int longestLiteralCode = 15;
} // namespace

LiteralsOnlyBlock::LiteralsOnlyBlock (const std::uint8_t* data, std::size_t size)
{
    // Four tables counted side by side, so that runs of one value do not wait on one counter.
    std::vector<std::uint64_t> tables (4 * 256, 0);
    std::size_t i = 0;

    for (; i + 4 <= size; i += 4)
    {
        ++tables[data[i]];
        ++tables[256 + data[i + 1]];
        ++tables[512 + data[i + 2]];
        ++tables[768 + data[i + 3]];
    }

    for (; i < size; ++i)
        ++tables[data[i]];

    std::vector<std::uint64_t> symbolCounts (literalCodes, 0);
    for (int value = 0; value < 256; ++value)
    {
        counts[value] = tables[(std::size_t) value] + tables[(std::size_t) value + 256]
                        + tables[(std::size_t) value + 512] + tables[(std::size_t) value + 768];
        symbolCounts[(std::size_t) value] = counts[value];
    }
    symbolCounts[endOfBlock] = 1;

    const auto lengths = huffmanCodeLengths (symbolCounts, longestLiteralCode);
    const auto codes = canonicalCodes (lengths);
    std::copy (lengths.begin(), lengths.end(), literalLengths);
    std::copy (codes.begin(), codes.end(), literalCodeBits);

    const std::uint8_t noDistances[1] = { 0 };
    header.emplace (literalLengths, literalCodes, noDistances, 1);

    // The block's size in bits: its 3-bit header, the code lengths, the data and the end of the block.
    bodyBits = 3 + header->bits();
    for (int value = 0; value < literalCodes; ++value)
        bodyBits += symbolCounts[(std::size_t) value] * literalLengths[value];
}

std::size_t LiteralsOnlyBlock::bytes (bool endsStream) const noexcept
{
    // Not the stream's end: an empty stored block follows (3 header bits, padding, then 4 bytes).
    return endsStream ? (bodyBits + 7) / 8 : (bodyBits + 3 + 7) / 8 + 4;
}

std::size_t LiteralsOnlyBlock::write (const std::uint8_t* data, std::size_t size, bool endsStream, std::uint8_t* out) const
{
    DeflateBitWriter bits (out);
    bits.put (endsStream ? 1 : 0, 1);
    bits.put (2, 2); // Huffman codes of its own
    header->write (bits);

    for (std::size_t i = 0; i < size; ++i)
        bits.put (literalCodeBits[data[i]], literalLengths[data[i]]);

    bits.put (literalCodeBits[endOfBlock], literalLengths[endOfBlock]);

    if (! endsStream)
        bits.put (0, 3); // an empty stored block: not the last, type 0 ...

    auto written = bits.finish(); // ... padded to the byte ...

    if (! endsStream)
    {
        const std::uint8_t emptyStored[] = { 0x00, 0x00, 0xff, 0xff }; // ... of length 0 (and its complement)
        std::memcpy (out + written, emptyStored, sizeof (emptyStored));
        written += sizeof (emptyStored);
    }

    return written;
}
