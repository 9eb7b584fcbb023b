#include "LibdeflateBand.h"

#include <libdeflate.h>
#include <zlib.h>

#include <map>
#include <memory>
#include <new>
#include <vector>

namespace
{
struct FreeCompressor
{
    void operator() (libdeflate_compressor* c) const noexcept { libdeflate_free_compressor (c); }
};

using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;

libdeflate_compressor& compressorOfThisThread (int level)
{
    thread_local std::map<int, Compressor> compressors;
    auto& compressor = compressors[level];

    if (compressor == nullptr)
    {
        compressor.reset (libdeflate_alloc_compressor (level));

        if (compressor == nullptr) // the levels used are valid: only memory can be missing
            throw std::bad_alloc();
    }

    return *compressor;
}

// A raw inflater and room for what it inflates, one per thread.
class BlockFinder
{
public:
    BlockFinder()
    {
        if (inflateInit2 (&stream, -15) != Z_OK)
            throw std::bad_alloc();
    }

    ~BlockFinder() { inflateEnd (&stream); }

    BlockFinder (const BlockFinder&) = delete;
    BlockFinder& operator= (const BlockFinder&) = delete;

    struct Ends
    {
        bool valid = false;
        std::size_t lastBlockStart = 0; // in bits from the band's start
        std::size_t end = 0;            // in bits: just after the last block's end code
    };

    // Inflates the band one block at a time: with Z_BLOCK, inflate stops just after every block's
    // end code, and says so in data_type (128), with 64 when that block was the last.
    Ends find (const std::uint8_t* band, std::size_t size)
    {
        if (inflateReset (&stream) != Z_OK)
            return {};

        stream.next_in = const_cast<Bytef*> (band);
        stream.avail_in = (uInt) size;
        Ends ends;
        bool lastBlockEnded = false;

        for (;;)
        {
            // Inflated bytes are not kept; the inflater keeps its own window of them.
            stream.next_out = output.data();
            stream.avail_out = (uInt) output.size();
            const int result = inflate (&stream, Z_BLOCK);

            if (result == Z_STREAM_END)
            {
                ends.valid = lastBlockEnded && stream.avail_in == 0;
                return ends;
            }

            if (result == Z_MEM_ERROR)
                throw std::bad_alloc();

            if (result != Z_OK)
                return {};

            if ((stream.data_type & 128) != 0)
            {
                // Bits read so far: whole bytes taken, less the bits of the last one still unused.
                const auto bitsRead = (size - stream.avail_in) * 8 - (std::size_t) (stream.data_type & 7);

                if ((stream.data_type & 64) != 0)
                {
                    ends.end = bitsRead;
                    lastBlockEnded = true;
                }
                else
                {
                    ends.lastBlockStart = bitsRead; // the next block begins here
                }
            }
        }
    }

private:
    z_stream stream {};
    std::vector<std::uint8_t> output = std::vector<std::uint8_t> (1 << 16);
};
} // namespace

std::size_t unfinishDeflateBand (std::uint8_t* band, std::size_t size)
{
    thread_local std::unique_ptr<BlockFinder> finder;

    if (finder == nullptr)
        finder = std::make_unique<BlockFinder>();

    const auto ends = finder->find (band, size);

    if (! ends.valid || (ends.end + 7) / 8 != size)
        return 0;

    // The last block is no longer the last (its header's first bit).
    band[ends.lastBlockStart / 8] &= (std::uint8_t) ~(1u << (ends.lastBlockStart % 8));

    // An empty stored block: a header of 3 zero bits (not final, type 0) after the end code, zeros
    // up to the byte boundary, then its length 0 and the length's complement.
    const auto headerEnd = ends.end + 3;
    auto endByte = (headerEnd + 7) / 8;

    if (ends.end % 8 != 0) // the bits after the end code in its byte become the header and padding
        band[ends.end / 8] &= (std::uint8_t) ((1u << (ends.end % 8)) - 1);

    for (auto i = size; i < endByte; ++i)
        band[i] = 0;

    const std::uint8_t emptyStored[] = { 0x00, 0x00, 0xff, 0xff };
    for (auto byte : emptyStored)
        band[endByte++] = byte;

    return endByte;
}

std::size_t libdeflateBand (int level, const std::uint8_t* data, std::size_t size, bool lastBand, std::uint8_t* out,
                            std::size_t capacity)
{
    constexpr std::size_t joinBytes = 5; // the empty stored block, and its header's spill into a byte of its own

    if (capacity < joinBytes)
        return 0;

    const auto bytes = libdeflate_deflate_compress (&compressorOfThisThread (level), data, size, out, capacity - joinBytes);

    if (bytes == 0 || lastBand)
        return bytes;

    return unfinishDeflateBand (out, bytes);
}
