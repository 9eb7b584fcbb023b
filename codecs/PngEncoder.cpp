#include "PngEncoder.h"

#include "BandDeflater.h"
#include "PngBigEndian.h"
#include "PngChunkEmitter.h"
#include "PngRows.h"
#include "StreamChecksums.h"
#include "pictures/RowBands.h"

#include <opencv2/core/utility.hpp>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t pngSignature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

// The zlib stream's header: deflate with a 32 KiB window, no preset dictionary, fastest level
// noted (a hint for decoders only). The two bytes form a multiple of 31 as the format requires.
constexpr std::uint8_t zlibHeader[] = { 0x78, 0x01 };

constexpr int pngColourTypeRgb = 2;
constexpr int pngColourTypeRgba = 6;

// Completes the chunk at `chunk` whose `dataBytes` bytes of data are in place after its length and
// type: writes the length, the type and the CRC of type and data. Returns the bytes after it.
std::uint8_t* closeChunk (std::uint8_t* chunk, const char* type, std::size_t dataBytes)
{
    putBigEndian (chunk, (std::uint32_t) dataBytes);
    std::memcpy (chunk + 4, type, 4);
    putBigEndian (chunk + 8 + dataBytes, (std::uint32_t) crc32_z (0L, chunk + 4, dataBytes + 4));
    return chunk + 12 + dataBytes;
}

// One band of rows: filtered, then compressed (primed with the filtered rows before it, where the
// compressor can use them) into its slot in the file's buffer, room for an IDAT chunk of its own.
struct Band
{
    int firstRow = 0, endRow = 0;
    std::size_t filteredBytes = 0;
    std::size_t slot = 0;
    std::size_t dataBytes = 0;   // its part of the stream: the first band's begins with the stream's header
    std::uint32_t adler = 1;     // Adler-32 of its filtered rows
    std::uint32_t crc = 0;       // CRC-32 of its part of the stream, for the chunk that holds it
};

// The rows a thread works on, kept for its next band.
struct RowScratch
{
    Bytes filtered, previous, current;

    static void ensureSize (Bytes& bytes, std::size_t size)
    {
        if (bytes.size() < size)
            bytes.resize (size);
    }
};

bool encodeBand (const PngRows& rows, Band& band, bool first, bool last, std::uint8_t* file)
{
    thread_local RowScratch scratch;
    const std::size_t filteredRowBytes = rows.rowBytes + 1;

    // Rows of the band before, filtered again here only to prime the compressor.
    const int historyRows = first ? 0 : std::min (band.firstRow, (int) ((deflateWindowBytes + filteredRowBytes - 1) / filteredRowBytes));
    const int startRow = band.firstRow - historyRows;

    RowScratch::ensureSize (scratch.filtered, (std::size_t) (band.endRow - startRow) * filteredRowBytes);
    RowScratch::ensureSize (scratch.previous, rows.rowBytes);
    RowScratch::ensureSize (scratch.current, rows.rowBytes);
    rows.filter (startRow, band.endRow, scratch.previous.data(), scratch.current.data(), scratch.filtered.data());

    const std::size_t historyBytes = (std::size_t) historyRows * filteredRowBytes;
    const auto* filtered = scratch.filtered.data() + historyBytes;
    band.adler = adler32Of (1, filtered, band.filteredBytes);

    auto* data = file + band.slot + 8;

    if (first)
    {
        std::memcpy (data, zlibHeader, sizeof (zlibHeader));
        band.dataBytes = sizeof (zlibHeader);
    }

    // Throws std::bad_alloc when a compressor cannot get its memory.
    const auto deflated = deflateBand (filtered, band.filteredBytes, scratch.filtered.data(), historyBytes, last,
                                       data + band.dataBytes);
    band.dataBytes += deflated;
    band.crc = crc32Of (0, data, band.dataBytes);
    return deflated > 0;
}

