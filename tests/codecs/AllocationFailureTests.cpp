// Memory running out in the middle of a decode: the picture is refused for memory (not as an
// invalid file) and everything the JPEG and PNG libraries held for it is released. The first C++ allocation of a decode is made to fail; in
// the JPEG and PNG decoders that is the picture's pixel allocation (or the PNG row buffer), which
// comes after the library has set up its decoder.

#include "PictureFiles.h"

#include "codecs/BandCompressors.h"
#include "codecs/BandDeflater.h"
#include "codecs/PictureDecoding.h"
#include "codecs/PngEncoder.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/ProgressiveJpegWriter.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <thread>
#include <vector>

namespace
{
thread_local bool failNextAllocation = false;

// When 0 or more: how many allocations on this thread succeed before one fails (then -1 again).
thread_local int allocationsBeforeFailure = -1;

// Bytes in use in the C heap, large blocks included.
std::size_t heapBytesInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
} // namespace

// The program's whole C++ allocation goes through here in this test program, so that one
// allocation can be made to fail on purpose.
void* operator new (std::size_t size)
{
    if (failNextAllocation)
    {
        failNextAllocation = false;
        throw std::bad_alloc();
    }

    if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0)
        throw std::bad_alloc();

    if (auto* memory = std::malloc (size > 0 ? size : 1))
        return memory;

    throw std::bad_alloc();
}

// GCC takes the free of memory from this replaced operator new for a mismatch where the standard
// library's own code (std::thread's state) is inlined into the test; it is the matching pair.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic pop
#endif

namespace
{
// Decodes the bytes with the first allocation failing; true when the decode was refused because of it.
bool decodeRunningOutOfMemory (const Bytes& bytes)
{
    failNextAllocation = true;
    const auto picture = decodePicture (bytes.data(), bytes.size());
    const bool hitTheFailure = ! failNextAllocation;
    failNextAllocation = false;
    return hitTheFailure && picture.isNull();
}

struct FileCase
{
    const char* name;
    std::function<Bytes()> bytes;
};
} // namespace

TEST (DecodingWithoutMemory, TheLibrariesReleaseEverythingWhenThePixelsCannotBeAllocated)
{
    const auto picture = makeTestPicture (640, 480, 6);

    const std::vector<FileCase> cases {
        { "baseline JPEG", [&] { return encodeJpeg (picture); } },
        { "progressive JPEG", [&] {
              const auto jpeg = writeProgressiveJpeg (picture, 10);
              const auto* data = static_cast<const std::uint8_t*> (jpeg.getData());
              return Bytes (data, data + jpeg.getSize());
          } },
        { "PNG", [&] { return encodePng (picture); } },
    };

    ScratchFolder scratch;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = readBytes (scratch.write ("picture", c.bytes()));
        ASSERT_TRUE (decodePicture (bytes.data(), bytes.size()).isValid());

        // One failing decode first, so that whatever the heap keeps for later is in place.
        ASSERT_TRUE (decodeRunningOutOfMemory (bytes));
        const auto before = heapBytesInUse();

        constexpr int repeats = 20;

        for (int i = 0; i < repeats; ++i)
            ASSERT_TRUE (decodeRunningOutOfMemory (bytes));

        const auto grownBy = (std::int64_t) heapBytesInUse() - (std::int64_t) before;
        EXPECT_LT (grownBy, 64 * 1024) << "the heap grew by " << grownBy << " bytes over " << repeats << " failed decodes";

        // And the same file still decodes afterwards.
        EXPECT_TRUE (decodePicture (bytes.data(), bytes.size()).isValid());
    }
}

