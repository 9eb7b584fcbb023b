#pragma once
// Code lengths of a Huffman code for symbol counts, no longer than a deflate block allows.

#include <cstdint>
#include <vector>

// The length in bits of each symbol's code (0 for a symbol that does not occur), at most
// `maxLength`, for `counts.size()` symbols. The code is complete (its lengths fill the code space
// exactly), as strict decoders require: when only one symbol occurs, a second one gets a code too.
// A code that would be longer than allowed is made again from counts halved until it fits, which
// costs a little size only on very uneven counts.
std::vector<std::uint8_t> huffmanCodeLengths (const std::vector<std::uint64_t>& counts, int maxLength);

// The canonical codes of deflate (RFC 1951, 3.2.2) for the lengths, bit-reversed so that they can
// be written least significant bit first.
std::vector<std::uint16_t> canonicalCodes (const std::vector<std::uint8_t>& lengths);