// The size of a band for `filteredBytes` of filtered rows: pngBandBytes, or less for pictures of
// fewer than smallPictureBands such bands, so that each worker has several bands and none is left
// waiting for the slowest (a full-HD screenshot gets 24 bands of 256 KB instead of 6 of 1 MB).
// Bands smaller than smallestBandBytes would lose size: each starts afresh (its blocks, the
// libdeflate bands' matches) at no gain in time. The size depends on the picture alone, never on
// the number of threads.
std::size_t bandBytesFor (std::size_t filteredBytes)
{
    constexpr std::size_t smallPictureBands = 32, smallestBandBytes = 256 * 1024;
    return std::clamp (filteredBytes / smallPictureBands, smallestBandBytes, pngBandBytes);
}

// The bands of rows, each with room in the file for its chunk: length, type, the stream's header
// (first band), its deflated rows, the stream's checksum (last band) and the CRC.
std::vector<Band> bandsOf (int height, std::size_t rowBytes, std::size_t bandBytes, std::size_t firstSlot)
{
    const int rowsPerBand = (int) std::clamp<std::size_t> (bandBytes / (rowBytes + 1), 1, (std::size_t) height);
    std::vector<Band> bands ((std::size_t) ((height + rowsPerBand - 1) / rowsPerBand));
    std::size_t slot = firstSlot;

    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        auto& band = bands[i];
        band.firstRow = (int) i * rowsPerBand;
        band.endRow = std::min (height, band.firstRow + rowsPerBand);
        band.filteredBytes = (std::size_t) (band.endRow - band.firstRow) * (rowBytes + 1);
        band.slot = slot;
        slot += 8 + sizeof (zlibHeader) + deflatedBandBound (band.filteredBytes) + 4 + 4;
    }

    return bands;
}

// Runs `work (i)` for every band index, side by side on OpenCV's workers when the picture is large.
// The workers take the bands in order from one counter, so bands finish nearly in order and their
// chunks can go to the file while later bands are still being compressed (the pool's own split of
// a range would give each worker a run of bands of its own, and the file would wait on the first
// run). Which worker compresses a band never changes its bytes.
template <typename Work>
void forEachBand (std::size_t count, bool inParallel, Work&& work)
{
    if (! inParallel || count < 2)
    {
        for (std::size_t i = 0; i < count; ++i)
            work (i);
        return;
    }

    std::atomic<std::size_t> next { 0 };
    const int workers = (int) std::min<std::size_t> (count, (std::size_t) std::max (1, cv::getNumThreads()));

    // A worker given more than one part finds the bands taken by the time it reaches the second.
    cv::parallel_for_ (cv::Range (0, workers), [&work, &next, count] (const cv::Range&) {
        for (std::size_t i = next++; i < count; i = next++)
            work (i);
    }, (double) workers);
}

// Hands each piece over by moving it down to the end of what the buffer holds so far: the file is
// put together in the buffer its bands were compressed into. Each band's slot lies at or beyond the
// place its bytes move to, and before the slot of the next band, so nothing still to be handed over
// is overwritten.
class InPlaceSink final : public PngFileSink
{
public:
    explicit InPlaceSink (std::uint8_t* file) : out (file) {}

    bool append (const std::uint8_t* data, std::size_t size) override
    {
        std::memmove (out + written, data, size);
        written += size;
        return true;
    }

    std::uint8_t* const out;
    std::size_t written = 0;
};

