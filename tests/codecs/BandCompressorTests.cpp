// The ways the PNG writer compresses a band: whatever the compressor and wherever the bands are
// cut, the bands joined one after another are one valid raw deflate stream of the data; a
// literals-only block is exactly as large as it said it would be.

#include "codecs/BandCompressors.h"
#include "codecs/BandDeflater.h"
#include "codecs/DeflateBitWriter.h"
#include "codecs/LibdeflateBand.h"
#include "codecs/LiteralsOnlyBlock.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Inflates raw deflate data strictly: it must end with its final block exactly at its end.
bool inflatesExactlyTo (const Bytes& deflated, const Bytes& expected)
{
    Bytes inflated (expected.size() + 1);
    z_stream inflater {};
    if (inflateInit2 (&inflater, -15) != Z_OK)
        return false;

    inflater.next_in = const_cast<Bytef*> (deflated.data());
    inflater.avail_in = (uInt) deflated.size();
    inflater.next_out = inflated.data();
    inflater.avail_out = (uInt) inflated.size();
    const bool ended = inflate (&inflater, Z_FINISH) == Z_STREAM_END && inflater.avail_in == 0;
    inflated.resize (inflater.total_out);
    inflateEnd (&inflater);
    return ended && inflated == expected;
}

struct DataCase
{
    const char* what;
    std::function<Bytes()> make;
};

Bytes noise (std::size_t size, int amplitude)
{
    Bytes bytes (size);
    std::uint32_t state = 7u;
    for (auto& b : bytes)
    {
        state = state * 1664525u + 1013904223u;
        b = (std::uint8_t) ((int) ((state >> 24) % (std::uint32_t) (2 * amplitude + 1)) - amplitude);
    }
    return bytes;
}

// Small numbers around zero, as the filtered rows of smooth pictures are, with runs of text-like repeats.
Bytes filteredLike (std::size_t size)
{
    auto bytes = noise (size, 2);
    for (std::size_t i = 0; i + 64 < size; i += 1000)
        for (std::size_t k = 0; k < 64; ++k)
            bytes[i + k] = (std::uint8_t) "the same words again, the same words again, and once more again."[k];
    return bytes;
}

// Noise of `period` bytes, repeated: matches `period` bytes back, as long as deflate allows.
Bytes repeatedNoise (std::size_t size, std::size_t period)
{
    const auto unit = noise (period, 128);
    Bytes bytes (size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = unit[i % period];
    return bytes;
}

// Noise with pieces of it copied from every distance up to the farthest a match can reach.
Bytes noiseWithCopiesFromAfar (std::size_t size)
{
    auto bytes = noise (size, 128);
    const std::size_t distances[] = { 1, 3, 259, 4097, 20000, 32767, 32768 };
    std::size_t at = 32768, k = 0;
    for (; at + 600 < size; at += 5000, ++k)
    {
        const auto distance = distances[k % std::size (distances)];
        for (std::size_t i = 0; i < 300 + k % 200; ++i)
            bytes[at + i] = bytes[at + i - distance];
    }
    return bytes;
}

const DataCase dataCases[] = {
    { "noise over all byte values", [] { return noise (300000, 128); } },
    { "small numbers with repeats", [] { return filteredLike (300000); } },
    { "zeros", [] { return Bytes (300000, 0); } },
    { "a ramp", [] {
          Bytes bytes (300000);
          for (std::size_t i = 0; i < bytes.size(); ++i)
              bytes[i] = (std::uint8_t) (i / 1000);
          return bytes;
      } },
    { "noise repeated every 7 bytes (matches of the longest length)", [] { return repeatedNoise (300000, 7); } },
    { "noise repeated every 32768 bytes (matches from the farthest distance)", [] { return repeatedNoise (300000, 32768); } },
    { "noise with copies from distances up to 32768", [] { return noiseWithCopiesFromAfar (300000); } },
};

struct CompressorCase
{
    const char* what;
    BandCompressor compressor;
};

const CompressorCase compressorCases[] = {
    { "igzip 1", { BandCompressor::igzip, 1 } },
    { "zlib 6 filtered", { BandCompressor::zlib, 6, Z_FILTERED } },
    { "zlib 6", { BandCompressor::zlib, 6, Z_DEFAULT_STRATEGY } },
    { "zlib Huffman only", { BandCompressor::zlib, 1, Z_HUFFMAN_ONLY } },
    { "libdeflate 1", { BandCompressor::libdeflate, 1 } },
    { "libdeflate 4", { BandCompressor::libdeflate, 4 } },
    { "libdeflate 6", { BandCompressor::libdeflate, 6 } },
    { "libdeflate 9", { BandCompressor::libdeflate, 9 } },
    { "literals only", { BandCompressor::literalsOnly, 0 } },
    { "long matches, the search chosen per band", { BandCompressor::longMatch, 16, 0 } },
    { "long matches of 4 bytes and more", { BandCompressor::longMatch, 4, 4 } },
    { "long matches of 8 bytes and more, one place tried", { BandCompressor::longMatch, 1, 8 } },
};

// Band sizes that cut the data unevenly, tiny bands (whose blocks end at every bit of a byte) included.
const std::size_t bandSizes[] = { 1, 2, 3, 5, 8, 13, 100, 777, 4096, 65536, 100000 };

// Compresses the data in bands of the sizes above, in turn, each primed with the data before it or
// not, and joins them.
Bytes compressedInBands (const BandCompressor& compressor, const Bytes& data, std::size_t& bands, bool primed = true)
{
    Bytes joined;
    bands = 0;

    for (std::size_t start = 0, i = 0; start < data.size(); ++i, ++bands)
    {
        const auto size = std::min (bandSizes[i % std::size (bandSizes)], data.size() - start);
        const bool last = start + size == data.size();
        Bytes out (deflatedBandBound (size));
        const auto written = compressBand (compressor, data.data() + start, size, data.data(), primed ? start : 0, last, out.data(), out.size());
        EXPECT_GT (written, 0u) << "band " << bands;
        joined.insert (joined.end(), out.begin(), out.begin() + (long) written);
        start += size;
    }

    return joined;
}
} // namespace

