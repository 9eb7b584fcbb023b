#include "BandDeflater.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr int fastLevel = 1; // ISA-L's

// zlib's default level, as the framework's PNG writer uses it.
constexpr int thoroughLevel = 6;

// A band that the fast compression already shrinks to less than this share of its size holds
// repeated strings (flat areas, gradients, lines), where zlib's thorough search pays off.
constexpr std::size_t flatContentRatio = 4;

const std::uint8_t* windowOf (const std::uint8_t* history, std::size_t historySize, std::size_t& used)
{
    used = std::min (historySize, deflateWindowBytes);
    return history + historySize - used;
}

// ISA-L's compressor at its fast level, one per thread.
class FastCompressor
{
public:
    FastCompressor() : stream (std::make_unique<isal_zstream>()), levelBuffer (ISAL_DEF_LVL1_DEFAULT) {}

    std::size_t deflate (const std::uint8_t* data, std::size_t size, const std::uint8_t* history, std::size_t historySize,
                         bool lastBand, std::uint8_t* out, std::size_t capacity)
    {
        auto& s = *stream;
        isal_deflate_init (&s);
        s.level = (std::uint32_t) fastLevel;
        s.level_buf = levelBuffer.data();
        s.level_buf_size = (std::uint32_t) levelBuffer.size();
        s.gzip_flag = IGZIP_DEFLATE;
        s.end_of_stream = lastBand ? 1 : 0;
        s.flush = lastBand ? NO_FLUSH : SYNC_FLUSH;

        if (historySize > 0)
        {
            std::size_t used = 0;
            const auto* window = windowOf (history, historySize, used);

            if (isal_deflate_set_dict (&s, const_cast<std::uint8_t*> (window), (std::uint32_t) used) != COMP_OK)
                return 0;
        }

        s.next_in = const_cast<std::uint8_t*> (data);
        s.avail_in = (std::uint32_t) size;
        s.next_out = out;
        s.avail_out = (std::uint32_t) capacity;

        if (isal_deflate (&s) != COMP_OK)
            return 0;

        // A flush is complete when the input is used up and room is left over; the final block when
        // the stream has reached its end. Anything else ran out of room.
        const bool done = lastBand ? s.internal_state.state == ZSTATE_END : s.avail_in == 0 && s.avail_out > 0;
        return done ? capacity - s.avail_out : 0;
    }

private:
    std::unique_ptr<isal_zstream> stream;
    std::vector<std::uint8_t> levelBuffer;
};

// zlib's compressor at its default level, one per thread, with room for its output.
class ThoroughCompressor
{
public:
    ThoroughCompressor()
    {
        if (deflateInit2 (&stream, thoroughLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }

    ~ThoroughCompressor() { deflateEnd (&stream); }

    ThoroughCompressor (const ThoroughCompressor&) = delete;
    ThoroughCompressor& operator= (const ThoroughCompressor&) = delete;

    // The compressed bytes, or an empty range when compression failed.
    std::pair<const std::uint8_t*, std::size_t> deflate (const std::uint8_t* data, std::size_t size,
                                                          const std::uint8_t* history, std::size_t historySize, bool lastBand)
    {
        if (deflateReset (&stream) != Z_OK)
            return {};

        if (historySize > 0)
        {
            std::size_t used = 0;
            const auto* window = windowOf (history, historySize, used);

            if (deflateSetDictionary (&stream, window, (uInt) used) != Z_OK)
                return {};
        }

        output.resize (std::max (output.size(), (std::size_t) deflateBound (&stream, (uLong) size) + 16));
        stream.next_in = const_cast<Bytef*> (data);
        stream.avail_in = (uInt) size;
        stream.next_out = output.data();
        stream.avail_out = (uInt) output.size();

        // The bound leaves room for everything, so one call finishes the band.
        const int result = ::deflate (&stream, lastBand ? Z_FINISH : Z_SYNC_FLUSH);
        const bool done = (lastBand ? result == Z_STREAM_END : result == Z_OK) && stream.avail_in == 0 && stream.avail_out > 0;
        return done ? std::make_pair ((const std::uint8_t*) output.data(), output.size() - stream.avail_out)
                    : std::make_pair ((const std::uint8_t*) nullptr, (std::size_t) 0);
    }

private:
    z_stream stream {};
    std::vector<std::uint8_t> output;
};

template <typename Compressor>
Compressor& compressorOfThisThread()
{
    thread_local std::unique_ptr<Compressor> compressor;

    if (compressor == nullptr)
        compressor = std::make_unique<Compressor>();

    return *compressor;
}
} // namespace

std::size_t deflateBand (const std::uint8_t* data, std::size_t size, const std::uint8_t* history,
                         std::size_t historySize, bool lastBand, std::uint8_t* out)
{
    try
    {
        const auto fastBytes = compressorOfThisThread<FastCompressor>().deflate (data, size, history, historySize, lastBand,
                                                                                  out, deflatedBandBound (size));

        if (fastBytes == 0 || fastBytes * flatContentRatio >= size)
            return fastBytes;

        const auto [thorough, thoroughBytes] =
            compressorOfThisThread<ThoroughCompressor>().deflate (data, size, history, historySize, lastBand);

        if (thorough == nullptr || thoroughBytes >= fastBytes)
            return fastBytes;

        std::memcpy (out, thorough, thoroughBytes);
        return thoroughBytes;
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
}
