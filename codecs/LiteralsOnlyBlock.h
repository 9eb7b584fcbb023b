#pragma once
// A deflate block that holds its data as literals only, Huffman-coded for the data's own byte
// counts: no matches are searched. On pictures with little noise over smooth shades (skies,
// gradients with sensor noise, plasma) the filtered bytes are small numbers with no real repeats,
// where a fast match search finds only short chance matches that cost more than the literals
// they replace; coding every byte by its frequency is smaller there, and several times faster.
//
// Its size is known exactly from the counts before anything is written, so a caller can compare
// it with other ways of compressing the data first.

#include "DynamicBlockHeader.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class LiteralsOnlyBlock
{
public:
    // Counts the bytes and makes their code. Throws std::bad_alloc when memory runs out.
    LiteralsOnlyBlock (const std::uint8_t* data, std::size_t size);

    // The exact number of bytes write() writes. A block that does not end the stream is followed
    // by an empty stored block, so that the next band starts on a byte boundary (a sync flush).
    std::size_t bytes (bool endsStream) const noexcept;

    // Writes the block (and, when it does not end the stream, the empty stored block) of the same
    // data as the constructor's into `out`, which has room for bytes (endsStream). Returns that size.
    std::size_t write (const std::uint8_t* data, std::size_t size, bool endsStream, std::uint8_t* out) const;

    // How often each byte value occurs in the data.
    const std::uint64_t* byteCounts() const noexcept { return counts; }

private:
    static constexpr int literalCodes = 257; // the 256 byte values and the end of the block

    std::uint64_t counts[256] {};
    std::uint8_t literalLengths[literalCodes] {};
    std::uint16_t literalCodeBits[literalCodes] {};

    // The block's header: the literal code's lengths, and one distance code of length 0 (no matches).
    std::optional<DynamicBlockHeader> header;

    std::size_t bodyBits = 0; // header and data, without the byte alignment at the end
};
