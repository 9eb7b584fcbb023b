// Unusual and hostile picture files: progressive JPEGs of more scans than any encoder writes, GIFs
// with stray bytes between their blocks, and the file size cap against the largest file of a
// picture within the limits.

#include "PictureFiles.h"

#include "codecs/PictureDecoding.h"
#include "tests/support/ProgressiveJpegWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <png.h>

namespace
{
Bytes toBytes (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (data, data + block.getSize());
}

juce::Image frameworkLoad (const juce::File& file)
{
    return juce::ImageFileFormat::loadFrom (file);
}

int countMarkers (const Bytes& bytes, std::uint8_t marker)
{
    int count = 0;

    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        count += bytes[i] == 0xff && bytes[i + 1] == marker ? 1 : 0;

    return count;
}

// A GIF with a graphic control extension (transparent index 5) before its one frame.
Bytes smallGif (int width, int height)
{
    std::vector<juce::PixelARGB> palette;
    std::vector<std::uint8_t> indices;

    for (int i = 0; i < 256; ++i)
        palette.emplace_back (0xff, (juce::uint8) i, (juce::uint8) (i * 3), (juce::uint8) (255 - i));

    for (int i = 0; i < width * height; ++i)
        indices.push_back ((std::uint8_t) ((i * 11) & 0xff));

    return encodeGif (width, height, palette, indices, 5);
}

Bytes withInserted (Bytes bytes, std::size_t at, const Bytes& inserted)
{
    bytes.insert (bytes.begin() + (long) at, inserted.begin(), inserted.end());
    return bytes;
}

struct PngWriteTrap
{
    static void onError (png_structp png, png_const_charp) { png_longjmp (png, 1); }
    static void onWarning (png_structp, png_const_charp) {}
};

// Writes the metadata chunk and the rows made by `makeRow` through libpng; no C++ object lives in
// this frame, so a jump out of libpng skips no destructor.
bool writeRows (png_structp png, png_infop info, std::FILE* out, int width, int height,
                std::vector<png_byte>& metadata, std::vector<png_byte>& row,
                void (*makeRow) (std::vector<png_byte>&, int, int))
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_init_io (png, out);
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, 16, PNG_COLOR_TYPE_RGBA,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level (png, 0);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_buffer_size (png, (png_size_t) PictureLimits::smallestIdatChunkBytes);

    // Private metadata ahead of the picture data.
    png_unknown_chunk chunk {};
    std::memcpy (chunk.name, "prVt", 5);
    chunk.data = metadata.data();
    chunk.size = metadata.size();
    chunk.location = PNG_HAVE_IHDR;
    png_set_unknown_chunks (png, info, &chunk, 1);
    png_write_info (png, info);

    for (int y = 0; y < height; ++y)
    {
        makeRow (row, width, y);
        png_write_row (png, row.data());
    }

    png_write_end (png, info);
    return true;
}

// 16-bit RGBA samples; the high bytes give red x, green y and blue x + y (each modulo 256), opaque.
void patternRow (std::vector<png_byte>& row, int width, int y)
{
    for (int x = 0; x < width; ++x)
    {
        auto* sample = row.data() + (std::size_t) x * 8;
        sample[0] = (png_byte) x;
        sample[2] = (png_byte) y;
        sample[4] = (png_byte) (x + y);
        sample[6] = 0xff;
        sample[1] = sample[3] = sample[5] = sample[7] = 0x80;
    }
}

// The largest PNG file a picture of this size can have, written by the PNG library itself: 16-bit
// RGBA stored without compression in the smallest IDAT chunks the file size cap allows for, with
// as much metadata as the cap allows for.
bool writeWorstCasePng (const juce::File& file, int width, int height)
{
    std::FILE* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");

    if (out == nullptr)
        return false;

    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, PngWriteTrap::onError, PngWriteTrap::onWarning);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    std::vector<png_byte> metadata ((std::size_t) PictureLimits::metadataAllowanceBytes, 0x4d);
    std::vector<png_byte> row ((std::size_t) width * 8);
    const bool written = info != nullptr && writeRows (png, info, out, width, height, metadata, row, patternRow);

    png_destroy_write_struct (&png, &info);
    return std::fclose (out) == 0 && written;
}
} // namespace

struct ScanCase
{
    int scans;
    bool opens;
};

TEST (HostilePictureFiles, ProgressiveJpegsOfMoreScansThanEncodersWriteAreRefusedAsUnreadable)
{
    const auto picture = makeTestPicture (96, 64, 4);
    ScratchFolder scratch;

    const std::vector<ScanCase> cases {
        { 10, true },
        { PictureLimits::maxJpegScans, true },
        { PictureLimits::maxJpegScans + 1, false },
        { mostProgressiveJpegScans, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scans) + " scans");
        const auto jpeg = toBytes (writeProgressiveJpeg (picture, c.scans));
        ASSERT_EQ (countMarkers (jpeg, 0xda), c.scans);

        const auto file = scratch.write ("scans.jpg", jpeg);
        const auto loaded = loadPictureFile (file);
        const auto framework = frameworkLoad (file);

        // Every one of these files is legal: the framework's loader opens each of them.
        ASSERT_TRUE (framework.isValid());
        EXPECT_LE (meanChannelDifference (framework, picture), 6.0);

        if (c.opens)
        {
            EXPECT_EQ (loaded.refusal, DecodedPicture::Refusal::none);
            EXPECT_TRUE (sameFormatAndPixels (loaded.picture, framework));
        }
        else
        {
            EXPECT_TRUE (loaded.picture.isNull());
            EXPECT_EQ (loaded.refusal, DecodedPicture::Refusal::unreadable);
        }
    }
}

