#include "PngEncoder.h"

#include "BandDeflater.h"
#include "PngRowFilter.h"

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

// Below this many pixels the whole picture is one band on the calling thread.
constexpr long long minPixelsForBands = 1 << 16;

// The framework's writer stores an ARGB pixel's colours as PixelARGB::unpremultiply gives them:
// colour * 255 / alpha, at most 255, and 0 where alpha is 0. A table of all 256 x 256 cases.
const std::array<std::uint8_t, 256 * 256>& unpremultiplyTable()
{
    static const auto table = [] {
        std::array<std::uint8_t, 256 * 256> t {};

        for (unsigned alpha = 0; alpha < 256; ++alpha)
            for (unsigned colour = 0; colour < 256; ++colour)
                t[alpha * 256 + colour] = alpha == 0     ? 0
                                          : alpha == 255 ? (std::uint8_t) colour
                                                         : (std::uint8_t) std::min (255u, colour * 255u / alpha);
        return t;
    }();
    return table;
}

void putBigEndian (std::uint8_t* out, std::uint32_t value)
{
    out[0] = (std::uint8_t) (value >> 24);
    out[1] = (std::uint8_t) (value >> 16);
    out[2] = (std::uint8_t) (value >> 8);
    out[3] = (std::uint8_t) value;
}

// Writes one chunk (length, type, data, CRC of type and data) at `out`; returns the bytes after it.
std::uint8_t* writeChunk (std::uint8_t* out, const char* type, const std::uint8_t* data, std::size_t size)
{
    putBigEndian (out, (std::uint32_t) size);
    std::memcpy (out + 4, type, 4);

    if (size > 0)
        std::memcpy (out + 8, data, size);

    const auto crc = crc32 (0L, out + 4, (uInt) (size + 4));
    putBigEndian (out + 8 + size, (std::uint32_t) crc);
    return out + 12 + size;
}

std::size_t chunksFor (std::size_t dataBytes)
{
    return (dataBytes + pngChunkBytes - 1) / pngChunkBytes;
}

// The picture's rows as the file stores them, read straight from its pixels.
struct PngRows
{
    PngRows (const juce::Image::BitmapData& bitmap, bool withAlpha)
        : pixels (bitmap), alpha (withAlpha), bytesPerPixel (withAlpha ? 4 : 3),
          rowBytes ((std::size_t) bitmap.width * (std::size_t) bytesPerPixel)
    {
    }

    // Puts row y into `out` (rowBytes bytes): R, G, B (and A) per pixel.
    void read (int y, std::uint8_t* out) const
    {
        const auto* source = pixels.getLinePointer (y);
        const int stride = pixels.pixelStride;

        if (! alpha)
        {
            for (int x = 0; x < pixels.width; ++x, source += stride, out += 3)
            {
                const auto* p = reinterpret_cast<const juce::PixelRGB*> (source);
                out[0] = p->getRed();
                out[1] = p->getGreen();
                out[2] = p->getBlue();
            }
            return;
        }

        const auto& table = unpremultiplyTable();

        for (int x = 0; x < pixels.width; ++x, source += stride, out += 4)
        {
            const auto* p = reinterpret_cast<const juce::PixelARGB*> (source);
            const auto* byAlpha = table.data() + 256 * (std::size_t) p->getAlpha();
            out[0] = byAlpha[p->getRed()];
            out[1] = byAlpha[p->getGreen()];
            out[2] = byAlpha[p->getBlue()];
            out[3] = p->getAlpha();
        }
    }

    const juce::Image::BitmapData& pixels;
    const bool alpha;
    const int bytesPerPixel;
    const std::size_t rowBytes;
};

// One band of rows: filtered, then compressed primed with the filtered rows before it.
struct Band
{
    int firstRow = 0, endRow = 0;
    Bytes deflated;        // its part of the zlib stream (the first band's begins with the header)
    std::uint32_t adler = 1; // Adler-32 of its filtered rows
    std::size_t filteredBytes = 0;
};

bool encodeBand (const PngRows& rows, Band& band, bool first, bool last)
{
    const std::size_t filteredRowBytes = rows.rowBytes + 1;

    // Rows of the band before, filtered again here only to prime the compressor.
    const int historyRows = first ? 0 : std::min (band.firstRow, (int) ((deflateWindowBytes + filteredRowBytes - 1) / filteredRowBytes));
    const int startRow = band.firstRow - historyRows;

    Bytes filtered ((std::size_t) (band.endRow - startRow) * filteredRowBytes);
    Bytes previous (rows.rowBytes, 0), current (rows.rowBytes);

    if (startRow > 0)
        rows.read (startRow - 1, previous.data());

    for (int y = startRow; y < band.endRow; ++y)
    {
        rows.read (y, current.data());
        filterPngRow (current.data(), previous.data(), rows.rowBytes, rows.bytesPerPixel,
                      filtered.data() + (std::size_t) (y - startRow) * filteredRowBytes);
        std::swap (previous, current);
    }

    const std::size_t historyBytes = (std::size_t) historyRows * filteredRowBytes;
    const auto* data = filtered.data() + historyBytes;
    band.filteredBytes = filtered.size() - historyBytes;
    band.adler = (std::uint32_t) adler32_z (1L, data, band.filteredBytes);

    if (first)
        band.deflated.assign (std::begin (zlibHeader), std::end (zlibHeader));

    return deflateBand (data, band.filteredBytes, filtered.data(), historyBytes, last, band.deflated);
}

