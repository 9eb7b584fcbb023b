/*
 * Sends the band to the compressor its library names, with level and strategy where that library
 * takes them. Only igzip, zlib and the long-match encoder are given the history, and only the
 * long-match encoder the byte counts.
 */
#include "BandCompressors.h"

#include "IgzipBand.h"
#include "LibdeflateBand.h"
#include "LiteralsOnlyBlock.h"
#include "LongMatchBand.h"
#include "ZlibBand.h"

std::size_t compressBand (const BandCompressor& compressor, const std::uint8_t* data, std::size_t size,
                          const std::uint8_t* history, std::size_t historySize, bool lastBand,
                          std::uint8_t* out, std::size_t capacity, const std::uint64_t* byteCounts)
{
    switch (compressor.library)
    {
        case BandCompressor::igzip:
            return igzipBand (data, size, history, historySize, lastBand, out, capacity);

        case BandCompressor::zlib:
            return zlibBand (compressor.level, compressor.strategy, data, size, history, historySize, lastBand, out, capacity);

        case BandCompressor::libdeflate:
            return libdeflateBand (compressor.level, data, size, lastBand, out, capacity);

        case BandCompressor::literalsOnly:
        {
            const LiteralsOnlyBlock block (data, size);
            // The literals-only block is sized before it is written, so a band whose block exceeds
            // capacity returns 0 instead of writing past out.
            return block.bytes (lastBand) <= capacity ? block.write (data, size, lastBand, out) : 0;
        }

        case BandCompressor::longMatch:
        {
            LongMatchSettings settings;
            settings.bandByteCounts = byteCounts;
            settings.searchDepth = compressor.level;
            // Strategy 0 keeps the settings' default shortest match.
            if (compressor.strategy > 0)
                settings.shortestMatch = compressor.strategy;
            return longMatchBand (settings, data, size, history, historySize, lastBand, out, capacity);
        }
    }

    // This is reached only for a library value outside the enumeration, and 0 reads as a failed
    // compressor.
    return 0;
}
