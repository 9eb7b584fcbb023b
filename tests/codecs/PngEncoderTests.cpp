// The PNG writer that Save uses: files that libpng, the framework's loader and the editor's own
// decoder all read back to the pixels the framework's own writer stores, a stream that passes a
// strict check, and files no larger than the framework's writer makes.

#include "PictureFiles.h"
#include "PngFileChecks.h"

#include "codecs/PictureDecoding.h"
#include "codecs/BandDeflater.h"
#include "codecs/PngEncoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>

namespace
{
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
            expectReadBackAsTheFrameworksFile (encodedInBands (picture, c.bandBytes), picture);
        }
    }
}

namespace
{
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
    const auto onOneThread = encodedInBandsOnOneThread (picture, 100000);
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
    EXPECT_FALSE (encodePngInBands (juce::Image()).outOfMemory);
}
