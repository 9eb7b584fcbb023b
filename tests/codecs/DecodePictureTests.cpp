// Decoding pictures from bytes: valid JPEG, PNG and GIF files decode to the same picture the
// framework's own loader gives; anything truncated, corrupt, not a picture or too large gives a
// null picture instead of a crash or a half-decoded picture.

#include "PictureFiles.h"

#include "codecs/PictureDecoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
// Every test decodes through this one helper. The default limit is PictureLimits::maxPixels, and
// the pixel-limit test passes its own smaller limit to find the exact cut-off.
juce::Image decode (const Bytes& bytes, juce::int64 limit = PictureLimits::maxPixels)
{
    return decodePicture (bytes.data(), bytes.size(), limit);
}

// The framework's own loader is the reference. Each valid file must decode to a picture that
// sameFormatAndPixels finds equal to this one.
juce::Image frameworkDecode (const Bytes& bytes)
{
    return juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
}

// Builds a cleared ARGB picture whose alpha rises across the diagonal as (x + y) * 255 / (width +
// height). At 31 x 17, pixel (0, 0) has alpha 0 and pixel (30, 16) has 46 * 255 / 48 = 244, so the
// picture holds both fully transparent and partly transparent pixels.
juce::Image pictureWithAlpha (int width, int height)
{
    juce::Image picture (juce::Image::ARGB, width, height, true);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 6), (juce::uint8) (y * 8), 200,
                                                    (juce::uint8) ((x + y) * 255 / (width + height))));

    return picture;
}

// Gives 256 opaque entries, so every 8-bit index is in range. Each entry's red equals its index,
// so no two entries are the same colour. Three bytes per entry make the 768-byte table that
// gifDescriptorOffset skips.
std::vector<juce::PixelARGB> testPalette()
{
    std::vector<juce::PixelARGB> palette;

    for (int i = 0; i < 256; ++i)
        palette.emplace_back (0xff, (juce::uint8) i, (juce::uint8) (255 - i), (juce::uint8) ((i * 7) & 0xff));

    return palette;
}

// Lists the indices row by row, width * height of them, as (x * 13 + y * 29) & 0xff. For example,
// (1, 0) gets 13 and (0, 1) gets 29, which are the transparent indices the tests use.
std::vector<std::uint8_t> testIndices (int width, int height)
{
    std::vector<std::uint8_t> indices;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back ((std::uint8_t) ((x * 13 + y * 29) & 0xff));

    return indices;
}

// Callers pass -1 for a GIF with no transparent colour; in the valid cases those GIFs are expected
// to decode as RGB.
Bytes testGif (int width, int height, int transparentIndex = -1, bool interlaced = false)
{
    return encodeGif (width, height, testPalette(), testIndices (width, height), transparentIndex, interlaced);
}

// Where a JPEG's frame header keeps its height and width (after the SOF0 marker).
std::size_t jpegFrameHeaderOffset (const Bytes& jpeg)
{
    // The search starts past the two-byte start-of-image marker and stops while i + 9 is still
    // inside the data. Byte i + 9, the component count, is the last frame-header byte that callers
    // read or change. Marker 0xc0 is baseline and 0xc2 is progressive.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2))
            return i;

    return 0;
}

// Only the frame header's size is changed, so the scan data still encodes 16 x 16. The size is
// written big-endian: 10001 is 0x2711, giving the bytes 0x27, 0x11.
Bytes jpegClaimingSize (int width, int height)
{
    auto jpeg = encodeJpeg (makeTestPicture (16, 16));
    const auto sof = jpegFrameHeaderOffset (jpeg);
    jpeg[sof + 5] = (std::uint8_t) (height >> 8);
    jpeg[sof + 6] = (std::uint8_t) (height & 0xff);
    jpeg[sof + 7] = (std::uint8_t) (width >> 8);
    jpeg[sof + 8] = (std::uint8_t) (width & 0xff);
    return jpeg;
}

// The image descriptor follows the 13-byte header and the 768-byte global colour table.
constexpr std::size_t gifDescriptorOffset = 13 + 768;

// Rewrites the frame's width and height little-endian at descriptor bytes 5 to 8. For 10001 =
// 0x2711 that is 0x11 then 0x27. The logical screen size in the header and the LZW data for 16 x
// 16 stay as they were.
Bytes gifClaimingSize (int width, int height)
{
    auto gif = testGif (16, 16);
    gif[gifDescriptorOffset + 5] = (std::uint8_t) (width & 0xff);
    gif[gifDescriptorOffset + 6] = (std::uint8_t) (width >> 8);
    gif[gifDescriptorOffset + 7] = (std::uint8_t) (height & 0xff);
    gif[gifDescriptorOffset + 8] = (std::uint8_t) (height >> 8);
    return gif;
}

