#pragma once
// Where the blocks of raw deflate data (RFC 1951) end, found by reading their codes without
// producing what they hold: the PNG writer needs only where a band's last block begins and where it
// ends, to join the band to the stream (LibdeflateBand.h). Reading the symbols alone takes a
// fraction of what inflating them takes.
//
// The data is checked as an inflater checks it: block types, code lengths (no code over-subscribed,
// none incomplete but a distance code of one symbol), symbols, distances that reach back no farther
// than the data so far, and stored blocks' lengths.

#include <cstddef>
#include <cstdint>

struct DeflateBlockEnds
{
    bool valid = false;              // the data is whole deflate data whose last block is marked final
    std::size_t lastBlockStart = 0;  // in bits from the start: where the final block's header begins
    std::size_t end = 0;             // in bits: just after the final block's end
};

// Reads the `size` bytes at `data` up to the end of the block marked final.
DeflateBlockEnds findDeflateBlockEnds (const std::uint8_t* data, std::size_t size);
