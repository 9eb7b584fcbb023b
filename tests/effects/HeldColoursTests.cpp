// The colour an ARGB pixel holds: unpremultiplying and premultiplying runs of pixels byte for byte
// as juce::PixelARGB does, for every alpha and every byte.
#include "effects/HeldColours.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// 256 pixels of one alpha whose blue, green and red bytes each run through 0..255 (valid or not).
std::vector<std::uint8_t> everyByteAtAlpha (int alpha)
{
    std::vector<std::uint8_t> run (4 * 256);
    for (int k = 0; k < 256; ++k)
    {
        run[(size_t) (4 * k + 0)] = (std::uint8_t) k;
        run[(size_t) (4 * k + 1)] = (std::uint8_t) (255 - k);
        run[(size_t) (4 * k + 2)] = (std::uint8_t) ((k * 37) & 255);
        run[(size_t) (4 * k + 3)] = (std::uint8_t) alpha;
    }
    return run;
}

juce::PixelARGB pixelAt (const std::vector<std::uint8_t>& run, int k)
{
    const auto* p = run.data() + 4 * k;
    return juce::PixelARGB (p[3], p[2], p[1], p[0]);
}

// Calls `work (first, count)` over the 256 pixels in runs of several lengths, so that both the
// four-pixel steps and the single pixels count.
template <typename Work>
void inRunsOfSeveralLengths (Work&& work)
{
    for (int first = 0, length = 1; first < 256; first += length, length = length % 7 + 1)
        work (first, std::min (length, 256 - first));
}
} // namespace

TEST (HeldColours, UnpremultiplyingMatchesJuceForEveryAlphaAndByte)
{
    for (int alpha = 0; alpha < 256; ++alpha)
    {
        const auto stored = everyByteAtAlpha (alpha);
        std::vector<std::uint8_t> held (stored.size());

        inRunsOfSeveralLengths ([&] (int first, int count)
        {
            unpremultiplyRun (stored.data() + 4 * first, held.data() + 4 * first, count);
        });

        for (int k = 0; k < 256; ++k)
        {
            auto expected = pixelAt (stored, k);
            expected.unpremultiply();
            const auto actual = pixelAt (held, k);
            ASSERT_EQ (actual.getNativeARGB(), expected.getNativeARGB()) << "alpha " << alpha << ", pixel " << k;
        }
    }
}

TEST (HeldColours, PremultiplyingMatchesJuceForEveryAlphaAndColourAndKeepsAlpha)
{
    for (int alpha = 0; alpha < 256; ++alpha)
    {
        const auto colours = everyByteAtAlpha (alpha);
        auto pixels = everyByteAtAlpha (alpha); // the alpha bytes the colours are premultiplied by

        inRunsOfSeveralLengths ([&] (int first, int count)
        {
            premultiplyRunInto (colours.data() + 4 * first, pixels.data() + 4 * first, count);
        });

        for (int k = 0; k < 256; ++k)
        {
            auto expected = pixelAt (colours, k);
            expected.premultiply();
            ASSERT_EQ (pixelAt (pixels, k).getNativeARGB(), expected.getNativeARGB()) << "alpha " << alpha << ", pixel " << k;
        }
    }
}