TEST (BandCompressors, BandsJoinedInOrderAreOneStreamOfTheDataWhateverTheCompressorAndTheCuts)
{
    for (const auto& compressor : compressorCases)
    {
        for (const auto& data : dataCases)
        {
            for (const bool primed : { true, false })
            {
                SCOPED_TRACE (std::string (compressor.what) + ", " + data.what + (primed ? ", primed" : ", each band on its own"));
                const auto bytes = data.make();
                std::size_t bands = 0;
                const auto joined = compressedInBands (compressor.compressor, bytes, bands, primed);
                EXPECT_GT (bands, 20u);
                EXPECT_TRUE (inflatesExactlyTo (joined, bytes));
            }
        }
    }
}

TEST (BandCompressors, TheLongMatchEncoderFindsMatchesInTheDataBeforeTheBand)
{
    // The band repeats the 32 KiB before it: primed with them, it is nearly all matches.
    const auto data = repeatedNoise (2 * 32768, 32768);
    const BandCompressor compressor { BandCompressor::longMatch, 16, 0 };
    Bytes out (deflatedBandBound (32768));

    const auto primed = compressBand (compressor, data.data() + 32768, 32768, data.data(), 32768, true, out.data(), out.size());
    Bytes joined (out.begin(), out.begin() + (long) primed);
    const auto alone = compressBand (compressor, data.data() + 32768, 32768, nullptr, 0, true, out.data(), out.size());

    EXPECT_LT (primed, 1000u);
    EXPECT_GT (alone, 32768u);

    // The stream of the band is whole when the history is given to the inflater as a dictionary.
    z_stream inflater {};
    ASSERT_EQ (inflateInit2 (&inflater, -15), Z_OK);
    ASSERT_EQ (inflateSetDictionary (&inflater, data.data(), 32768), Z_OK);
    Bytes inflated (32769);
    inflater.next_in = joined.data();
    inflater.avail_in = (uInt) joined.size();
    inflater.next_out = inflated.data();
    inflater.avail_out = (uInt) inflated.size();
    EXPECT_EQ (inflate (&inflater, Z_FINISH), Z_STREAM_END);
    inflated.resize (inflater.total_out);
    inflateEnd (&inflater);
    EXPECT_TRUE (inflated == Bytes (data.begin() + 32768, data.end()));
}

TEST (BandCompressors, TheLongMatchEncoderGivesNothingWhenTheOutputDoesNotFitAndWritesNoFurther)
{
    const auto data = noise (70000, 128);

    for (const std::size_t capacity : { (std::size_t) 0, (std::size_t) 5, (std::size_t) 100, (std::size_t) 60000 })
    {
        SCOPED_TRACE (std::to_string (capacity) + " bytes of room");
        Bytes out (capacity + 64, 0xee);
        EXPECT_EQ (compressBand ({ BandCompressor::longMatch, 16, 0 }, data.data(), data.size(), nullptr, 0, false, out.data(), capacity), 0u);
        EXPECT_TRUE (std::all_of (out.begin() + (long) capacity, out.end(), [] (auto b) { return b == 0xee; }));
    }
}

