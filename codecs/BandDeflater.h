#pragma once
// Compressing one band of a zlib stream's data on its own, so that bands can be compressed side by
// side and joined.
//
// A band's raw deflate blocks end byte-aligned with an empty stored block (a sync flush), or, for
// the last band, with the stream's final block. Each band is primed with the data just before it
// (up to the 32 KiB window), so matches reach back across the join as in one long stream.
//
// The compression suits the band's content: every band is first compressed with ISA-L's igzip at
// its fast level, which on photo-like data (noise, fine detail) is about as small as zlib's default
// level and many times faster; a band that this already shrinks several times over (flat areas,
// gradients, lines) is compressed again with zlib at its default level, whose thorough search finds
// the long matches there, and the smaller result is kept.

#include <cstddef>
#include <cstdint>

// The most bytes before a band that matches can reach back into.
constexpr std::size_t deflateWindowBytes = 32768;

// The most bytes deflateBand writes for `size` bytes of data.
constexpr std::size_t deflatedBandBound (std::size_t size)
{
    return size + size / 8 + 1024;
}

// Writes the raw deflate data of `size` bytes at `data` into `out`, which has room for
// deflatedBandBound (size) bytes. `history` holds the bytes just before them in the stream (at most
// deflateWindowBytes are used; none for the first band). Returns how many bytes were written, or 0
// when the compressor fails or memory runs out.
//
// The compressors' state is kept per thread and reused, so that a band costs no fresh memory.
std::size_t deflateBand (const std::uint8_t* data, std::size_t size, const std::uint8_t* history,
                         std::size_t historySize, bool lastBand, std::uint8_t* out);
