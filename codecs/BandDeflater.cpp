#include "BandDeflater.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>

namespace
{
constexpr int fastLevel = 1; // ISA-L's

// zlib's default level, as the framework's PNG writer uses it.
constexpr int thoroughLevel = 6;

// A band that the fast compression already shrinks to less than this share of its size holds
// repeated strings (flat areas, gradients, lines), where zlib's thorough search pays off.
constexpr std::size_t flatContentRatio = 4;

// Compresses the band with ISA-L's fast level into `out` (replacing what it held).
bool deflateFast (const std::uint8_t* data, std::size_t size, const std::uint8_t* history, std::size_t historySize,
                  bool lastBand, std::vector<std::uint8_t>& out)
{
    auto stream = std::make_unique<isal_zstream>();
    std::vector<std::uint8_t> levelBuffer (ISAL_DEF_LVL1_DEFAULT);

    isal_deflate_init (stream.get());
    stream->level = (std::uint32_t) fastLevel;
    stream->level_buf = levelBuffer.data();
    stream->level_buf_size = (std::uint32_t) levelBuffer.size();
    stream->gzip_flag = IGZIP_DEFLATE;
    stream->end_of_stream = lastBand ? 1 : 0;
    stream->flush = lastBand ? NO_FLUSH : SYNC_FLUSH;

    if (historySize > 0)
    {
        const auto used = std::min (historySize, deflateWindowBytes);

        if (isal_deflate_set_dict (stream.get(), const_cast<std::uint8_t*> (history + historySize - used), (std::uint32_t) used)
            != COMP_OK)
            return false;
    }

    stream->next_in = const_cast<std::uint8_t*> (data);
    stream->avail_in = (std::uint32_t) size;
    out.resize (size + size / 8 + 1024);
    std::size_t written = 0;

    for (;;)
    {
        stream->next_out = out.data() + written;
        stream->avail_out = (std::uint32_t) (out.size() - written);

        if (isal_deflate (stream.get()) != COMP_OK)
            return false;

        written = out.size() - stream->avail_out;

        // A flush is complete when input is used up and room is left over; the final block when the
        // stream has reached its end.
        const bool done = lastBand ? stream->internal_state.state == ZSTATE_END
                                   : stream->avail_in == 0 && stream->avail_out > 0;
        if (done)
            break;

        out.resize (out.size() * 2);
    }

    out.resize (written);
    return true;
}

// Compresses the band with zlib's thorough search into `out` (replacing what it held).
bool deflateThoroughly (const std::uint8_t* data, std::size_t size, const std::uint8_t* history, std::size_t historySize,
                        bool lastBand, std::vector<std::uint8_t>& out)
{
    z_stream stream {};

    if (deflateInit2 (&stream, thoroughLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;

    bool ok = true;

    if (historySize > 0)
    {
        const auto used = std::min (historySize, deflateWindowBytes);
        ok = deflateSetDictionary (&stream, history + historySize - used, (uInt) used) == Z_OK;
    }

    if (ok)
    {
        out.resize (deflateBound (&stream, (uLong) size) + 16);
        stream.next_in = const_cast<Bytef*> (data);
        stream.avail_in = (uInt) size;
        stream.next_out = out.data();
        stream.avail_out = (uInt) out.size();

        // The bound leaves room for everything, so one call finishes the band.
        const int result = deflate (&stream, lastBand ? Z_FINISH : Z_SYNC_FLUSH);
        ok = (lastBand ? result == Z_STREAM_END : result == Z_OK) && stream.avail_in == 0 && stream.avail_out > 0;
        out.resize (stream.total_out);
    }

    deflateEnd (&stream);
    return ok;
}
} // namespace

bool deflateBand (const std::uint8_t* data, std::size_t size, const std::uint8_t* history, std::size_t historySize,
                  bool lastBand, std::vector<std::uint8_t>& out)
{
    try
    {
        std::vector<std::uint8_t> fast, thorough;

        if (! deflateFast (data, size, history, historySize, lastBand, fast))
            return false;

        const auto* chosen = &fast;

        if (fast.size() * flatContentRatio < size)
        {
            if (! deflateThoroughly (data, size, history, historySize, lastBand, thorough))
                return false;

            if (thorough.size() < fast.size())
                chosen = &thorough;
        }

        out.insert (out.end(), chosen->begin(), chosen->end());
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
