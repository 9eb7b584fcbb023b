// Where the blocks of deflate data end, read from their codes alone: the same places as zlib's
// inflate gives block by block, on data compressed every way libdeflate and zlib do it (stored,
// fixed and dynamic blocks, one block or many, bands of a photo's and a screenshot's filtered rows),
// and no places at all for data that is not one whole deflate stream: cut short, garbled, or noise.
// Data read in these tests sits in a buffer of exactly its size, so that a sanitized build catches
// any read past its end.

#include "codecs/DeflateBlockEnds.h"
#include "codecs/PngRows.h"
#include "DrawnPictures.h"
#include "EnlargedPhotos.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// zlib's answer: inflating with Z_BLOCK stops after each block, and says where.
DeflateBlockEnds inflatedBlockEnds (const Bytes& deflated)
{
    z_stream stream {};
    if (inflateInit2 (&stream, -15) != Z_OK)
        return {};

    Bytes output (1 << 16);
    stream.next_in = const_cast<Bytef*> (deflated.data());
    stream.avail_in = (uInt) deflated.size();
    DeflateBlockEnds ends;
    bool lastEnded = false;

    for (;;)
    {
        stream.next_out = output.data();
        stream.avail_out = (uInt) output.size();
        const int result = inflate (&stream, Z_BLOCK);

        if (result == Z_STREAM_END)
        {
            ends.valid = lastEnded;
            break;
        }

        if (result != Z_OK)
            break;

        if ((stream.data_type & 128) != 0)
        {
            const auto bitsRead = (deflated.size() - stream.avail_in) * 8 - (std::size_t) (stream.data_type & 7);
            if ((stream.data_type & 64) != 0)
                ends.end = bitsRead, lastEnded = true;
            else
                ends.lastBlockStart = bitsRead;
        }
    }

    inflateEnd (&stream);
    return ends.valid ? ends : DeflateBlockEnds {};
}

// Read from a copy of exactly the data's size.
DeflateBlockEnds foundBlockEnds (const Bytes& deflated, std::size_t size)
{
    const Bytes exact (deflated.begin(), deflated.begin() + (long) size);
    return findDeflateBlockEnds (exact.data(), exact.size());
}

void expectSameEnds (const DeflateBlockEnds& found, const DeflateBlockEnds& expected)
{
    EXPECT_EQ (found.valid, expected.valid);
    if (found.valid && expected.valid)
    {
        EXPECT_EQ (found.lastBlockStart, expected.lastBlockStart);
        EXPECT_EQ (found.end, expected.end);
    }
}