// Keeps the first size * fraction bytes, rounded down. For example, 1000 bytes at 0.25 leave 250.
Bytes firstPart (const Bytes& bytes, double fraction)
{
    return Bytes (bytes.begin(), bytes.begin() + (long) ((double) bytes.size() * fraction));
}

// The bytes come by value, so the original shared by several cases stays intact.
Bytes withByteChanged (Bytes bytes, std::size_t at, std::uint8_t value)
{
    bytes[at] = value;
    return bytes;
}
} // namespace

// A case builds its bytes only when the loop reaches it. Its expected format and size are checked
// against the decoded picture before the pixels are compared.
struct ValidCase
{
    const char* name;
    std::function<Bytes()> bytes;
    juce::Image::PixelFormat expectedFormat;
    int width, height;
};

// The opaque PNG and the plain GIFs must come back as RGB, while the PNG with alpha and the GIF
// with a transparent colour must come back as ARGB.
TEST (DecodingPictures, ValidFilesDecodeToTheFrameworksPictureByContent)
{
    const std::vector<ValidCase> cases {
        { "JPEG", [] { return encodeJpeg (makeTestPicture (37, 23)); }, juce::Image::RGB, 37, 23 },
        { "opaque PNG", [] { return encodePng (makeTestPicture (40, 30)); }, juce::Image::RGB, 40, 30 },
        { "PNG with alpha", [] { return encodePng (pictureWithAlpha (31, 17)); }, juce::Image::ARGB, 31, 17 },
        { "GIF", [] { return testGif (45, 19); }, juce::Image::RGB, 45, 19 },
        { "GIF with a transparent colour", [] { return testGif (20, 20, 13); }, juce::Image::ARGB, 20, 20 },
        { "interlaced GIF", [] { return testGif (11, 21, -1, true); }, juce::Image::RGB, 11, 21 },
        { "one-pixel GIF", [] { return testGif (1, 1); }, juce::Image::RGB, 1, 1 },
    };

    for (const auto& c : cases)
    {
        // The cases share one set of assertions, so this trace is what names the failing case.
        SCOPED_TRACE (c.name);
        const auto bytes = c.bytes();
        const auto picture = decode (bytes);

        // ASSERT ends the whole test on a null picture, so the later checks never read from one.
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getFormat(), c.expectedFormat);
        EXPECT_EQ (picture.getWidth(), c.width);
        EXPECT_EQ (picture.getHeight(), c.height);
        EXPECT_TRUE (sameFormatAndPixels (picture, frameworkDecode (bytes)));
    }
}

TEST (DecodingPictures, DecodedPixelsMatchTheEncodedPicture)
{
    const auto rgb = makeTestPicture (40, 30, 3);
    // A PNG of an opaque picture is lossless, so every channel must match exactly.
    EXPECT_EQ (largestChannelDifference (decode (encodePng (rgb)), rgb), 0);

    // With alpha, the stored (premultiplied) colours come back within the rounding of the
    // writer's unpremultiplying and the reader's premultiplying (at most 2 steps).
    const auto withAlpha = pictureWithAlpha (31, 17);
    const auto decodedAlpha = decode (encodePng (withAlpha));
    ASSERT_TRUE (decodedAlpha.isValid());

    // Alpha must survive exactly; colour channels are allowed the rounding noted above.
    for (int y = 0; y < 17; ++y)
    {
        for (int x = 0; x < 31; ++x)
        {
            const auto got = decodedAlpha.getPixelAt (x, y).getPixelARGB(), want = withAlpha.getPixelAt (x, y).getPixelARGB();
            ASSERT_EQ (got.getAlpha(), want.getAlpha());
            ASSERT_NEAR (got.getRed(), want.getRed(), 2);
            ASSERT_NEAR (got.getGreen(), want.getGreen(), 2);
            ASSERT_NEAR (got.getBlue(), want.getBlue(), 2);
        }
    }

    // JPEG at quality 85 stays close to the picture it was made from, on average.
    EXPECT_LE (meanChannelDifference (decode (encodeJpeg (rgb)), rgb), 6.0);

    // Every pixel must be its index's palette colour, or fully transparent where the index is 29.
    // For example, (0, 1) has index 29 and so must be transparent, while (1, 0) must be
    // palette[13]. In the interlaced pass this also shows that the rows were put back in order.
    for (bool interlaced : { false, true })
    {
        SCOPED_TRACE (interlaced ? "interlaced GIF" : "GIF");
        const auto palette = testPalette();
        const auto indices = testIndices (13, 17);
        const auto picture = decode (encodeGif (13, 17, palette, indices, 29, interlaced));
        ASSERT_TRUE (picture.isValid());

        for (int y = 0; y < 17; ++y)
        {
            for (int x = 0; x < 13; ++x)
            {
                // Indexes row by row, in the same order testIndices filled the list.
                const auto index = indices[(size_t) (y * 13 + x)];
                const auto expected = index == 29 ? juce::Colour (0x00000000)
                                                  : juce::Colour (palette[index].getNativeARGB());
                ASSERT_EQ (picture.getPixelAt (x, y), expected) << "at " << x << ", " << y;
            }
        }
    }
}

