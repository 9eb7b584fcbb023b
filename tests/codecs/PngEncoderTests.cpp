// The PNG writer that Save uses: files that libpng, the framework's loader and the editor's own
// decoder all read back to the pixels the framework's own writer stores, a stream that passes a
// strict check, and files no larger than the framework's writer makes.

#include "PictureFiles.h"

#include "codecs/PictureDecoding.h"
#include "codecs/BandDeflater.h"
#include "codecs/PngEncoder.h"

#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <string>

namespace
{
Bytes encodedInBands (const juce::Image& picture, std::size_t bandBytes = pngBandBytes)
{
    const auto file = encodePngInBands (picture, bandBytes);
    EXPECT_GT (file.size, 0u);
    return Bytes (file.data(), file.data() + file.size);
}

// An ARGB picture with every kind of alpha: 0, 255 and values between, with colours up to the
// alpha (valid premultiplied pixels) and a few above it, which unpremultiplying clips at 255.
juce::Image makeTranslucentPicture (int width, int height, int seed)
{
    juce::Image picture (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    std::uint32_t state = 0x2545f491u + (std::uint32_t) seed;

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            state = state * 1664525u + 1013904223u;
            const int kind = (int) ((state >> 8) % 8);
            const auto alpha = (std::uint8_t) (kind == 0 ? 0 : kind == 1 ? 255 : (state >> 16) & 0xff);
            const int limit = kind == 7 ? 255 : alpha; // kind 7: colours above the alpha
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            p->setARGB (alpha, (std::uint8_t) ((x * 7 + y) % (limit + 1)), (std::uint8_t) ((state >> 4) % (limit + 1)),
                        (std::uint8_t) ((x + y * 3) % (limit + 1)));
        }
    }

    return picture;
}

// What libpng itself reads from a file, with no transformation: the header's fields and the rows.
struct LibpngReading
{
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    Bytes rows;
};

struct MemorySource
{
    const Bytes& bytes;
    std::size_t position = 0;
};

LibpngReading readWithLibpng (const Bytes& file)
{
    LibpngReading reading;
    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    MemorySource source { file };

    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_read_struct (&png, &info, nullptr);
        return {};
    }

    png_set_read_fn (png, &source, [] (png_structp p, png_bytep out, png_size_t length) {
        auto* s = static_cast<MemorySource*> (png_get_io_ptr (p));
        if (s->bytes.size() - s->position < length)
            png_error (p, "file ends early");
        std::memcpy (out, s->bytes.data() + s->position, length);
        s->position += length;
    });

    png_read_png (png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    reading.width = png_get_image_width (png, info);
    reading.height = png_get_image_height (png, info);
    reading.bitDepth = png_get_bit_depth (png, info);
    reading.colourType = png_get_color_type (png, info);
    const auto rowBytes = png_get_rowbytes (png, info);
    auto** rows = png_get_rows (png, info);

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

struct PictureCase
{
    const char* what;
    int width, height;
    std::size_t bandBytes;
};

// Awkward sizes, and bands that do not divide the picture's rows evenly.
const PictureCase awkwardPictures[] = {
    { "1 x 1", 1, 1, pngBandBytes },
    { "one row", 37, 1, pngBandBytes },
    { "one column", 1, 53, pngBandBytes },
    { "one column, a band per row", 1, 53, 1 },
    { "5 x 3", 5, 3, pngBandBytes },
    { "bands of 3 rows over 61 rows", 97, 61, 1000 },
    { "a band per row", 301, 7, 1 },
    { "one default band", 640, 480, pngBandBytes },
    { "three default bands side by side", 1100, 700, pngBandBytes },
    { "many bands side by side", 700, 500, 50000 },
};

juce::Image pictureFor (const PictureCase& c, bool translucent)
{
    return translucent ? makeTranslucentPicture (c.width, c.height, c.width + c.height)
                       : makeTestPicture (c.width, c.height, c.width);
}
} // namespace

