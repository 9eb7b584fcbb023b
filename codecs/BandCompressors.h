#pragma once
// The ways a band of the PNG writer's stream can be compressed, each producing raw deflate blocks
// that join the bands before and after them into one stream: a band that does not end the stream
// ends byte-aligned with a block that is not marked final. BandDeflater.h chooses among them; the
// benchmark of the options measures each on its own.

#include <cstddef>
#include <cstdint>

struct BandCompressor
{
    enum Library
    {
        igzip,       // ISA-L's igzip: the fastest match search; primed with the data before the band
        zlib,        // zlib, at a level and strategy; primed with the data before the band
        libdeflate,  // libdeflate: zlib's sizes at a fraction of its time; the band stands on its own
        literalsOnly, // one block of literals Huffman-coded for the band's byte counts (LiteralsOnlyBlock.h)
        longMatch     // the writer's own encoder of long matches (LongMatchBand.h); primed with the data before the band
    };

    Library library = igzip;
    int level = 1;
    int strategy = 0; // zlib's: Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE
    // longMatch: strategy is the shortest match (4 to 8) and level the search's depth; strategy 0
    // has both chosen per band (LongMatchSettings::searchesTried)
};

// Compresses `size` bytes at `data` into `out`, which has room for `capacity` bytes (at least
// deflatedBandBound (size), BandDeflater.h). `history` holds the bytes just before them in the stream
// (the last 32 KiB at most are used, by the compressors that can be primed). Returns how many bytes
// were written, or 0 when the compressor failed or the output did not fit. Throws std::bad_alloc
// when memory runs out, a compressor's own allocation included.
//
// Each thread keeps its compressors and their buffers for its next band.
//
// `byteCounts`, when given, are how often each byte value occurs in the data (the long-match
// encoder uses them rather than count again).
std::size_t compressBand (const BandCompressor& compressor, const std::uint8_t* data, std::size_t size,
                          const std::uint8_t* history, std::size_t historySize, bool lastBand,
                          std::uint8_t* out, std::size_t capacity, const std::uint64_t* byteCounts = nullptr);