TEST (BandCompressors, EveryBandOnItsOwnEndsAtAByteBoundaryWithABlockThatIsNotFinal)
{
    // A band that does not end the stream, followed by a final empty stored block, must be a whole
    // stream: its blocks are all not final and it ends byte-aligned.
    const Bytes finalEmptyStored { 0x01, 0x00, 0x00, 0xff, 0xff };

    for (const auto& compressor : compressorCases)
    {
        for (std::size_t size : { (std::size_t) 0, (std::size_t) 1, (std::size_t) 2, (std::size_t) 9, (std::size_t) 1000, (std::size_t) 70000 })
        {
            SCOPED_TRACE (std::string (compressor.what) + ", " + std::to_string (size) + " bytes");
            const auto data = filteredLike (size);
            Bytes out (deflatedBandBound (size));
            const auto written = compressBand (compressor.compressor, data.data(), size, nullptr, 0, false, out.data(), out.size());
            ASSERT_GT (written, 0u);
            out.resize (written);
            out.insert (out.end(), finalEmptyStored.begin(), finalEmptyStored.end());
            EXPECT_TRUE (inflatesExactlyTo (out, data));
        }
    }
}

TEST (BandCompressors, DataThatIsNotOneWholeDeflateStreamIsNotJoined)
{
    const auto data = noise (5000, 40);
    Bytes out (deflatedBandBound (data.size()));
    const auto written = compressBand ({ BandCompressor::libdeflate, 6 }, data.data(), data.size(), nullptr, 0, true, out.data(), out.size());
    ASSERT_GT (written, 10u);

    const struct
    {
        const char* what;
        std::size_t size;
        bool garbled;
    } cases[] = {
        { "cut short", written - 3, false },
        { "with a byte after its end", written + 1, false },
        { "with its first block's type invalid", written, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Bytes band (out.begin(), out.begin() + (long) written);
        band.resize (c.size + 5, 0);
        if (c.garbled)
            band[0] |= 0x06; // block type 3, which does not exist
        EXPECT_EQ (unfinishDeflateBand (band.data(), c.size), 0u);
    }
}

TEST (LiteralsOnlyBlock, WritesExactlyTheSizeItTellsAndInflatesToTheData)
{
    Bytes uneven;
    // Counts in a Fibonacci series: Huffman's code for them is deeper than deflate's 15 bits.
    for (std::uint64_t value = 0, a = 1, b = 1; value < 26; ++value, b = a + b, a = b - a)
        uneven.insert (uneven.end(), (std::size_t) a, (std::uint8_t) value);

    const struct
    {
        const char* what;
        Bytes data;
    } cases[] = {
        { "nothing", {} },
        { "one byte", { 42 } },
        { "one value only", Bytes (5000, 7) },
        { "every value", noise (70000, 128) },
        { "small numbers", filteredLike (70000) },
        { "counts too uneven for 15-bit codes", uneven },
    };

    for (const auto& c : cases)
    {
        for (const bool endsStream : { true, false })
        {
            SCOPED_TRACE (std::string (c.what) + (endsStream ? ", ending the stream" : ", followed by more"));
            const LiteralsOnlyBlock block (c.data.data(), c.data.size());
            Bytes out (block.bytes (endsStream) + 16, 0xee);
            const auto written = block.write (c.data.data(), c.data.size(), endsStream, out.data());
            EXPECT_EQ (written, block.bytes (endsStream));
            EXPECT_EQ (out[written], 0xee) << "wrote past its size";

            out.resize (written);
            if (! endsStream)
                out.insert (out.end(), { 0x03, 0x00 }); // a final empty block with the fixed codes
            EXPECT_TRUE (inflatesExactlyTo (out, c.data));
        }
    }
}

TEST (DeflateBitWriter, NarrowAndWideWritesInAnyOrderKeepEveryBit)
{
    // Writes of 1 to 32 bits, then of up to 56 at a time with room to spare (after the narrow
    // ones have been brought below a byte), in turn; read back least significant bit first.
    std::vector<std::pair<std::uint64_t, int>> written;
    Bytes out (4096, 0);
    DeflateBitWriter bits (out.data());
    std::uint64_t state = 11;

    for (int round = 0; round < 40; ++round)
    {
        const bool wide = round % 2 == 1;
        if (wide)
            bits.putWithRoomToSpare (0, 0);

        for (int k = 0; k < 7; ++k)
        {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            const int count = wide ? 1 + (int) ((state >> 58) % 56) : 1 + (int) ((state >> 59) % 32);
            const auto value = (state >> 3) & (count == 64 ? ~0ull : (1ull << count) - 1);
            if (wide)
                bits.putWithRoomToSpare (value, count);
            else
                bits.put ((std::uint32_t) value, count);
            written.emplace_back (value, count);
        }
    }

    const auto bytes = bits.finish();
    std::size_t at = 0;

    for (const auto& [value, count] : written)
    {
        std::uint64_t read = 0;
        for (int b = 0; b < count; ++b, ++at)
            read |= (std::uint64_t) ((out[at / 8] >> (at % 8)) & 1) << b;
        ASSERT_EQ (read, value) << "at bit " << at;
    }

    EXPECT_EQ (bytes, (at + 7) / 8);
}