// The file name ends in .jpg but the bytes are a PNG. An exact match shows loadPictureFile goes by
// the content.
TEST (DecodingPictures, PngContentOpensWhateverTheFileIsCalled)
{
    ScratchFolder scratch;
    const auto picture = makeTestPicture (24, 18, 5);
    const auto file = scratch.write ("really-a-png.jpg", encodePng (picture));

    EXPECT_EQ (largestChannelDifference (loadPictureFile (file).picture, picture), 0);
}

// Only a name and a byte maker. The pixel-limit test reuses it for pictures that are valid.
struct RefusedCase
{
    const char* name;
    std::function<Bytes()> bytes;
};

TEST (DecodingPictures, TruncatedCorruptAndForeignBytesGiveANullPicture)
{
    const auto jpeg = encodeJpeg (makeTestPicture (64, 48));
    const auto png = encodePng (makeTestPicture (64, 48));
    const auto gif = testGif (64, 48);
    // The offset just past the first "IDAT" chunk type, where that chunk's compressed data starts.
    // Adding 4 to std::begin ("IDAT") leaves out the literal's terminating NUL from the search.
    const auto pngPictureData = (std::size_t) (std::search (png.begin(), png.end(), std::begin ("IDAT"), std::begin ("IDAT") + 4) - png.begin()) + 4;

    const std::vector<RefusedCase> cases {
        { "empty", [] { return Bytes(); } },
        { "text", [] { return textBytes ("This is not a picture, only some words.\n"); } },
        { "JPEG signature only", [] { return Bytes { 0xff, 0xd8, 0xff }; } },
        { "PNG signature only", [] { return Bytes { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a }; } },
        { "GIF header only", [] { return textBytes ("GIF89a"); } },
        { "JPEG cut to a quarter", [&] { return firstPart (jpeg, 0.25); } },
        { "JPEG cut in half", [&] { return firstPart (jpeg, 0.5); } },
        { "JPEG without its last bytes", [&] { return Bytes (jpeg.begin(), jpeg.end() - 2); } },
        { "JPEG frame header with no components", [&] { return withByteChanged (jpeg, jpegFrameHeaderOffset (jpeg) + 9, 0); } },
        { "JPEG with 12-bit precision claimed", [&] { return withByteChanged (jpeg, jpegFrameHeaderOffset (jpeg) + 4, 12); } },
        { "PNG cut in half", [&] { return firstPart (png, 0.5); } },
        { "PNG without its end chunk", [&] { return Bytes (png.begin(), png.end() - 12); } },
        { "PNG with a damaged data byte", [&] { return withByteChanged (png, pngPictureData + 5, png[pngPictureData + 5] ^ 0x5a); } },
        { "GIF cut in half", [&] { return firstPart (gif, 0.5); } },
        { "GIF cut inside its colour table", [&] { return firstPart (gif, 0.1); } },
        { "GIF with a zero-width frame", [] { return gifClaimingSize (0, 16); } },
        { "GIF with an impossible code size", [&] { return withByteChanged (gif, gifDescriptorOffset + 10, 12); } },
        { "GIF whose codes point past the table", [&] {
              // The first data byte after the clear code is replaced by a code far beyond the table.
              auto damaged = gif;
              damaged[gifDescriptorOffset + 13] = 0xff;
              damaged[gifDescriptorOffset + 14] = 0xff;
              return damaged;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = c.bytes();
        // Each case must give a null picture; a picture that is valid but only partly decoded
        // fails here too.
        EXPECT_TRUE (decode (bytes).isNull());
    }
}

TEST (DecodingPictures, HeadersClaimingHugePicturesAreRefusedAsTooLarge)
{
    // 10001 x 10000 is 100,010,000 pixels, one row of 10001 more than 10000 x 10000. The 70000 x
    // 10 case holds only 700,000 pixels.
    const std::vector<RefusedCase> cases {
        { "PNG of 100000 x 100000", [] { return pngClaimingSize (100000, 100000); } },
        { "PNG of 12000 x 9000", [] { return pngClaimingSize (12000, 9000); } },
        { "PNG of 10001 x 10000", [] { return pngClaimingSize (10001, 10000); } },
        { "PNG of 70000 x 10 (side too long)", [] { return pngClaimingSize (70000, 10); } },
        { "PNG of 2^31 x 2^31", [] { return pngClaimingSize (0x7fffffff, 0x7fffffff); } },
        { "JPEG of 65000 x 65000", [] { return jpegClaimingSize (65000, 65000); } },
        { "JPEG of 10001 x 10000", [] { return jpegClaimingSize (10001, 10000); } },
        { "GIF of 65535 x 65535", [] { return gifClaimingSize (65535, 65535); } },
        { "GIF of 10001 x 10000", [] { return gifClaimingSize (10001, 10000); } },
    };

    // Every case writes to the same file name, so each load reads that case's bytes.
    ScratchFolder scratch;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = c.bytes();
        EXPECT_TRUE (decode (bytes).isNull());

        const auto loaded = loadPictureFile (scratch.write ("huge", bytes));
        EXPECT_TRUE (loaded.picture.isNull());
        // Besides the null picture, the file loader must report the reason as tooLarge.
        EXPECT_EQ (loaded.refusal, DecodedPicture::Refusal::tooLarge);
    }
}

TEST (DecodingPictures, BrokenFilesAreRefusedAsUnreadableWhateverSizeTheyClaim)
{
    // The PNG signature (8), chunk length (4), "IHDR" (4) and header data (13) add up to 29, so
    // byte 29 starts the header's CRC. Flipping it breaks the checksum while the huge claimed size
    // stays in place.
    auto hugeWithWrongChecksum = pngClaimingSize (100000, 100000);
    hugeWithWrongChecksum[29] ^= 0x55;

    const std::vector<RefusedCase> cases {
        { "text", [] { return textBytes ("Not a picture at all.\n"); } },
        { "PNG cut in half", [] { return firstPart (encodePng (makeTestPicture (64, 48)), 0.5); } },
        { "PNG of 100000 x 100000 with a wrong header checksum", [&] { return hugeWithWrongChecksum; } },
        { "GIF with a zero-width frame", [] { return gifClaimingSize (0, 16); } },
    };

    ScratchFolder scratch;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto loaded = loadPictureFile (scratch.write ("broken", c.bytes()));
        EXPECT_TRUE (loaded.picture.isNull());
        // Even with 100000 x 100000 claimed, a broken file must be refused as unreadable rather
        // than tooLarge.
        EXPECT_EQ (loaded.refusal, DecodedPicture::Refusal::unreadable);
    }
}