TEST (HostilePictureFiles, ScansHiddenBehindStrayBytesAreCountedToo)
{
    // libjpeg passes over stray bytes between marker segments, so the scans after them count.
    const auto jpeg = toBytes (writeProgressiveJpeg (makeTestPicture (64, 48, 2), PictureLimits::maxJpegScans + 1));
    const Bytes startOfScan { 0xff, 0xda };
    const auto firstScan = (std::size_t) (std::search (jpeg.begin(), jpeg.end(), startOfScan.begin(), startOfScan.end()) - jpeg.begin());
    ScratchFolder scratch;
    const auto file = scratch.write ("stray.jpg", withInserted (jpeg, firstScan, { 0x12, 0x34, 0x00 }));

    ASSERT_TRUE (frameworkLoad (file).isValid());
    EXPECT_EQ (loadPictureFile (file).refusal, DecodedPicture::Refusal::unreadable);
}

TEST (HostilePictureFiles, GifsWithStrayBytesBetweenBlocksOpenAsTheFrameworksLoaderOpensThem)
{
    const auto gif = smallGif (23, 17);
    const auto colourTableEnd = (std::size_t) (13 + 256 * 3);
    const auto extensionEnd = colourTableEnd + 8; // the graphic control extension
    ScratchFolder scratch;

    const auto clean = loadPictureFile (scratch.write ("clean.gif", gif));
    ASSERT_TRUE (clean.picture.isValid());

    const std::vector<std::pair<const char*, Bytes>> cases {
        { "before the extension", withInserted (gif, colourTableEnd, { 0x00, 0x42, 0xff }) },
        { "between the extension and the frame", withInserted (gif, extensionEnd, { 0x0a, 0x00 }) },
        { "in both places", withInserted (withInserted (gif, extensionEnd, { 0x80 }), colourTableEnd, { 0x7f, 0x01 }) },
    };

    for (const auto& [where, bytes] : cases)
    {
        SCOPED_TRACE (where);
        const auto file = scratch.write ("stray.gif", bytes);
        const auto framework = frameworkLoad (file);
        const auto loaded = loadPictureFile (file);

        ASSERT_TRUE (framework.isValid());
        ASSERT_TRUE (loaded.picture.isValid());
        EXPECT_TRUE (sameFormatAndPixels (loaded.picture, framework));
        EXPECT_TRUE (sameFormatAndPixels (loaded.picture, clean.picture));
    }

    // Stray bytes up to the end, with no frame after them, are still no picture.
    const auto noFrame = Bytes (gif.begin(), gif.begin() + (long) colourTableEnd);
    const auto strayToTheEnd = loadPictureFile (scratch.write ("stray-only.gif", withInserted (noFrame, noFrame.size(), Bytes (300, 0x33))));
    EXPECT_TRUE (strayToTheEnd.picture.isNull());
    EXPECT_EQ (strayToTheEnd.refusal, DecodedPicture::Refusal::unreadable);
}

TEST (HostilePictureFiles, TheLargestFileOfAPictureWithinTheLimitsOpens)
{
    // 100 megapixels at 8 bytes a pixel, uncompressed: the largest file the cap must admit.
    ScratchFolder scratch;
    const auto file = scratch.file ("worst-case.png");
    ASSERT_TRUE (writeWorstCasePng (file, 10000, 10000));

    EXPECT_GE (file.getSize(), PictureLimits::maxPixels * 8 + PictureLimits::metadataAllowanceBytes);
    EXPECT_LE (file.getSize(), PictureLimits::maxFileBytes);

    const auto loaded = loadPictureFile (file);
    ASSERT_EQ (loaded.refusal, DecodedPicture::Refusal::none);
    ASSERT_EQ (loaded.picture.getWidth(), 10000);
    ASSERT_EQ (loaded.picture.getHeight(), 10000);

    for (const auto& [x, y] : { std::pair (0, 0), std::pair (1234, 5678), std::pair (9999, 9999) })
        EXPECT_EQ (loaded.picture.getPixelAt (x, y), juce::Colour ((juce::uint8) x, (juce::uint8) y, (juce::uint8) (x + y)))
            << "at " << x << ", " << y;
}

TEST (HostilePictureFiles, AFileOverTheSizeCapIsRefusedAsTooLarge)
{
    ScratchFolder scratch;
    const auto file = scratch.write ("enormous.png", encodePng (makeTestPicture (8, 8)));
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) PictureLimits::maxFileBytes + 1);

    const auto loaded = loadPictureFile (file);
    EXPECT_TRUE (loaded.picture.isNull());
    EXPECT_EQ (loaded.refusal, DecodedPicture::Refusal::tooLarge);
}
