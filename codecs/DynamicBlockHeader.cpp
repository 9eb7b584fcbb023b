#include "DynamicBlockHeader.h"

#include "HuffmanCodeLengths.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int longestCodeLengthCode = 7;

// The order in which a dynamic block's header gives the lengths of the code-length code.
constexpr int codeLengthOrder[19] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };

// Extra bits of the run symbols of the code-length alphabet: 16 repeats the previous length 3-6
// times, 17 gives 3-10 zeros, 18 gives 11-138 zeros.
int extraBitsOf (int symbol)
{
    return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
}
} // namespace

DynamicBlockHeader::DynamicBlockHeader (const std::uint8_t* literalLengths, int literalCodeCount,
                                        const std::uint8_t* distanceLengths, int distanceCodeCount)
    : literalCodes (literalCodeCount), distanceCodes (distanceCodeCount)
{
    // Both codes' lengths are one sequence: a run may go on from one into the other.
    std::uint8_t all[mostLengths];
    const int count = literalCodes + distanceCodes;
    std::copy (literalLengths, literalLengths + literalCodes, all);
    std::copy (distanceLengths, distanceLengths + distanceCodes, all + literalCodes);

    std::vector<std::uint64_t> symbolCounts (codeLengthSymbols, 0);
    const auto add = [&] (int symbol, int extra) {
        lengthSymbols[lengthSymbolCount++] = { (std::uint8_t) symbol, (std::uint8_t) extra };
        ++symbolCounts[(std::size_t) symbol];
    };

    for (int at = 0; at < count;)
    {
        const int length = all[at];
        int run = 1;
        while (at + run < count && all[at + run] == length)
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

    // The counts of codes (5 + 5 + 4 bits), the code-length code, the coded lengths.
    headerBits = 14 + 3 * (std::size_t) codeLengthCodesSent;
    for (int k = 0; k < lengthSymbolCount; ++k)
        headerBits += codeLengthLengths[lengthSymbols[k].symbol] + (std::size_t) extraBitsOf (lengthSymbols[k].symbol);
}

void DynamicBlockHeader::write (DeflateBitWriter& out) const
{
    out.put ((std::uint32_t) literalCodes - 257, 5);
    out.put ((std::uint32_t) distanceCodes - 1, 5);
    out.put ((std::uint32_t) codeLengthCodesSent - 4, 4);

    for (int k = 0; k < codeLengthCodesSent; ++k)
        out.put (codeLengthLengths[codeLengthOrder[k]], 3);

    for (int k = 0; k < lengthSymbolCount; ++k)
    {
        const auto& s = lengthSymbols[k];
        out.put (codeLengthCodeBits[s.symbol], codeLengthLengths[s.symbol]);
        if (extraBitsOf (s.symbol) > 0)
            out.put (s.extra, extraBitsOf (s.symbol));
    }
}