Bytes withLibdeflate (const Bytes& data, int level)
{
    auto* compressor = libdeflate_alloc_compressor (level);
    Bytes out (libdeflate_deflate_compress_bound (compressor, data.size()));
    out.resize (libdeflate_deflate_compress (compressor, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor (compressor);
    return out;
}

Bytes withZlib (const Bytes& data, int level, int strategy)
{
    z_stream stream {};
    deflateInit2 (&stream, level, Z_DEFLATED, -15, 8, strategy);
    Bytes out (deflateBound (&stream, (uLong) data.size()) + 16);
    stream.next_in = const_cast<Bytef*> (data.data());
    stream.avail_in = (uInt) data.size();
    stream.next_out = out.data();
    stream.avail_out = (uInt) out.size();
    deflate (&stream, Z_FINISH);
    out.resize (stream.total_out);
    deflateEnd (&stream);
    return out;
}

struct Compressor
{
    std::string what;
    std::function<Bytes (const Bytes&)> compress;
};

std::vector<Compressor> everyCompressor()
{
    std::vector<Compressor> compressors;
    for (const int level : { 0, 1, 4, 6, 9, 12 })
        compressors.push_back ({ "libdeflate " + std::to_string (level), [level] (const Bytes& d) { return withLibdeflate (d, level); } });

    const struct
    {
        const char* what;
        int level, strategy;
    } zlibWays[] = {
        { "zlib stored", 0, Z_DEFAULT_STRATEGY }, { "zlib 1", 1, Z_DEFAULT_STRATEGY },  { "zlib 6", 6, Z_DEFAULT_STRATEGY },
        { "zlib 9", 9, Z_DEFAULT_STRATEGY },      { "zlib filtered", 6, Z_FILTERED },   { "zlib Huffman only", 6, Z_HUFFMAN_ONLY },
        { "zlib runs", 6, Z_RLE },                { "zlib fixed codes", 6, Z_FIXED },
    };
    for (const auto& way : zlibWays)
        compressors.push_back ({ way.what, [way] (const Bytes& d) { return withZlib (d, way.level, way.strategy); } });

    return compressors;
}

Bytes madeOf (std::size_t size, const std::function<std::uint8_t (std::size_t, std::uint32_t)>& byteAt)
{
    Bytes bytes (size);
    std::uint32_t state = 5u;
    for (std::size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        bytes[i] = byteAt (i, state >> 16);
    }
    return bytes;
}

// A picture's rows filtered as the PNG writer filters them: what its bands hold.
Bytes filteredRows (const juce::Image& picture)
{
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    const PngRows rows (pixels, picture.hasAlphaChannel());
    Bytes filtered ((rows.rowBytes + 1) * (std::size_t) pixels.height), previous (rows.rowBytes), current (rows.rowBytes);
    rows.filter (0, pixels.height, previous.data(), current.data(), filtered.data());
    return filtered;
}

struct Data
{
    const char* what;
    Bytes bytes;
};

// Data of every sort a block can be made for: nothing, a byte, noise (stored blocks), text-like
// repeats, small numbers (long codes for rare values), runs, a mix that changes as it goes (many
// blocks of different codes), and the filtered rows of a photo and of a screenshot.
const std::vector<Data>& dataOfEverySort()
{
    static const std::vector<Data> data {
        { "nothing", {} },
        { "one byte", { 42 } },
        { "a little noise", madeOf (100, [] (std::size_t, std::uint32_t r) { return (std::uint8_t) r; }) },
        { "noise", madeOf (300000, [] (std::size_t, std::uint32_t r) { return (std::uint8_t) r; }) },
        { "repeats", madeOf (300000, [] (std::size_t i, std::uint32_t r) { return (std::uint8_t) ((i / 7) % 13 + (r % 29 == 0 ? r % 256 : 0)); }) },
        { "small numbers", madeOf (300000, [] (std::size_t, std::uint32_t r) { return (std::uint8_t) (r % 1000 == 0 ? r % 256 : (r % 5) - 2); }) },
        { "runs", madeOf (300000, [] (std::size_t i, std::uint32_t) { return (std::uint8_t) (i / 5000); }) },
        { "a changing mix", madeOf (400000, [] (std::size_t i, std::uint32_t r) {
              switch ((i / 20000) % 4)
              {
                  case 0: return (std::uint8_t) r;
                  case 1: return (std::uint8_t) "a few words said over and over again "[i % 37];
                  case 2: return (std::uint8_t) (r % 3);
                  default: return (std::uint8_t) (i % 251);
              }
          }) },
        { "a photo's filtered rows", filteredRows (makeEnlargedStartupPhoto (480, 320)) },
        { "a screenshot's filtered rows", filteredRows (makeScreenshotPicture (480, 320)) },
    };
    return data;
}

// The type of the block whose header starts at bit `at`: 0 stored, 1 fixed codes, 2 dynamic codes.
int blockType (const Bytes& deflated, std::size_t at)
{
    const auto bit = [&] (std::size_t i) { return (deflated[i / 8] >> (i % 8)) & 1; };
    return bit (at + 1) | bit (at + 2) << 1;
}

struct SmallStream
{
    const char* what;
    Bytes bytes;
    int finalBlockType;
};

// Streams whose final blocks are stored, of fixed and of dynamic codes, small enough to be read
// at every length.
std::vector<SmallStream> smallStreams()
{
    const auto& all = dataOfEverySort();
    const Bytes noise (all[3].bytes.begin(), all[3].bytes.begin() + 3000);
    const Bytes repeats (all[4].bytes.begin(), all[4].bytes.begin() + 20000);
    const Bytes photo (all[8].bytes.begin(), all[8].bytes.begin() + 20000);
    return {
        { "stored", withLibdeflate (noise, 0), 0 },
        { "fixed codes", withZlib (repeats, 6, Z_FIXED), 1 },
        { "dynamic codes", withLibdeflate (repeats, 6), 2 },
        { "dynamic codes of a photo", withLibdeflate (photo, 4), 2 },
        { "several blocks", withZlib (photo, 1, Z_HUFFMAN_ONLY), 2 },
    };
}
} // namespace

TEST (DeflateBlockEnds, TheSameAsZlibFindsForEveryCompressorAndData)
{
    std::set<int> finalBlockTypes;
    bool severalBlocks = false;

    for (const auto& data : dataOfEverySort())
    {
        for (const auto& compressor : everyCompressor())
        {
            SCOPED_TRACE (compressor.what + " on " + data.what);
            const auto deflated = compressor.compress (data.bytes);
            const auto expected = inflatedBlockEnds (deflated);
            ASSERT_TRUE (expected.valid);

            const auto found = foundBlockEnds (deflated, deflated.size());
            EXPECT_TRUE (found.valid);
            expectSameEnds (found, expected);

            finalBlockTypes.insert (blockType (deflated, expected.lastBlockStart));
            severalBlocks = severalBlocks || expected.lastBlockStart > 0;
        }
    }

    // The cases hold every kind of block, and streams of more than one.
    EXPECT_EQ (finalBlockTypes, (std::set<int> { 0, 1, 2 }));
    EXPECT_TRUE (severalBlocks);
}

TEST (DeflateBlockEnds, DataCutShortAnywhereIsNotValid)
{
    for (const auto& stream : smallStreams())
    {
        SCOPED_TRACE (stream.what);
        const auto whole = inflatedBlockEnds (stream.bytes);
        ASSERT_TRUE (whole.valid);
        ASSERT_EQ (blockType (stream.bytes, whole.lastBlockStart), stream.finalBlockType);

        // The final block ends in the last byte: cut anywhere, the data ends before it does.
        for (std::size_t size = 0; size < stream.bytes.size(); ++size)
            if (foundBlockEnds (stream.bytes, size).valid)
                ADD_FAILURE() << "valid when cut to " << size << " of " << stream.bytes.size() << " bytes";
    }

    // Bands of the sizes the writer compresses, cut at a spread of places.
    for (const auto& data : { dataOfEverySort()[7], dataOfEverySort()[8], dataOfEverySort()[9] })
    {
        SCOPED_TRACE (data.what);
        const auto deflated = withLibdeflate (data.bytes, 4);
        for (std::size_t size = 0; size < deflated.size(); size += 1 + size / 64)
            EXPECT_FALSE (foundBlockEnds (deflated, size).valid) << size;
    }
}

TEST (DeflateBlockEnds, GarbledDataAndNoiseGetTheSameAnswerAsZlib)
{
    // Every byte of the streams' first 300 (their block headers and codes) flipped in turn.
    for (const auto& stream : smallStreams())
    {
        for (std::size_t at = 0; at < std::min<std::size_t> (stream.bytes.size(), 300); ++at)
        {
            for (const std::uint8_t flip : { 0x01, 0x10, 0xff })
            {
                SCOPED_TRACE (std::string (stream.what) + ", byte " + std::to_string (at) + " ^ " + std::to_string (flip));
                auto garbled = stream.bytes;
                garbled[at] ^= flip;
                expectSameEnds (foundBlockEnds (garbled, garbled.size()), inflatedBlockEnds (garbled));
            }
        }
    }

    // Noise read as deflate data, of many sizes.
    for (std::size_t size = 1; size < 3000; size += 7)
    {
        SCOPED_TRACE (std::to_string (size) + " bytes of noise");
        const auto noise = madeOf (size, [size] (std::size_t i, std::uint32_t r) { return (std::uint8_t) (r ^ size ^ i); });
        expectSameEnds (foundBlockEnds (noise, noise.size()), inflatedBlockEnds (noise));
    }
}

TEST (DeflateBlockEnds, RandomlyCorruptedStreamsAreValidOnlyWhereZlibInflatesThemToTheirEnd)
{
    // Each variant: some bits flipped anywhere, some bytes overwritten, and sometimes cut short or
    // given bytes after its end. Read from a buffer of its exact size, it is never read past.
    std::mt19937 random (20240611u);
    const auto streams = smallStreams();
    int valid = 0;

    for (int variant = 0; variant < 600; ++variant)
    {
        const auto& stream = streams[(std::size_t) variant % streams.size()];
        auto corrupted = stream.bytes;

        for (int flips = (int) (random() % 4); flips-- > 0;)
            corrupted[random() % corrupted.size()] ^= (std::uint8_t) (1u << (random() % 8));
        if (random() % 4 == 0)
            corrupted[random() % corrupted.size()] = (std::uint8_t) random();
        if (random() % 4 == 0)
            corrupted.resize (random() % corrupted.size());
        else if (random() % 4 == 0)
            corrupted.push_back ((std::uint8_t) random());

        SCOPED_TRACE (std::string (stream.what) + ", variant " + std::to_string (variant));
        const auto found = foundBlockEnds (corrupted, corrupted.size());
        expectSameEnds (found, inflatedBlockEnds (corrupted));
        valid += found.valid ? 1 : 0;
    }

    // Flips in literal codes keep a stream valid; the variants hold such streams as well as broken ones.
    EXPECT_GT (valid, 0);
    EXPECT_LT (valid, 600);
}
