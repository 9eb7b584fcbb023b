/*
 * Gathers bands finished in any order and, under one mutex, hands them to the sink in index order.
 * Each band handed over folds its Adler-32 into the stream's and joins the IDAT chunk being
 * gathered. After the last band come the stream checksum and IEND. Once the sink refuses or stop
 * is called, send drops everything after.
 */
#include "PngChunkEmitter.h"

#include "PngBigEndian.h"

#include <zlib.h>

#include <cstring>

namespace
{
// A whole IEND chunk: zero data length, its type and that type's fixed CRC.
const std::uint8_t iendChunk[] = { 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82 };
} // namespace

PngChunkEmitter::PngChunkEmitter (PngFileSink& s, std::size_t bandCount, std::size_t largest)
    : sink (s), largestChunk (largest), bands (bandCount), done (bandCount, false)
{
}

void PngChunkEmitter::bandDone (std::size_t index, const CompressedBand& band)
{
    const std::lock_guard<std::mutex> hold (lock);
    bands[index] = band;
    done[index] = true;
    handOverInOrder();
}

void PngChunkEmitter::stop()
{
    const std::lock_guard<std::mutex> hold (lock);
    stopped = true;
}

bool PngChunkEmitter::finished() const
{
    const std::lock_guard<std::mutex> hold (lock);
    return complete;
}

bool PngChunkEmitter::sinkRefused() const
{
    const std::lock_guard<std::mutex> hold (lock);
    return refused;
}

void PngChunkEmitter::handOverInOrder()
{
    // Stops at the first band not yet done; a later bandDone resumes from next.
    while (! stopped && next < bands.size() && done[next])
    {
        const auto& band = bands[next];
        // Band 0's Adler starts the stream; each later one is joined using that band's filtered
        // length.
        streamAdler = next == 0 ? band.adler
                                : (std::uint32_t) adler32_combine (streamAdler, band.adler, (z_off_t) band.filteredBytes);
        ++next;
        addToChunk (band, next == bands.size());
    }
}

void PngChunkEmitter::addToChunk (const CompressedBand& band, bool last)
{
    // The stream's checksum ends the last band's part.
    const auto lastBytes = last ? band.bytes + 4 : band.bytes;

    // The last band counts its 4 checksum bytes. A band is never split: with largestChunk 100 and
    // 60 gathered, a 50-byte band closes the chunk first. A lone oversized band still gets its own
    // chunk.
    if (! chunk.empty() && chunkBytes + lastBytes > largestChunk)
        closeChunk();

    chunk.push_back (band);
    chunkBytes += band.bytes;

    if (! last)
        return;

    CompressedBand checksum;
    putBigEndian (streamChecksum, streamAdler);
    // Points at a member, so the bytes outlive this call until closeChunk sends them.
    checksum.data = streamChecksum;
    checksum.bytes = sizeof (streamChecksum);
    checksum.crc = (std::uint32_t) crc32_z (0L, streamChecksum, sizeof (streamChecksum));
    chunk.push_back (checksum);
    chunkBytes += 4;
    closeChunk();

    if (send (iendChunk, sizeof (iendChunk)))
        complete = true;
}

void PngChunkEmitter::closeChunk()
{
    // The chunk CRC covers type then data, so each band's CRC is appended to the type's.
    static const auto idatCrc = (std::uint32_t) crc32_z (0L, reinterpret_cast<const Bytef*> ("IDAT"), 4);

    std::uint8_t header[8];
    putBigEndian (header, (std::uint32_t) chunkBytes);
    std::memcpy (header + 4, "IDAT", 4);
    auto crc = idatCrc;

    send (header, sizeof (header));

    for (const auto& band : chunk)
    {
        send (band.data, band.bytes);
        crc = (std::uint32_t) crc32_combine (crc, band.crc, (z_off_t) band.bytes);
    }

    std::uint8_t trailer[4];
    putBigEndian (trailer, crc);
    send (trailer, sizeof (trailer));

    chunk.clear();
    chunkBytes = 0;
}

bool PngChunkEmitter::send (const std::uint8_t* data, std::size_t size)
{
    if (refused || stopped)
        return false;

    if (! sink.append (data, size))
    {
        refused = true;
        stopped = true;
        return false;
    }

    return true;
}
