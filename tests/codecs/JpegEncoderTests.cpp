// The JPEG writer that Save uses: the same bytes as the framework's own JPEG writer at its default
// quality for every kind of picture, and a clean refusal, with nothing kept, when memory runs out.

#include "PictureFiles.h"

#include "codecs/JpegEncoder.h"
#include "tests/support/AddressSpaceLimit.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>

namespace
{
Bytes frameworkJpeg (const juce::Image& picture)
{
    juce::MemoryOutputStream stream;
    EXPECT_TRUE (juce::JPEGImageFormat().writeImageToStream (picture, stream));
    const auto* data = static_cast<const std::uint8_t*> (stream.getData());
    return Bytes (data, data + stream.getDataSize());
}

// A picture of `format` whose pixels vary with x, y and a pseudo-random sequence; ARGB pictures get
// every kind of alpha (0, 255, values between) with valid premultiplied colours.
juce::Image makeVariedPicture (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image picture (format, width, height, false);
    std::uint32_t state = 0x9e3779b9u;

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            state = state * 1664525u + 1013904223u;
            const auto noise = (std::uint8_t) (state >> 24);
            const auto alpha = (std::uint8_t) ((x * 5 + y * 3) % 3 == 0 ? 255 : (x * 11 + y) & 0xff);
            const juce::Colour colour ((std::uint8_t) (x * 3 + noise / 8), (std::uint8_t) (y * 2), noise,
                                       format == juce::Image::ARGB ? alpha : (std::uint8_t) 255);
            picture.setPixelAt (x, y, colour);
        }
    }

    return picture;
}

std::size_t heapBytesInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
} // namespace

TEST (JpegWriter, WritesTheSameBytesAsTheFrameworksWriterForEveryKindOfPicture)
{
    struct Case
    {
        const char* name;
        std::function<juce::Image()> make;
    };

    const std::vector<Case> cases {
        { "one RGB pixel", [] { return makeVariedPicture (juce::Image::RGB, 1, 1); } },
        { "RGB of awkward size", [] { return makeVariedPicture (juce::Image::RGB, 37, 23); } },
        { "RGB photo-sized test picture", [] { return makeTestPicture (640, 480, 7); } },
        { "ARGB with soft alpha", [] { return makeVariedPicture (juce::Image::ARGB, 53, 41); } },
        { "opaque ARGB", [] { return makeTestPicture (64, 48, 3).convertedToFormat (juce::Image::ARGB); } },
        { "single channel", [] { return makeVariedPicture (juce::Image::ARGB, 30, 20).convertedToFormat (juce::Image::SingleChannel); } },
        { "a picture larger than the writer's first buffer", [] { return makeVariedPicture (juce::Image::RGB, 900, 700); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto picture = c.make();
        const auto written = encodeJpegAtDefaultQuality (picture);
        EXPECT_FALSE (written.outOfMemory);
        ASSERT_FALSE (written.bytes.empty());
        EXPECT_EQ (written.bytes, frameworkJpeg (picture));
    }
}

TEST (JpegWriter, ANullPictureGivesNoFile)
{
    const auto written = encodeJpegAtDefaultQuality (juce::Image());
    EXPECT_TRUE (written.bytes.empty());
    EXPECT_FALSE (written.outOfMemory);
}

TEST (JpegWriter, RunningOutOfMemoryStopsTheWriterWithNothingKeptAndNothingHeld)
{
    // Optimised Huffman tables make libjpeg keep the whole picture's coefficients: 48 MB of them
    // for the brightness alone here, more than the heap ever holds free, so they need memory new
    // to the process whatever ran before; and the file's buffer grows to several MB.
    const juce::Image picture (juce::Image::RGB, 6000, 4000, true);
    const auto heapBefore = heapBytesInUse();

    for (std::size_t headroom : { megabytes (1), megabytes (4), megabytes (16) })
    {
        SCOPED_TRACE (juce::String (headroom >> 20) + " MB to spare");

        {
            EncodedJpeg written;
            {
                const AddressSpaceLimit limit (headroom);
                ASSERT_TRUE (limit.active);
                written = encodeJpegAtDefaultQuality (picture);
            }

            EXPECT_TRUE (written.outOfMemory);
            EXPECT_TRUE (written.bytes.empty());
        }

        EXPECT_LT (heapBytesInUse(), heapBefore + megabytes (1)) << "libjpeg's memory and the buffer are given back";
    }

    // With memory back, the same picture is written whole.
    const auto written = encodeJpegAtDefaultQuality (picture);
    EXPECT_FALSE (written.outOfMemory);
    EXPECT_GT (written.bytes.size(), 1000u);
}
