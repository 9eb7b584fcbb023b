#pragma once
// A band compressed by libdeflate and made to join the stream.
//
// libdeflate compresses whole buffers only: it cannot be primed with the data before the band, and
// its output always ends with a block marked final. Such a band can still be one part of a longer
// stream (as zlib's gzjoin example joins gzip members): the band's codes are read once to find
// where its last block begins (DeflateBlockEnds.h), that block's final bit is cleared, and an empty
// stored block after its end brings the band to a byte boundary, where the next band's blocks can
// follow. A band that starts afresh gives up matches into the 32 KiB before it, which on a band of
// about 1 MB costs a few hundred bytes.

#include <cstddef>
#include <cstdint>

// As compressBand (BandCompressors.h) for libdeflate at `level` (1 to 12). Each thread keeps one
// compressor per level it used.
std::size_t libdeflateBand (int level, const std::uint8_t* data, std::size_t size, bool lastBand, std::uint8_t* out,
                            std::size_t capacity);

// Makes the complete raw deflate data of `size` bytes at `band` (ending with a final block) join a
// longer stream: clears the final bit of its last block and writes an empty stored block after it.
// `band` has room for 5 more bytes. Returns the new size, or 0 when the data is not valid deflate
// data that ends exactly at its end.
std::size_t unfinishDeflateBand (std::uint8_t* band, std::size_t size);
