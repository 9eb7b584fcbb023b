#pragma once
// Compressing one band of a zlib stream's data on its own, so that bands can be compressed side by
// side and joined.
//
// A band's raw deflate blocks end byte-aligned with an empty stored block, or, for the last band,
// with the stream's final block. The compressor for each band is chosen by its content (see
// BandDeflater.cpp); the file is the same whatever the number of threads, since the choice depends
// on the band's bytes alone.

#include "DeflateWindow.h"

#include <cstddef>
#include <cstdint>

// The most bytes deflateBand writes for `size` bytes of data.
constexpr std::size_t deflatedBandBound (std::size_t size)
{
    return size + size / 8 + 1024;
}

// Writes the raw deflate data of `size` bytes at `data` into `out`, which has room for
// deflatedBandBound (size) bytes. `history` holds the bytes just before them in the stream (at most
// deflateWindowBytes are used; none for the first band). Returns how many bytes were written, or 0
// when the compressors fail. Throws std::bad_alloc when memory runs out.
//
// The compressors' state is kept per thread and reused, so that a band costs no fresh memory.
std::size_t deflateBand (const std::uint8_t* data, std::size_t size, const std::uint8_t* history,
                         std::size_t historySize, bool lastBand, std::uint8_t* out);