TEST (PngWriter, PicturesOfAwkwardSizesReadBackAsTheFrameworksOwnWriterStoresThem)
{
    for (const bool translucent : { false, true })
    {
        for (const auto& c : awkwardPictures)
        {
            SCOPED_TRACE (std::string (c.what) + (translucent ? ", ARGB" : ", RGB"));
            const auto picture = pictureFor (c, translucent);
            const auto ours = encodedInBands (picture, c.bandBytes);
            const auto frameworks = encodePng (picture);

            // libpng reads the same 8-bit RGB or RGBA rows from both files.
            const auto read = readWithLibpng (ours);
            const auto reference = readWithLibpng (frameworks);
            ASSERT_TRUE (read.ok);
            ASSERT_TRUE (reference.ok);
            EXPECT_EQ (read.width, (png_uint_32) c.width);
            EXPECT_EQ (read.height, (png_uint_32) c.height);
            EXPECT_EQ (read.bitDepth, 8);
            EXPECT_EQ (read.colourType, translucent ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
            EXPECT_EQ (read.colourType, reference.colourType);
            EXPECT_TRUE (read.rows == reference.rows);

            // The framework's loader and the editor's Open read both files to the same pixels; an RGB
            // picture comes back exactly as it was.
            const auto loaded = readWithFramework (ours);
            EXPECT_TRUE (sameFormatAndPixels (loaded, readWithFramework (frameworks)));
            const auto opened = decodePicture (ours.data(), ours.size());
            EXPECT_TRUE (sameFormatAndPixels (opened, decodePicture (frameworks.data(), frameworks.size())));

            if (! translucent)
            {
                EXPECT_TRUE (sameFormatAndPixels (loaded, picture));
                EXPECT_TRUE (sameFormatAndPixels (opened, picture));
            }
        }
    }
}

namespace
{
std::uint32_t bigEndianAt (const Bytes& bytes, std::size_t at)
{
    return (std::uint32_t) bytes[at] << 24 | (std::uint32_t) bytes[at + 1] << 16 | (std::uint32_t) bytes[at + 2] << 8 | bytes[at + 3];
}

// Checks a PNG file strictly: the signature; IHDR first, with the picture's size, 8 bits, the colour
// type, and no interlacing; then only IDAT chunks of at most `largestChunk` bytes, one after another; IEND
// last with nothing after it; every chunk's CRC. The IDAT data must be one zlib stream that ends
// exactly where the data ends, with a correct Adler-32, holding exactly one filter type byte (0 to
// 4) and the bytes of each row.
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
        ASSERT_LE (at + 12, file.size()) << "a chunk cut short at " << at;
        const auto length = bigEndianAt (file, at);
        ASSERT_LE (at + 12 + length, file.size()) << "a chunk longer than the file at " << at;
        const std::string type (file.begin() + (long) at + 4, file.begin() + (long) at + 8);
        const auto crc = crc32 (0L, file.data() + at + 4, length + 4);
        EXPECT_EQ (bigEndianAt (file, at + 8 + length), (std::uint32_t) crc) << "CRC of chunk " << types.size() << " " << type;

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
    EXPECT_EQ (file.size() - 12, file.size() - 12 - bigEndianAt (file, file.size() - 12)) << "IEND holds nothing";
    for (std::size_t i = 1; i + 1 < types.size(); ++i)
        EXPECT_EQ (types[i], "IDAT");

    // The whole stream inflates in one go, ends exactly at the end of the data and fills exactly the
    // rows (one byte more room shows any excess).
    const std::size_t rowBytes = (std::size_t) width * (alpha ? 4 : 3) + 1;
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

    for (std::size_t y = 0; y < (std::size_t) height && y * rowBytes < inflater.total_out; ++y)
        EXPECT_LE (rows[y * rowBytes], 4) << "filter type of row " << y;
}

// Photo-like noise: a gradient with random variation on every channel, which hardly compresses.
juce::Image makeNoisyPicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    std::uint32_t state = 12345u;

    for (int y = 0; y < height; ++y)
    {
        auto* p = pixels.getLinePointer (y);

        for (int x = 0; x < width * 3; ++x)
        {
            state = state * 1664525u + 1013904223u;
            p[x] = (std::uint8_t) juce::jlimit (0, 255, (x / 3) * 200 / width + y * 40 / height + (int) ((state >> 24) % 21) - 10);
        }
    }

    return picture;
}

