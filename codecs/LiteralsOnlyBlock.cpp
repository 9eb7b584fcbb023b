#include "LiteralsOnlyBlock.h"

#include "HuffmanCodeLengths.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr int endOfBlock = 256;
constexpr int longestLiteralCode = 15, longestCodeLengthCode = 7;

// The order in which a dynamic block's header gives the lengths of the code-length code.
constexpr int codeLengthOrder[19] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };

// Extra bits of the run symbols of the code-length alphabet: 16 repeats the previous length 3-6
// times, 17 gives 3-10 zeros, 18 gives 11-138 zeros.
int extraBitsOf (int symbol)
{
    return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
}

// Writes bits least significant first into a byte buffer.
class BitWriter
{
public:
    explicit BitWriter (std::uint8_t* out) : start (out), next (out) {}

    void put (std::uint32_t bits, int count)
    {
        pending |= (std::uint64_t) bits << pendingCount;
        pendingCount += count;

        if (pendingCount >= 32)
        {
            for (int i = 0; i < 4; ++i)
                *next++ = (std::uint8_t) (pending >> (8 * i));
            pending >>= 32;
            pendingCount -= 32;
        }
    }

    // Writes the bits still pending, the last byte padded with zeros. Returns the bytes written.
    std::size_t finish()
    {
        for (; pendingCount > 0; pendingCount -= 8, pending >>= 8)
            *next++ = (std::uint8_t) pending;
        pendingCount = 0;
        return (std::size_t) (next - start);
    }

private:
    std::uint8_t* start;
    std::uint8_t* next;
    std::uint64_t pending = 0;
    int pendingCount = 0;
};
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

    std::vector<std::uint64_t> counts (literalCodes, 0);
    for (int value = 0; value < 256; ++value)
        counts[(std::size_t) value] = tables[(std::size_t) value] + tables[(std::size_t) value + 256]
                                      + tables[(std::size_t) value + 512] + tables[(std::size_t) value + 768];
    counts[endOfBlock] = 1;

    const auto lengths = huffmanCodeLengths (counts, longestLiteralCode);
    const auto codes = canonicalCodes (lengths);
    std::copy (lengths.begin(), lengths.end(), literalLengths);
    std::copy (codes.begin(), codes.end(), literalCodeBits);

    // The header's run of lengths: the literal code's, then the one distance code, of length 0
    // (no distances: the block holds literals only).
    std::uint8_t all[literalCodes + 1];
    std::copy (lengths.begin(), lengths.end(), all);
    all[literalCodes] = 0;

    std::vector<std::uint64_t> symbolCounts (codeLengthSymbols, 0);
    const auto add = [&] (int symbol, int extra) {
        lengthSymbols[lengthSymbolCount++] = { (std::uint8_t) symbol, (std::uint8_t) extra };
        ++symbolCounts[(std::size_t) symbol];
    };

    for (int at = 0; at < literalCodes + 1;)
    {
        const int length = all[at];
        int run = 1;
        while (at + run < literalCodes + 1 && all[at + run] == length)
            ++run;

        if (length == 0 && run >= 11)
            add (18, std::min (run, 138) - 11), run = std::min (run, 138);
        else if (length == 0 && run >= 3)
            add (17, run - 3);
        else if (length != 0 && run >= 4)
        {
            add (length, 0); // the length once, then repeats of it
            run = 1 + std::min (run - 1, 6);
            add (16, run - 1 - 3);
        }
        else
        {
            add (length, 0), run = 1;
        }

        at += run;
    }

    const auto lengthLengths = huffmanCodeLengths (symbolCounts, longestCodeLengthCode);
    const auto lengthCodes = canonicalCodes (lengthLengths);
    std::copy (lengthLengths.begin(), lengthLengths.end(), codeLengthLengths);
    std::copy (lengthCodes.begin(), lengthCodes.end(), codeLengthCodeBits);

    codeLengthCodesSent = codeLengthSymbols;
    while (codeLengthCodesSent > 4 && codeLengthLengths[codeLengthOrder[codeLengthCodesSent - 1]] == 0)
        --codeLengthCodesSent;

    // The block's size in bits: its 3-bit header, the counts of codes (5 + 5 + 4 bits), the
    // code-length code, the coded lengths, the data and the end of the block.
    bodyBits = 3 + 14 + 3 * (std::size_t) codeLengthCodesSent;
    for (int k = 0; k < lengthSymbolCount; ++k)
        bodyBits += codeLengthLengths[lengthSymbols[k].symbol] + (std::size_t) extraBitsOf (lengthSymbols[k].symbol);
    for (int value = 0; value < literalCodes; ++value)
        bodyBits += counts[(std::size_t) value] * literalLengths[value];
}

std::size_t LiteralsOnlyBlock::bytes (bool endsStream) const noexcept
{
    // Not the stream's end: an empty stored block follows (3 header bits, padding, then 4 bytes).
    return endsStream ? (bodyBits + 7) / 8 : (bodyBits + 3 + 7) / 8 + 4;
}

std::size_t LiteralsOnlyBlock::write (const std::uint8_t* data, std::size_t size, bool endsStream, std::uint8_t* out) const
{
    BitWriter bits (out);
    bits.put (endsStream ? 1 : 0, 1);
    bits.put (2, 2); // Huffman codes of its own
    bits.put (literalCodes - 257, 5);
    bits.put (0, 5); // one distance code
    bits.put ((std::uint32_t) codeLengthCodesSent - 4, 4);

    for (int k = 0; k < codeLengthCodesSent; ++k)
        bits.put (codeLengthLengths[codeLengthOrder[k]], 3);

    for (int k = 0; k < lengthSymbolCount; ++k)
    {
        const auto& s = lengthSymbols[k];
        bits.put (codeLengthCodeBits[s.symbol], codeLengthLengths[s.symbol]);
        if (extraBitsOf (s.symbol) > 0)
            bits.put (s.extra, extraBitsOf (s.symbol));
    }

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
