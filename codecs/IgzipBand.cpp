#include "IgzipBand.h"

#include "DeflateWindow.h"

#include <isa-l/igzip_lib.h>

#include <memory>
#include <vector>

namespace
{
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
        s.level = 1;
        s.level_buf = levelBuffer.data();
        s.level_buf_size = (std::uint32_t) levelBuffer.size();
        s.gzip_flag = IGZIP_DEFLATE;
        s.end_of_stream = lastBand ? 1 : 0;
        s.flush = lastBand ? NO_FLUSH : SYNC_FLUSH;

        if (historySize > 0)
        {
            const auto window = windowBefore (history, historySize);

            if (isal_deflate_set_dict (&s, const_cast<std::uint8_t*> (window.data), (std::uint32_t) window.size) != COMP_OK)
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
} // namespace

std::size_t igzipBand (const std::uint8_t* data, std::size_t size, const std::uint8_t* history, std::size_t historySize,
                       bool lastBand, std::uint8_t* out, std::size_t capacity)
{
    thread_local std::unique_ptr<FastCompressor> compressor;

    if (compressor == nullptr)
        compressor = std::make_unique<FastCompressor>();

    return compressor->deflate (data, size, history, historySize, lastBand, out, capacity);
}
