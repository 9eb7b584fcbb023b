// The PNG writer on every kind of picture it is measured on (madepictures/PictureKinds.h), made
// small: each file reads back to the pixels of the framework's own writer's file and passes the
// strict check, whatever compressor its bands got; it is the same file on one thread as on all;
// and it is no more than 2 % larger than the framework writer's file. Bands of repeats come out
// smaller than the framework's compressor makes them.

#include "PictureFiles.h"
#include "PngFileChecks.h"
#include "PictureKinds.h"

#include "codecs/BandCompressors.h"
#include "codecs/BandDeflater.h"
#include "codecs/PngEncoder.h"
#include "codecs/PngRows.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace
{
// The kind at its benchmark size divided by `divisor`.
juce::Image madeSmall (const PictureKind& kind, int divisor)
{
    return kind.make (std::max (1, kind.width / divisor), std::max (1, kind.height / divisor));
}

const PictureKind* findKind (const std::string& name)
{
    for (const auto& kind : pictureKinds())
        if (name == kind.name)
            return &kind;

    return nullptr;
}

std::size_t largestChunkFor (const juce::Image& picture, std::size_t bandBytes)
{
    const auto rowBytes = (std::size_t) picture.getWidth() * (picture.hasAlphaChannel() ? 4 : 3) + 1;
    return deflatedBandBound (std::max (bandBytes, rowBytes)) + 6;
}
} // namespace

TEST (PngWriterOnEveryKind, FilesReadBackAsTheFrameworksAndPassTheStrictCheckInBandsOfEverySize)
{
    for (const auto& kind : pictureKinds())
    {
        const auto picture = madeSmall (kind, 15);

        for (const std::size_t bandBytes : { pngBandBytes, (std::size_t) 30000, (std::size_t) 3000 })
        {
            SCOPED_TRACE (std::string (kind.name) + ", bands of " + std::to_string (bandBytes) + " bytes");
            const auto ours = encodedInBands (picture, bandBytes);
            expectReadBackAsTheFrameworksFile (ours, picture);
            expectStrictlyValidPng (ours, picture.getWidth(), picture.getHeight(), picture.hasAlphaChannel(),
                                    largestChunkFor (picture, bandBytes));
        }
    }
}

TEST (PngWriterOnEveryKind, TheFileIsTheSameOnOneThreadAsOnAll)
{
    for (const auto& kind : pictureKinds())
    {
        SCOPED_TRACE (kind.name);
        const auto picture = madeSmall (kind, 8);
        EXPECT_TRUE (encodedInBands (picture, 60000) == encodedInBandsOnOneThread (picture, 60000));
    }
}

TEST (PngWriterOnEveryKind, FilesAreAtMostTwoPercentLargerThanTheFrameworks)
{
    for (const auto& kind : pictureKinds())
    {
        SCOPED_TRACE (kind.name);
        const auto picture = madeSmall (kind, 3);
        const auto ours = encodedInBands (picture, pngBandBytes);
        const auto frameworks = encodePng (picture);
        EXPECT_LE ((double) ours.size(), 1.02 * (double) frameworks.size()) << ours.size() << " against " << frameworks.size();
    }
}

TEST (PngWriterOnEveryKind, BandsOfRepeatsComeOutSmallerThanZlibsDefaultLevelMakesThem)
{
    // The first band (after the first) of text, line art and a graphic (3000 x 2000) that igzip
    // already shrinks eightfold: the writer's band is smaller than zlib's default level, the
    // framework's, makes it from the same filtered rows, primed with the same 32 KB before them.
    for (const std::string name : { "text", "line_art", "graphic" })
    {
        SCOPED_TRACE (name);
        const auto* kind = findKind (name);
        ASSERT_NE (kind, nullptr);

        const auto picture = kind->make (3000, 2000);
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        const PngRows rows (pixels, picture.hasAlphaChannel());
        const auto filteredRowBytes = rows.rowBytes + 1;
        std::vector<std::uint8_t> filtered (filteredRowBytes * (std::size_t) pixels.height), previous (rows.rowBytes), current (rows.rowBytes);
        rows.filter (0, pixels.height, previous.data(), current.data(), filtered.data());

        const auto bandBytes = pngBandBytes / filteredRowBytes * filteredRowBytes;
        std::vector<std::uint8_t> out (deflatedBandBound (bandBytes));
        const std::uint8_t* band = nullptr;

        for (auto at = bandBytes; at + bandBytes <= filtered.size() && band == nullptr; at += bandBytes)
        {
            const auto fast = compressBand ({ BandCompressor::igzip, 1 }, filtered.data() + at, bandBytes, filtered.data() + at - deflateWindowBytes,
                                            deflateWindowBytes, false, out.data(), out.size());
            if (fast > 0 && fast * 8 < bandBytes)
                band = filtered.data() + at;
        }

        ASSERT_NE (band, nullptr) << "no band of repeats";

        const auto zlibs = compressBand ({ BandCompressor::zlib, 6, Z_DEFAULT_STRATEGY }, band, bandBytes, band - deflateWindowBytes, deflateWindowBytes, false, out.data(), out.size());
        const auto ours = deflateBand (band, bandBytes, band - deflateWindowBytes, deflateWindowBytes, false, out.data());
        ASSERT_GT (zlibs, 0u);
        EXPECT_LT (ours, zlibs);
    }
}
