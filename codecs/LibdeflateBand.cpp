#include "LibdeflateBand.h"

#include "DeflateBlockEnds.h"

#include <libdeflate.h>

#include <map>
#include <memory>
#include <new>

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
} // namespace

std::size_t unfinishDeflateBand (std::uint8_t* band, std::size_t size)
{
    const auto ends = findDeflateBlockEnds (band, size);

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