TEST (DecodingWithoutMemory, APictureThatMemoryCannotHoldIsRefusedForMemoryNotAsInvalid)
{
    const auto picture = makeTestPicture (2400, 1600, 7);
    std::vector<juce::PixelARGB> palette;
    for (int i = 0; i < 256; ++i)
        palette.emplace_back (0xff, (juce::uint8) i, (juce::uint8) (i / 3), (juce::uint8) (255 - i));

    const std::vector<FileCase> cases {
        { "JPEG", [&] { return encodeJpeg (picture); } },
        { "PNG", [&] { return encodePng (picture); } },
        { "GIF", [&] { return encodeGif (1600, 1200, palette, std::vector<std::uint8_t> (1600 * 1200, 77)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = c.bytes();
        DecodedPicture decoded;

        {
            const AddressSpaceLimit limit (megabytes (4)); // less than the picture's pixels need
            ASSERT_TRUE (limit.active);
            decoded = decodePictureWithReason (bytes.data(), bytes.size());
        }

        EXPECT_TRUE (decoded.picture.isNull());
        EXPECT_EQ (decoded.refusal, DecodedPicture::Refusal::outOfMemory);

        // The file was fine all along.
        decoded = decodePictureWithReason (bytes.data(), bytes.size());
        EXPECT_TRUE (decoded.picture.isValid());
        EXPECT_EQ (decoded.refusal, DecodedPicture::Refusal::none);
    }
}

namespace
{
struct EncodingOutcome
{
    bool hitTheFailure = false;
    Bytes file;
    bool outOfMemory = false;
};

// Encodes the picture on a thread of its own, whose buffers and compressors are all still to be
// made, with allocation number `failing` of that thread failing (none when it makes fewer).
EncodingOutcome encodeWithAllocationFailing (const juce::Image& picture, std::size_t bandBytes, int failing)
{
    EncodingOutcome outcome;

    std::thread ([&] {
        allocationsBeforeFailure = failing;
        const auto png = encodePngInBands (picture, bandBytes);
        outcome.hitTheFailure = allocationsBeforeFailure < 0;
        allocationsBeforeFailure = -1;
        outcome.file.assign (png.data(), png.data() + png.size);
        outcome.outOfMemory = png.outOfMemory;
    }).join();

    return outcome;
}
} // namespace

TEST (EncodingPngWithoutMemory, AFailedAllocationAnywhereGivesAnEmptyFileMarkedOutOfMemory)
{
    // Small enough to be encoded on the calling thread, in many bands: every allocation of the
    // writer (its bands, rows, compressors and their buffers) is made on the thread, in turn.
    const auto picture = makeTestPicture (240, 160, 4);
    constexpr std::size_t bandBytes = 20000;
    const auto whole = encodeWithAllocationFailing (picture, bandBytes, -1);
    ASSERT_FALSE (whole.file.empty());

    int failing = 0;

    for (;; ++failing)
    {
        SCOPED_TRACE ("allocation " + std::to_string (failing) + " failing");
        ASSERT_LT (failing, 10000);
        const auto outcome = encodeWithAllocationFailing (picture, bandBytes, failing);

        if (! outcome.hitTheFailure)
        {
            EXPECT_TRUE (outcome.file == whole.file);
            EXPECT_FALSE (outcome.outOfMemory);
            break;
        }

        EXPECT_TRUE (outcome.file.empty());
        EXPECT_TRUE (outcome.outOfMemory);
    }

    EXPECT_GT (failing, 5) << "the writer's allocations were not all reached";
}

namespace
{
struct CompressionOutcome
{
    bool hitTheFailure = false, threw = false;
    std::vector<std::uint8_t> first, again; // the band compressed with the failure, then again without
};

// Compresses the band with the writer's long-match encoder on a thread of its own, whose tables
// and buffers are all still to be made, with allocation number `failing` of that thread failing;
// then compresses it again on the same thread.
CompressionOutcome compressWithAllocationFailing (const std::vector<std::uint8_t>& data, std::size_t historySize, int failing)
{
    CompressionOutcome outcome;
    const BandCompressor longMatch { BandCompressor::longMatch, 16, 0 };
    const auto size = data.size() - historySize;

    std::thread ([&] {
        std::vector<std::uint8_t> out (deflatedBandBound (size));
        const auto compress = [&] {
            const auto bytes = compressBand (longMatch, data.data() + historySize, size, data.data(), historySize, false, out.data(), out.size());
            return std::vector<std::uint8_t> (out.begin(), out.begin() + (long) bytes);
        };

        allocationsBeforeFailure = failing;
        try
        {
            outcome.first = compress();
        }
        catch (const std::bad_alloc&)
        {
            outcome.threw = true;
        }
        outcome.hitTheFailure = allocationsBeforeFailure < 0;
        allocationsBeforeFailure = -1;
        outcome.again = compress();
    }).join();

    return outcome;
}
} // namespace

TEST (EncodingPngWithoutMemory, TheLongMatchEncoderWithoutMemoryThrowsAndCompressesItsNextBandWhole)
{
    // Filtered rows of a smooth picture with repeats, after 40 KB of history.
    std::vector<std::uint8_t> data (240000);
    std::uint32_t state = 5u;
    for (std::size_t i = 0; i < data.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        data[i] = i % 3000 < 400 ? data[i >= 9000 ? i - 9000 : i % 7] : (std::uint8_t) ((state >> 24) % 5);
    }

    const auto whole = compressWithAllocationFailing (data, 40000, -1);
    ASSERT_FALSE (whole.first.empty());

    int failing = 0;

    for (;; ++failing)
    {
        SCOPED_TRACE ("allocation " + std::to_string (failing) + " failing");
        ASSERT_LT (failing, 1000);
        const auto outcome = compressWithAllocationFailing (data, 40000, failing);
        EXPECT_TRUE (outcome.again == whole.first);

        if (! outcome.hitTheFailure)
        {
            EXPECT_FALSE (outcome.threw);
            EXPECT_TRUE (outcome.first == whole.first);
            break;
        }

        EXPECT_TRUE (outcome.threw);
    }

    EXPECT_GT (failing, 3) << "the encoder's allocations were not all reached";
}