// The limit is inclusive: 40 * 30 = 1200 pixels pass at a limit of 1200 and fail at 1199, for each
// of the three formats.
TEST (DecodingPictures, ThePixelLimitAdmitsExactlyThatManyPixels)
{
    const std::vector<RefusedCase> pictures {
        { "JPEG", [] { return encodeJpeg (makeTestPicture (40, 30)); } },
        { "PNG", [] { return encodePng (makeTestPicture (40, 30)); } },
        { "GIF", [] { return testGif (40, 30); } },
    };

    for (const auto& p : pictures)
    {
        SCOPED_TRACE (p.name);
        const auto bytes = p.bytes();
        EXPECT_TRUE (decode (bytes, 40 * 30).isValid());
        EXPECT_TRUE (decode (bytes, 40 * 30 - 1).isNull());
    }
}

// Rewriting the same path must change what loads, so the loader gives no cached picture for a
// path. A deleted file and a folder must both give a null picture.
TEST (DecodingPictures, FilesAreReadAfreshEachTime)
{
    ScratchFolder scratch;
    const auto first = makeTestPicture (20, 10, 1), second = makeTestPicture (30, 15, 2);
    const auto file = scratch.write ("picture.png", encodePng (first));

    EXPECT_EQ (largestChannelDifference (loadPictureFile (file).picture, first), 0);

    scratch.write ("picture.png", encodePng (second));
    EXPECT_EQ (largestChannelDifference (loadPictureFile (file).picture, second), 0);

    file.deleteFile();
    EXPECT_TRUE (loadPictureFile (file).picture.isNull());
    EXPECT_TRUE (loadPictureFile (scratch.folder).picture.isNull());
}

// Reads the files directly in the folder named by KELM_SEED_PICTURES_DIR, without going into
// subfolders. Every file must decode and match the framework's loader.
TEST (DecodingPictures, PicturesFromAnotherEncoderDecodeLikeTheFrameworksLoader)
{
    // Small files made by an independent encoder: progressive and grey JPEG, 16-bit, palette,
    // interlaced and transparent PNG, compressed and interlaced GIF.
    const juce::File seeds (KELM_SEED_PICTURES_DIR);
    int checked = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (seeds, false, "*", juce::File::findFiles))
    {
        SCOPED_TRACE (entry.getFile().getFileName());
        const auto bytes = readBytes (entry.getFile());
        const auto picture = decode (bytes);

        ASSERT_TRUE (picture.isValid());
        EXPECT_TRUE (sameFormatAndPixels (picture, frameworkDecode (bytes)));
        ++checked;
    }

    // Requiring at least eight files makes an empty or missing folder fail instead of passing with
    // nothing checked.
    EXPECT_GE (checked, 8);
}