// Encodes the picture into `file` (a buffer allocated here, the bands' slots in it) and hands the
// file to `sink` in order as the bands are done; with no sink, it is put together in the buffer.
PngWriteOutcome encode (const juce::Image& picture, std::size_t bandBytes, PngFileSink* sink, EncodedPng& file)
{
    const bool alpha = picture.hasAlphaChannel();
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    const PngRows rows (pixels, alpha);
    // Small pictures are encoded on the calling thread, as the row-band runner leaves them.
    const bool inParallel = (long long) pixels.width * pixels.height >= minPixelsForRowBands;

    constexpr std::size_t headerBytes = sizeof (pngSignature) + 12 + 13; // signature, IHDR
    const auto filteredBytes = (rows.rowBytes + 1) * (std::size_t) pixels.height;
    auto bands = bandsOf (pixels.height, rows.rowBytes, std::min (bandBytes, bandBytesFor (filteredBytes)), headerBytes);
    const auto& lastBand = bands.back();

    // Room for every band's chunk at its slot, and for the IEND chunk.
    file.buffer = HugePageBuffer (lastBand.slot + 8 + sizeof (zlibHeader) + deflatedBandBound (lastBand.filteredBytes) + 8 + 12);
    auto* out = file.buffer.data();
    InPlaceSink inPlace (out);
    auto& destination = sink != nullptr ? *sink : static_cast<PngFileSink&> (inPlace);

    std::memcpy (out, pngSignature, sizeof (pngSignature));
    auto* header = out + sizeof (pngSignature) + 8;
    putBigEndian (header, (std::uint32_t) pixels.width);
    putBigEndian (header + 4, (std::uint32_t) pixels.height);
    header[8] = 8; // bits per channel
    header[9] = (std::uint8_t) (alpha ? pngColourTypeRgba : pngColourTypeRgb);
    header[10] = header[11] = header[12] = 0; // deflate, adaptive filtering, not interlaced
    closeChunk (out + sizeof (pngSignature), "IHDR", 13);

    if (! destination.append (out, headerBytes))
        return PngWriteOutcome::sinkRefused;

    // A chunk holds as many whole bands as fit in the room of one band of the largest size.
    PngChunkEmitter emitter (destination, bands.size(), deflatedBandBound (bands.front().filteredBytes) + sizeof (zlibHeader) + 4);
    std::atomic<bool> failed { false }, outOfMemory { false };

    forEachBand (bands.size(), inParallel, [&] (std::size_t i) {
        auto& band = bands[i];

        // Once a band has failed, or the sink has refused, the others are not worth the time.
        if (failed || outOfMemory || emitter.sinkRefused())
            return;

        try
        {
            if (! encodeBand (rows, band, i == 0, i + 1 == bands.size(), out))
                failed = true;
        }
        catch (const std::bad_alloc&) // a thread's rows could not grow, or a compressor its state
        {
            outOfMemory = true;
        }

        if (failed || outOfMemory)
            emitter.stop();
        else
            emitter.bandDone (i, { out + band.slot + 8, band.dataBytes, band.filteredBytes, band.adler, band.crc });
    });

    if (outOfMemory)
        return PngWriteOutcome::outOfMemory;

    if (emitter.sinkRefused())
        return PngWriteOutcome::sinkRefused;

    if (failed || ! emitter.finished())
        return PngWriteOutcome::failed;

    file.size = sink == nullptr ? inPlace.written : 0;
    return PngWriteOutcome::written;
}

// Encodes a valid picture; a single-channel picture (an alpha mask) is stored as white with that alpha.
PngWriteOutcome encodeValid (const juce::Image& picture, std::size_t bandBytes, PngFileSink* sink, EncodedPng& file)
{
    try
    {
        const auto source = picture.isSingleChannel() ? picture.convertedToFormat (juce::Image::ARGB) : picture;
        return encode (source, std::max<std::size_t> (bandBytes, 1), sink, file);
    }
    catch (const std::bad_alloc&)
    {
        return PngWriteOutcome::outOfMemory;
    }
}
} // namespace

EncodedPng encodePngInBands (const juce::Image& picture, std::size_t bandBytes)
{
    if (! picture.isValid())
        return {};

    EncodedPng file;
    const auto outcome = encodeValid (picture, bandBytes, nullptr, file);

    if (outcome == PngWriteOutcome::written)
        return file;

    EncodedPng none;
    none.outOfMemory = outcome == PngWriteOutcome::outOfMemory;
    return none;
}

PngWriteOutcome writePngInBands (const juce::Image& picture, PngFileSink& sink, std::size_t bandBytes)
{
    if (! picture.isValid())
        return PngWriteOutcome::failed;

    EncodedPng bandsBuffer;
    return encodeValid (picture, bandBytes, &sink, bandsBuffer);
}
