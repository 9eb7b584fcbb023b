#pragma once
// The header of a deflate block with Huffman codes of its own (RFC 1951, 3.2.7): the lengths of
// its literal/length code and of its distance code, themselves coded with a code-length code,
// runs of equal lengths shortened.

#include "DeflateBitWriter.h"

#include <cstddef>
#include <cstdint>

class DynamicBlockHeader
{
public:
    // `literalCodes` (257 to 286) lengths of the literal/length code and `distanceCodes` (1 to 30)
    // of the distance code; a single distance length of 0 means that the block has no matches.
    // Throws std::bad_alloc when memory runs out.
    DynamicBlockHeader (const std::uint8_t* literalLengths, int literalCodes, const std::uint8_t* distanceLengths, int distanceCodes);

    // The header's size in bits, after the block's first 3 bits (final flag and type).
    std::size_t bits() const noexcept { return headerBits; }

    // Writes the header, after the block's first 3 bits.
    void write (DeflateBitWriter& out) const;

private:
    static constexpr int mostLengths = 286 + 30;
    static constexpr int codeLengthSymbols = 19;

    struct LengthSymbol
    {
        std::uint8_t symbol, extra;
    };

    LengthSymbol lengthSymbols[mostLengths] {};
    int lengthSymbolCount = 0;
    int literalCodes = 257, distanceCodes = 1;
    std::uint8_t codeLengthLengths[codeLengthSymbols] {};
    std::uint16_t codeLengthCodeBits[codeLengthSymbols] {};
    int codeLengthCodesSent = 4;
    std::size_t headerBits = 0;
};