std::vector<Band> bandsOf (int height, std::size_t rowBytes, std::size_t bandBytes)
{
    const int rowsPerBand = (int) std::clamp<std::size_t> (bandBytes / (rowBytes + 1), 1, (std::size_t) height);
    std::vector<Band> bands ((std::size_t) ((height + rowsPerBand - 1) / rowsPerBand));

    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        bands[i].firstRow = (int) i * rowsPerBand;
        bands[i].endRow = std::min (height, bands[i].firstRow + rowsPerBand);
    }

    return bands;
}

// Runs `work (i)` for every band index, side by side on OpenCV's workers when the picture is large.
template <typename Work>
void forEachBand (std::size_t count, bool inParallel, Work&& work)
{
    if (! inParallel || count < 2)
    {
        for (std::size_t i = 0; i < count; ++i)
            work (i);
        return;
    }

    cv::parallel_for_ (cv::Range (0, (int) count), [&work] (const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i)
            work ((std::size_t) i);
    }, (double) count);
}

bool encode (const juce::Image& picture, juce::MemoryBlock& file, std::size_t bandBytes)
{
    const bool alpha = picture.hasAlphaChannel();
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    const PngRows rows (pixels, alpha);
    const bool inParallel = (long long) pixels.width * pixels.height >= minPixelsForBands;

    auto bands = bandsOf (pixels.height, rows.rowBytes, bandBytes);
    std::atomic<bool> failed { false };

    forEachBand (bands.size(), inParallel, [&] (std::size_t i) {
        try
        {
            if (! encodeBand (rows, bands[i], i == 0, i + 1 == bands.size()))
                failed = true;
        }
        catch (const std::bad_alloc&)
        {
            failed = true;
        }
    });

    if (failed)
        return false;

    // The stream's checksum, joined from the bands', closes the last band.
    auto adler = bands.front().adler;

    for (std::size_t i = 1; i < bands.size(); ++i)
        adler = (std::uint32_t) adler32_combine (adler, bands[i].adler, (z_off_t) bands[i].filteredBytes);

    std::uint8_t adlerBytes[4];
    putBigEndian (adlerBytes, adler);
    bands.back().deflated.insert (bands.back().deflated.end(), std::begin (adlerBytes), std::end (adlerBytes));

    // Each band's part of the stream goes into chunks of its own, at offsets known in advance.
    constexpr std::size_t headerBytes = sizeof (pngSignature) + 12 + 13; // signature, IHDR
    std::vector<std::size_t> offsets (bands.size() + 1, headerBytes);

    for (std::size_t i = 0; i < bands.size(); ++i)
        offsets[i + 1] = offsets[i] + bands[i].deflated.size() + 12 * chunksFor (bands[i].deflated.size());

    file.setSize (offsets.back() + 12, false);
    auto* out = static_cast<std::uint8_t*> (file.getData());

    std::memcpy (out, pngSignature, sizeof (pngSignature));
    std::uint8_t header[13];
    putBigEndian (header, (std::uint32_t) pixels.width);
    putBigEndian (header + 4, (std::uint32_t) pixels.height);
    header[8] = 8; // bits per channel
    header[9] = (std::uint8_t) (alpha ? pngColourTypeRgba : pngColourTypeRgb);
    header[10] = header[11] = header[12] = 0; // deflate, adaptive filtering, not interlaced
    writeChunk (out + sizeof (pngSignature), "IHDR", header, sizeof (header));

    forEachBand (bands.size(), inParallel, [&] (std::size_t i) {
        const auto& data = bands[i].deflated;
        auto* chunk = out + offsets[i];

        for (std::size_t done = 0; done < data.size(); done += pngChunkBytes)
            chunk = writeChunk (chunk, "IDAT", data.data() + done, std::min (pngChunkBytes, data.size() - done));
    });

    writeChunk (out + offsets.back(), "IEND", nullptr, 0);
    return true;
}
} // namespace

bool encodePngInBands (const juce::Image& picture, juce::MemoryBlock& file, std::size_t bandBytes)
{
    file.reset();

    if (! picture.isValid())
        return false;

    try
    {
        // A single-channel picture (an alpha mask) is stored as white with that alpha.
        const auto source = picture.isSingleChannel() ? picture.convertedToFormat (juce::Image::ARGB) : picture;

        if (encode (source, file, std::max<std::size_t> (bandBytes, 1)))
            return true;
    }
    catch (const std::bad_alloc&)
    {
    }

    file.reset();
    return false;
}
