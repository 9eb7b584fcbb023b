// The PNG writer on every kind of picture it is measured on (madepictures/PictureKinds.h), made
// small: each file reads back to the pixels of the framework's own writer's file and passes the
// strict check, whatever compressor its bands got; it is the same file on one thread as on all;
// and it is no more than 2 % larger than the framework writer's file.

#include "PictureFiles.h"
#include "PngFileChecks.h"
#include "PictureKinds.h"

#include "codecs/BandDeflater.h"
#include "codecs/PngEncoder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The kind at its benchmark size divided by `divisor`.
juce::Image madeSmall (const PictureKind& kind, int divisor)
{
    return kind.make (std::max (1, kind.width / divisor), std::max (1, kind.height / divisor));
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
