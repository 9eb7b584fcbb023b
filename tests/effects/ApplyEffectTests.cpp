// applyEffect as a whole: what it leaves alone, alpha, RGB and ARGB alike, and shared pixel data.
#include "TestPictures.h"
#include "effects/ColourKernels.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>

using namespace testpictures;

TEST (ApplyEffect, LeavesPictureUnchangedForNumbersOutsideZeroToNineteen)
{
    // Each colour format from the test pictures is checked.
    for (auto format : colourFormats)
    {
        const auto original = noisePicture (format, 17, 9, 5);
        // Includes both ends of the int range as well as numbers just outside 0 to 19.
        for (int number : { 20, 21, -1, -20, 100, INT_MAX, INT_MIN })
        {
            // A fresh copy per number, so each run starts from the same pixels.
            auto picture = original.createCopy();
            applyEffect (picture, number);
            EXPECT_EQ (allBytes (picture), allBytes (original)) << "effect number " << number;
        }
    }
}

TEST (ApplyEffect, LeavesNullAndSingleChannelPicturesUnchangedForEveryNumber)
{
    juce::Image grey (juce::Image::SingleChannel, 8, 6, false);
    {
        // Values x * 30 + y reach at most 7 × 30 + 5 = 215, within a byte.
        const juce::Image::BitmapData data (grey, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                *data.getPixelPointer (x, y) = (std::uint8_t) (x * 30 + y);
    }
    const auto greyBytes = allBytes (grey);

    for (int number = -1; number <= 20; ++number)
    {
        juce::Image null;
        applyEffect (null, number);
        EXPECT_TRUE (null.isNull());

        // The same grey picture is reused across numbers; it must stay single-channel and byte for
        // byte the same.
        applyEffect (grey, number);
        EXPECT_EQ (grey.getFormat(), juce::Image::SingleChannel);
        EXPECT_EQ (allBytes (grey), greyBytes) << "effect " << number;
    }
}

TEST (ApplyEffect, KeepsAlphaForEffectsZeroToFourteenAndMakesItOpaqueForSketches)
{
    const auto original = noisePicture (juce::Image::ARGB, 40, 30, 11);

    for (int effect = 0; effect < 20; ++effect)
    {
        auto picture = original.createCopy();
        applyEffect (picture, effect);

        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ (getAlphaByte (picture, x, y), effect < 15 ? getAlphaByte (original, x, y) : 255)
                    << "effect " << effect << " at " << x << "," << y;
    }
}

namespace
{
// Effects 0 to 14 on one colour, by their per-colour definitions.
Bgr colourEffect (int effect, Bgr in)
{
    // Effects below numColourFormulas compute each output channel from all three input channels;
    // the rest use one tone curve per channel.
    if (effect < numColourFormulas)
    {
        const auto& f = colourFormulas[(size_t) effect];
        return { evaluateChannelFormula (f.blue, in.blue, in.green, in.red), evaluateChannelFormula (f.green, in.blue, in.green, in.red),
                 evaluateChannelFormula (f.red, in.blue, in.green, in.red) };
    }

    // Any effect that is not 12 or 13 here takes curveSet14, so callers pass only 12 to 14 on this
    // path.
    const auto& set = curveSets[(size_t) (effect == 12 ? curveSet12 : effect == 13 ? curveSet13 : curveSet14)];
    return { evaluateToneCurve (set.blue, in.blue), evaluateToneCurve (set.green, in.green), evaluateToneCurve (set.red, in.red) };
}
} // namespace

TEST (ApplyEffect, ColourEffectsChangeTheColourAnArgbPixelHoldsAndKeepItsAlpha)
{
    // One row for each alpha, and a last row in which the alphas take turns pixel by pixel. The
    // stored colours run through every value the alpha allows.
    const int alphas[] { 0, 1, 64, 128, 254, 255 };
    constexpr int numAlphas = (int) std::size (alphas);
    constexpr int width = 300, height = numAlphas + 1;

    juce::Image original (juce::Image::ARGB, width, height, false);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Rows 0 to 5 use one alpha each; the last row cycles through all six alphas as x
            // grows.
            const int alpha = alphas[y < numAlphas ? y : x % numAlphas];
            // Keeps each stored channel at or below the alpha, as JUCE's premultiplied ARGB
            // requires: with alpha 64, x = 100 stores 100 % 65 = 35.
            const auto upTo = [alpha] (int k) { return k % (alpha + 1); };
            setBytes (original, x, y, { upTo (x), upTo (x * 7 + y), upTo (width - x) }, alpha);
        }
    }

    for (int effect = 0; effect < 15; ++effect)
    {
        auto picture = original.createCopy();
        applyEffect (picture, effect);

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const int alpha = getAlphaByte (original, x, y);
                // The expected colour comes from heldColourResult applied to the stored bytes and
                // alpha with the per-colour effect.
                const auto expected = heldColourResult (getBytes (original, x, y), alpha, [effect] (Bgr in) { return colourEffect (effect, in); });
                ASSERT_EQ (getBytes (picture, x, y), expected) << "effect " << effect << ", alpha " << alpha << " at " << x << "," << y;
                ASSERT_EQ (getAlphaByte (picture, x, y), alpha) << "effect " << effect << " at " << x << "," << y;

                // A fully transparent pixel must stay black.
                if (alpha == 0)
                {
                    ASSERT_EQ (getBytes (picture, x, y), (Bgr { 0, 0, 0 })) << "effect " << effect;
                }
                // An opaque pixel must equal the effect applied to its colour directly.
                if (alpha == 255)
                {
                    ASSERT_EQ (getBytes (picture, x, y), colourEffect (effect, getBytes (original, x, y))) << "effect " << effect;
                }
            }
        }

        // No channel may end above its pixel's alpha.
        EXPECT_EQ (countColoursAboveAlpha (picture), 0) << "effect " << effect;
    }
}

TEST (ApplyEffect, TreatsRgbAndOpaqueArgbPicturesAlike)
{
    const auto rgb = noisePicture (juce::Image::RGB, 64, 48, 3);
    // The converted ARGB picture is opaque, so both pictures hold the same colours.
    const auto argb = rgb.convertedToFormat (juce::Image::ARGB);

    for (int effect = 0; effect < 20; ++effect)
    {
        auto a = rgb.createCopy();
        auto b = argb.createCopy();
        applyEffect (a, effect);
        applyEffect (b, effect);

        int mismatches = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                mismatches += ! (getBytes (a, x, y) == getBytes (b, x, y));
        EXPECT_EQ (mismatches, 0) << "effect " << effect;
    }
}

TEST (ApplyEffect, ChangesEveryHandleThatSharesThePixelData)
{
    for (int effect : { 1, 5, 12, 15 })
    {
        auto picture = uniformPicture (juce::Image::ARGB, 60, 60, { 128, 128, 128 });
        const auto original = picture.createCopy();
        // juce::Image copies share pixel data, so applyEffect working in place must show through
        // sharer too.
        auto sharer = picture; // shares the pixels
        applyEffect (picture, effect);

        EXPECT_EQ (allBytes (sharer), allBytes (picture)) << effect;
        // Each listed effect changes mid-grey, so equal bytes above cannot come from nothing
        // having changed.
        EXPECT_NE (allBytes (sharer), allBytes (original)) << effect;
    }
}
