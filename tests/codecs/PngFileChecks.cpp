/*
 * Helpers for the PNG writer tests: encode a picture in bands and copy it into Bytes, optionally
 * with OpenCV limited to one thread; read a file back with libpng from memory or with the
 * framework's PNG loader; compare a file's libpng rows and loaded pixels against the framework's
 * own encoding of the same picture; and walk a file chunk by chunk, checking signature, CRCs, IHDR
 * fields, chunk order, IDAT sizes and the inflated zlib stream. Callers assert a reading's ok flag
 * before trusting its rows.
 */
#include "PngFileChecks.h"

#include "codecs/PictureDecoding.h"

#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

// The encoder's buffer is copied into Bytes even when a check fails, so an empty file comes back
// as an empty Bytes; failures are recorded without stopping the test.
Bytes encodedInBands (const juce::Image& picture, std::size_t bandBytes)
{
    const auto file = encodePngInBands (picture, bandBytes);
    EXPECT_GT (file.size, 0u);
    EXPECT_FALSE (file.outOfMemory);
    return Bytes (file.data(), file.data() + file.size);
}

// The previous worker count is restored after the one encode, so later tests run with all workers
// again; this lets a test compare single-threaded bytes against encodedInBands.
Bytes encodedInBandsOnOneThread (const juce::Image& picture, std::size_t bandBytes)
{
    const int threads = cv::getNumThreads();
    cv::setNumThreads (1);
    auto file = encodedInBands (picture, bandBytes);
    cv::setNumThreads (threads);
    return file;
}

namespace
{
// Read cursor for the libpng callback; it refers to the caller's bytes, so it must not outlive
// them.
struct MemorySource
{
    const Bytes& bytes;
    std::size_t position = 0;
};
} // namespace

LibpngReading readWithLibpng (const Bytes& file)
{
    LibpngReading reading;
    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    MemorySource source { file };

    // Both png_error in the read callback and errors inside libpng jump back here; the structures
    // are freed and an empty reading is returned.
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_read_struct (&png, &info, nullptr);
        return {};
    }

    png_set_read_fn (png, &source, [] (png_structp p, png_bytep out, png_size_t length) {
        auto* s = static_cast<MemorySource*> (png_get_io_ptr (p));
        // position never passes the size, so this subtraction cannot wrap; a request past the
        // remaining bytes becomes a libpng error rather than a read beyond the buffer.
        if (s->bytes.size() - s->position < length)
            png_error (p, "file ends early");
        std::memcpy (out, s->bytes.data() + s->position, length);
        s->position += length;
    });

    // PNG_TRANSFORM_IDENTITY keeps rows exactly as stored, so the comparisons below are of raw
    // samples.
    png_read_png (png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    reading.width = png_get_image_width (png, info);
    reading.height = png_get_image_height (png, info);
    reading.bitDepth = png_get_bit_depth (png, info);
    reading.colourType = png_get_color_type (png, info);
    const auto rowBytes = png_get_rowbytes (png, info);
    auto** rows = png_get_rows (png, info);

    // Rows are joined into one flat vector of height × rowBytes; a 5 × 3 RGB file gives 3 × 15 =
    // 45 bytes.
    for (png_uint_32 y = 0; y < reading.height; ++y)
        reading.rows.insert (reading.rows.end(), rows[y], rows[y] + rowBytes);

    reading.ok = true;
    png_destroy_read_struct (&png, &info, nullptr);
    return reading;
}

juce::Image readWithFramework (const Bytes& file)
{
    juce::MemoryInputStream stream (file.data(), file.size(), false);
    return juce::PNGImageFormat().decodeImage (stream);
}

