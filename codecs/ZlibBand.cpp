/*
 * Compresses one band as raw deflate with zlib, primed with the window that windowBefore picks
 * from the bytes before it. zlibBand looks up or creates this thread's compressor for the level
 * and strategy pair, and ZlibCompressor::deflate resets it, sets the dictionary and compresses the
 * whole band in one call. That call returns the compressed size, or 0 when the band could not be
 * finished.
 */
#include "ZlibBand.h"

#include "DeflateWindow.h"

#include <zlib.h>

#include <map>
#include <memory>
#include <new>
#include <utility>

namespace
{
class ZlibCompressor
{
public:
    ZlibCompressor (int level, int strategy)
    {
        // Raw deflate (no zlib header: the stream's own is written once, before the first band).
        if (deflateInit2 (&stream, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
            throw std::bad_alloc();
    }

    ~ZlibCompressor() { deflateEnd (&stream); }

    ZlibCompressor (const ZlibCompressor&) = delete;
    ZlibCompressor& operator= (const ZlibCompressor&) = delete;

    std::size_t deflate (const std::uint8_t* data, std::size_t size, const std::uint8_t* history, std::size_t historySize,
                         bool lastBand, std::uint8_t* out, std::size_t capacity)
    {
        // Resetting keeps the allocated state but drops the previous band's history, so each band
        // starts only from its own dictionary.
        if (deflateReset (&stream) != Z_OK)
            return 0;

        if (historySize > 0)
        {
            const auto window = windowBefore (history, historySize);
            const int primed = deflateSetDictionary (&stream, window.data, (uInt) window.size);

            if (primed == Z_MEM_ERROR)
                throw std::bad_alloc();
            if (primed != Z_OK)
                return 0;
        }

        stream.next_in = const_cast<Bytef*> (data);
        stream.avail_in = (uInt) size;
        stream.next_out = out;
        stream.avail_out = (uInt) capacity;

        // The capacity leaves room for everything, so one call finishes the band; a sync flush ends
        // it byte-aligned with an empty stored block.
        const int result = ::deflate (&stream, lastBand ? Z_FINISH : Z_SYNC_FLUSH);
        // A full output buffer also gives 0, since deflate may still have had more to write.
        const bool done = (lastBand ? result == Z_STREAM_END : result == Z_OK) && stream.avail_in == 0 && stream.avail_out > 0;
        return done ? capacity - stream.avail_out : 0;
    }

private:
    z_stream stream {};
};
} // namespace

std::size_t zlibBand (int level, int strategy, const std::uint8_t* data, std::size_t size, const std::uint8_t* history,
                      std::size_t historySize, bool lastBand, std::uint8_t* out, std::size_t capacity)
{
    // Being thread_local, compressors are never shared between threads, and each one lives until
    // its thread ends.
    thread_local std::map<std::pair<int, int>, std::unique_ptr<ZlibCompressor>> compressors;
    auto& compressor = compressors[{ level, strategy }];

    if (compressor == nullptr)
        compressor = std::make_unique<ZlibCompressor> (level, strategy);

    return compressor->deflate (data, size, history, historySize, lastBand, out, capacity);
}