// A graphic: a gradient, flat shapes and thin lines.
juce::Image makeGraphicPicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    juce::Graphics g (picture);
    g.setGradientFill (juce::ColourGradient (juce::Colours::darkblue, 0, 0, juce::Colours::orange, (float) width, (float) height, false));
    g.fillAll();
    g.setColour (juce::Colours::white);
    g.fillEllipse (picture.getBounds().toFloat().reduced ((float) width / 4, (float) height / 4));
    g.setColour (juce::Colours::darkgreen);
    g.fillRect (width / 10, height / 2, width / 3, height / 3);
    g.setColour (juce::Colours::black);

    for (int i = 0; i < 40; ++i)
        g.drawLine (0.0f, (float) (i * height / 40), (float) width, (float) (height - i * height / 40), 1.5f);

    return picture;
}
} // namespace

TEST (PngWriter, EveryFileIsOneWholeZlibStreamInChunksWithCorrectChecksums)
{
    const struct
    {
        const char* what;
        juce::Image picture;
        std::size_t bandBytes;
    } cases[] = {
        { "1 x 1 RGB", makeTestPicture (1, 1), pngBandBytes },
        { "1 x 1 ARGB", makeTranslucentPicture (1, 1, 3), pngBandBytes },
        { "a band per row", makeTestPicture (33, 9), 1 },
        { "uneven bands, ARGB", makeTranslucentPicture (250, 77, 5), 4000 },
        { "noise over several chunks and bands", makeNoisyPicture (900, 600), pngBandBytes },
        { "a graphic in many bands", makeGraphicPicture (800, 600), 20000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A chunk holds one band: its rows (at least one) compressed, and the stream's header or checksum.
        const auto rowBytes = (std::size_t) c.picture.getWidth() * (c.picture.hasAlphaChannel() ? 4 : 3) + 1;
        const auto largestChunk = deflatedBandBound (std::max (c.bandBytes, rowBytes)) + 6;
        expectStrictlyValidPng (encodedInBands (c.picture, c.bandBytes), c.picture.getWidth(), c.picture.getHeight(),
                                c.picture.hasAlphaChannel(), largestChunk);
    }
}

TEST (PngWriter, TheFileIsTheSameWhateverTheNumberOfWorkerThreads)
{
    const auto picture = makeNoisyPicture (700, 900);
    const auto onAllWorkers = encodedInBands (picture, 100000);

    const int threads = cv::getNumThreads();
    cv::setNumThreads (1);
    const auto onOneThread = encodedInBands (picture, 100000);
    cv::setNumThreads (threads);

    EXPECT_TRUE (onAllWorkers == onOneThread);
}

TEST (PngWriter, FilesAreAtMostTwoPercentLargerThanTheFrameworksForPhotosAndGraphics)
{
    const struct
    {
        const char* what;
        juce::Image picture;
    } cases[] = {
        { "photo-like noise", makeNoisyPicture (1200, 800) },
        { "graphic", makeGraphicPicture (1200, 800) },
        { "translucent", makeTranslucentPicture (600, 400, 9) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto ours = encodedInBands (c.picture);
        const auto frameworks = encodePng (c.picture);
        EXPECT_LE ((double) ours.size(), 1.02 * (double) frameworks.size()) << ours.size() << " against " << frameworks.size();
    }
}

TEST (PngWriter, ANullPictureGivesNoFile)
{
    EXPECT_EQ (encodePngInBands (juce::Image()).size, 0u);
}