void expectReadBackAsTheFrameworksFile (const Bytes& file, const juce::Image& picture)
{
    const bool translucent = picture.hasAlphaChannel();
    const auto frameworks = encodePng (picture);

    // libpng reads the same 8-bit RGB or RGBA rows from both files.
    const auto read = readWithLibpng (file);
    const auto reference = readWithLibpng (frameworks);
    ASSERT_TRUE (read.ok);
    ASSERT_TRUE (reference.ok);
    EXPECT_EQ (read.width, (png_uint_32) picture.getWidth());
    EXPECT_EQ (read.height, (png_uint_32) picture.getHeight());
    EXPECT_EQ (read.bitDepth, 8);
    EXPECT_EQ (read.colourType, translucent ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    EXPECT_EQ (read.colourType, reference.colourType);
    EXPECT_TRUE (read.rows == reference.rows);

    // The framework's loader and the editor's Open read both files to the same pixels; an RGB
    // picture comes back exactly as it was.
    const auto loaded = readWithFramework (file);
    EXPECT_TRUE (sameFormatAndPixels (loaded, readWithFramework (frameworks)));
    const auto opened = decodePicture (file.data(), file.size());
    EXPECT_TRUE (sameFormatAndPixels (opened, decodePicture (frameworks.data(), frameworks.size())));

    // Translucent pictures are only compared file against file, since colours above the alpha are
    // clipped when unpremultiplied.
    if (! translucent)
    {
        EXPECT_TRUE (sameFormatAndPixels (loaded, picture));
        EXPECT_TRUE (sameFormatAndPixels (opened, picture));
    }
}

namespace
{
std::uint32_t bigEndianAt (const Bytes& bytes, std::size_t at)
{
    // The caller must make sure four bytes exist at `at`.
    return (std::uint32_t) bytes[at] << 24 | (std::uint32_t) bytes[at + 1] << 16 | (std::uint32_t) bytes[at + 2] << 8 | bytes[at + 3];
}

} // namespace

void expectStrictlyValidPng (const Bytes& file, int width, int height, bool alpha, std::size_t largestChunk)
{
    const Bytes signature { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    ASSERT_GE (file.size(), signature.size());
    ASSERT_TRUE (std::equal (signature.begin(), signature.end(), file.begin()));

    std::vector<std::string> types;
    Bytes stream;
    std::size_t at = signature.size();
    bool idatEnded = false;

    while (at < file.size())
    {
        // Every chunk carries 12 bytes of framing (length, type, CRC) even with no data, so fewer
        // bytes left means a truncated file.
        ASSERT_LE (at + 12, file.size()) << "a chunk cut short at " << at;
        const auto length = bigEndianAt (file, at);
        ASSERT_LE (at + 12 + length, file.size()) << "a chunk longer than the file at " << at;
        const std::string type (file.begin() + (long) at + 4, file.begin() + (long) at + 8);
        // The CRC covers the type and the data (length + 4 bytes from the type), not the length
        // field.
        const auto crc = crc32 (0L, file.data() + at + 4, length + 4);
        EXPECT_EQ (bigEndianAt (file, at + 8 + length), (std::uint32_t) crc) << "CRC of chunk " << types.size() << " " << type;

        // Once another chunk follows an IDAT, idatEnded stays set and any later IDAT fails; all
        // IDAT data is joined into one zlib stream for the inflate below.
        if (type == "IDAT")
        {
            EXPECT_FALSE (idatEnded) << "IDAT chunks must follow one another";
            EXPECT_LE (length, largestChunk);
            stream.insert (stream.end(), file.begin() + (long) at + 8, file.begin() + (long) at + 8 + length);
        }
        else if (! types.empty() && types.back() == "IDAT")
        {
            idatEnded = true;
        }

        if (type == "IHDR")
        {
            // IHDR holds width and height (4 bytes each), then bit depth, colour type,
            // compression, filter and interlace at offsets 16 to 20 from the chunk start; colour
            // type 6 is RGBA, 2 is RGB.
            ASSERT_EQ (length, 13u);
            EXPECT_EQ (bigEndianAt (file, at + 8), (std::uint32_t) width);
            EXPECT_EQ (bigEndianAt (file, at + 12), (std::uint32_t) height);
            EXPECT_EQ (file[at + 16], 8);
            EXPECT_EQ (file[at + 17], alpha ? 6 : 2);
            EXPECT_EQ (file[at + 18], 0); // deflate
            EXPECT_EQ (file[at + 19], 0); // adaptive filtering
            EXPECT_EQ (file[at + 20], 0); // not interlaced
        }

        types.push_back (type);
        at += 12 + length;
    }

    ASSERT_GE (types.size(), 3u);
    EXPECT_EQ (types.front(), "IHDR");
    EXPECT_EQ (types.back(), "IEND");
    // The two sides are equal only when the last chunk's length field is 0.
    EXPECT_EQ (file.size() - 12, file.size() - 12 - bigEndianAt (file, file.size() - 12)) << "IEND holds nothing";
    // Everything between IHDR and IEND must be IDAT, so the writer may emit no other chunk.
    for (std::size_t i = 1; i + 1 < types.size(); ++i)
        EXPECT_EQ (types[i], "IDAT");

    // The whole stream inflates in one go, ends exactly at the end of the data and fills exactly the
    // rows (one byte more room shows any excess).
    const std::size_t rowBytes = (std::size_t) width * (alpha ? 4 : 3) + 1;
    // A row is one filter byte plus 3 or 4 bytes a pixel; 33 RGB pixels give 100 bytes, 900 for 9
    // rows.
    const std::size_t expectedSize = rowBytes * (std::size_t) height;
    Bytes rows (expectedSize + 1);
    z_stream inflater {};
    ASSERT_EQ (inflateInit (&inflater), Z_OK);
    inflater.next_in = stream.data();
    inflater.avail_in = (uInt) stream.size();
    inflater.next_out = rows.data();
    inflater.avail_out = (uInt) rows.size();
    const int result = inflate (&inflater, Z_FINISH);
    EXPECT_EQ (result, Z_STREAM_END) << (inflater.msg != nullptr ? inflater.msg : "");
    EXPECT_EQ (inflater.avail_in, 0u) << "bytes after the end of the zlib stream";
    EXPECT_EQ (inflater.total_out, expectedSize);
    inflateEnd (&inflater);

    // Only rows the inflate actually filled are checked; PNG defines filter types 0 to 4 only.
    for (std::size_t y = 0; y < (std::size_t) height && y * rowBytes < inflater.total_out; ++y)
        EXPECT_LE (rows[y * rowBytes], 4) << "filter type of row " << y;
}
