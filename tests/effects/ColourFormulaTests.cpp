// Effects 0 to 11: the expected colour results, and the lookup-table kernels against the
// direct double-precision formulas over every input.
#include "TestPictures.h"
#include "effects/ColourKernels.h"

#include <gtest/gtest.h>

using namespace testpictures;

namespace
{
// One hand-checked case: an input colour, the effect number that indexes colourFormulas and is
// passed to applyEffect, and the expected output, both colours in the blue, green, red order Bgr's
// braces take.
struct ColourCase
{
    Bgr input;
    int effect;
    Bgr expected;
};

// Results worked out by hand from the formulas (the first ten are the reference examples).
const std::vector<ColourCase> colourCases {
    { { 255, 255, 255 }, 0, { 202, 255, 255 } },
    { { 0, 0, 0 }, 1, { 106, 31, 106 } },
    { { 0, 0, 0 }, 4, { 0, 0, 0 } },
    { { 128, 128, 128 }, 5, { 119, 153, 172 } },
    { { 255, 255, 255 }, 5, { 238, 255, 255 } },
    { { 0, 255, 0 }, 6, { 0, 0, 0 } },
    { { 255, 255, 255 }, 6, { 255, 224, 242 } },
    { { 0, 0, 0 }, 7, { 0, 0, 46 } },
    { { 0, 0, 0 }, 0, { 50, 0, 0 } },
    { { 255, 255, 255 }, 1, { 194, 255, 194 } },
    { { 0, 0, 0 }, 2, { 80, 31, 13 } },
    { { 255, 255, 255 }, 2, { 226, 239, 237 } },
    { { 0, 0, 0 }, 3, { 41, 4, 0 } },
    { { 255, 255, 255 }, 3, { 220, 255, 255 } },
    { { 0, 255, 0 }, 3, { 88, 157, 0 } },
    { { 255, 255, 255 }, 4, { 238, 255, 255 } },
    { { 100, 200, 50 }, 6, { 100, 69, 9 } },
    { { 255, 255, 255 }, 7, { 229, 255, 245 } },
    { { 0, 0, 0 }, 8, { 67, 5, 0 } },
    { { 128, 128, 128 }, 8, { 179, 143, 128 } },
    { { 0, 0, 0 }, 9, { 75, 34, 39 } },
    { { 255, 255, 255 }, 9, { 222, 255, 248 } },
    { { 0, 0, 0 }, 10, { 81, 13, 10 } },
    { { 255, 255, 255 }, 10, { 209, 242, 255 } },
    { { 0, 0, 0 }, 11, { 5, 0, 0 } },
    { { 128, 128, 128 }, 11, { 142, 135, 139 } },
};
} // namespace

// Runs every case on a 3 x 2 uniform picture in each format of colourFormats and reads pixel (2,
// 1), the last pixel of the last row, so a kernel that stops short of the picture's end fails
// here.
TEST (ColourEffects, GiveTheExpectedResultsInRgbAndArgbPictures)
{
    for (auto format : colourFormats)
    {
        for (const auto& c : colourCases)
        {
            auto picture = uniformPicture (format, 3, 2, c.input);
            applyEffect (picture, c.effect);
            EXPECT_EQ (getBytes (picture, 2, 1), c.expected)
                << "effect " << c.effect << " on " << c.input << (format == juce::Image::ARGB ? " ARGB" : " RGB");
        }
    }
}

// Checks the same cases against the formulas alone, so a failure in the picture test can be told
// apart from a wrong formula.
TEST (ColourEffects, DirectFormulaGivesTheExpectedResults)
{
    for (const auto& c : colourCases)
    {
        // Each channel formula takes all three input bytes in blue, green, red order, whichever
        // channel it produces.
        const auto& f = colourFormulas[(size_t) c.effect];
        const Bgr direct { evaluateChannelFormula (f.blue, c.input.blue, c.input.green, c.input.red),
                           evaluateChannelFormula (f.green, c.input.blue, c.input.green, c.input.red),
                           evaluateChannelFormula (f.red, c.input.blue, c.input.green, c.input.red) };
        EXPECT_EQ (direct, c.expected) << "effect " << c.effect << " on " << c.input;
    }
}

TEST (ColourEffects, SaturationClampsBelowZeroAndAboveTwoFiftyFiveAndTruncatesBetween)
{
    const std::vector<std::pair<double, int>> cases {
        { -1000.0, 0 }, { -0.5, 0 }, { 0.0, 0 }, { 0.999, 0 }, { 1.0, 1 }, { 127.9999, 127 },
        { 254.99, 254 }, { 255.0, 255 }, { 255.5, 255 }, { 1e9, 255 },
    };

    for (const auto& [value, expected] : cases)
        EXPECT_EQ ((int) saturateToByte (value), expected) << value;
}

// Effects 3 to 6 are left out because their channels mix; effect 5's blue, for one, uses all three
// inputs.
TEST (ColourEffects, LinearMapsUseOnlyTheirOwnChannel)
{
    // Effects whose results each depend on one channel: changing another channel changes nothing.
    for (int effect : { 0, 1, 2, 7, 8, 9, 10, 11 })
    {
        // Each value is tried with the other two channels at 0 and at 255, the two extremes.
        for (int v : { 0, 77, 255 })
        {
            const auto& f = colourFormulas[(size_t) effect];
            EXPECT_EQ (evaluateChannelFormula (f.blue, v, 0, 0), evaluateChannelFormula (f.blue, v, 255, 255)) << effect;
            EXPECT_EQ (evaluateChannelFormula (f.green, 0, v, 0), evaluateChannelFormula (f.green, 255, v, 255)) << effect;
            EXPECT_EQ (evaluateChannelFormula (f.red, 0, 0, v), evaluateChannelFormula (f.red, 255, 255, v)) << effect;
        }
    }
}

// Double addition is not associative, so a different summing order can land on the other side of
// an integer and truncate to a different byte.
TEST (ColourEffects, FormulasAreEvaluatedLeftToRightInDoublePrecision)
{
    // Effect 5's blue result over a grid of inputs: the sums in the written order, in double.
    const auto& blue = colourFormulas[5].blue;
    // The steps 5, 7 and 3 give 52 x 37 x 86 = 165,464 combinations rather than all 16,777,216.
    for (int b = 0; b < 256; b += 5)
    {
        for (int g = 0; g < 256; g += 7)
        {
            for (int r = 0; r < 256; r += 3)
            {
                // Products summed in the written order, then the constant term.
                const double sum = ((0.272 * r + 0.534 * g) + 0.131 * b) + 0.0;
                // No clamp below zero is needed: every coefficient is positive and every input is
                // at least 0.
                const int expected = sum > 255.0 ? 255 : (int) sum;
                // ASSERT stops at the first mismatch, so one wrong formula gives one message
                // instead of thousands.
                ASSERT_EQ ((int) evaluateChannelFormula (blue, b, g, r), expected) << b << " " << g << " " << r;
            }
        }
    }
}

// Every (B, G, R) combination once: a 4096 x 4096 RGB picture.
TEST (ColourEffects, TableKernelsMatchTheDirectFormulasForEveryInput)
{
    // 4096 x 4096 is 2^24 pixels, one per colour. Pixel i lies at x = i & 4095, y = i >> 12 and
    // holds blue = low byte, green = middle byte, red = high byte; i = 0x123456 sits at (1110,
    // 291) with blue 0x56, green 0x34, red 0x12.
    juce::Image cube (juce::Image::RGB, 4096, 4096, false);
    {
        // The write access lives only in this block, so it is released before the cube is copied.
        const juce::Image::BitmapData data (cube, juce::Image::BitmapData::writeOnly);
        for (int i = 0; i < 1 << 24; ++i)
        {
            auto* p = data.getPixelPointer (i & 4095, i >> 12);
            p[0] = (std::uint8_t) (i & 255);
            p[1] = (std::uint8_t) ((i >> 8) & 255);
            p[2] = (std::uint8_t) (i >> 16);
        }
    }

    for (int effect = 0; effect < numColourFormulas; ++effect)
    {
        // Each effect works on a fresh copy, so every effect sees the unmodified cube.
        auto picture = cube.createCopy();
        applyEffect (picture, effect);

        const auto& f = colourFormulas[(size_t) effect];
        const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
        // Mismatches are counted rather than asserted, giving one message per effect with the
        // total.
        int mismatches = 0;

        for (int i = 0; i < 1 << 24; ++i)
        {
            const int b = i & 255, g = (i >> 8) & 255, r = i >> 16;
            const auto* p = data.getPixelPointer (i & 4095, i >> 12);
            mismatches += p[0] != evaluateChannelFormula (f.blue, b, g, r);
            mismatches += p[1] != evaluateChannelFormula (f.green, b, g, r);
            mismatches += p[2] != evaluateChannelFormula (f.red, b, g, r);
        }

        EXPECT_EQ (mismatches, 0) << "effect " << effect;
    }
}

// Widths 1, 63, 65 and 131 leave partial runs; the seven rows check that each row restarts
// correctly.
TEST (ColourEffects, KernelsMatchTheDirectFormulasOnOddSizedRgbAndArgbPictures)
{
    // Widths that leave partial runs of pixels at the end of each row; ARGB pixels get the effect
    // of the colour they hold, alpha kept as it was.
    for (auto format : colourFormats)
    {
        for (int width : { 1, 63, 65, 131 })
        {
            // The seed is the width, so each width gets its own noise that is the same on every
            // run.
            const auto original = noisePicture (format, width, 7, (std::uint32_t) width);

            for (int effect = 0; effect < numColourFormulas; ++effect)
            {
                auto picture = original.createCopy();
                applyEffect (picture, effect);
                const auto& f = colourFormulas[(size_t) effect];

                for (int y = 0; y < 7; ++y)
                {
                    for (int x = 0; x < width; ++x)
                    {
                        // The expected pixel comes from colourEffectResult, given the original's
                        // bytes and alpha, with the direct formulas as the colour mapping.
                        const auto expected = colourEffectResult (format, getBytes (original, x, y), getAlphaOrOpaque (original, x, y), [&f] (Bgr in)
                        {
                            return Bgr { evaluateChannelFormula (f.blue, in.blue, in.green, in.red),
                                         evaluateChannelFormula (f.green, in.blue, in.green, in.red),
                                         evaluateChannelFormula (f.red, in.blue, in.green, in.red) };
                        });
                        ASSERT_EQ (getBytes (picture, x, y), expected) << "effect " << effect << " width " << width << " at " << x;
                        if (format == juce::Image::ARGB)
                        {
                            // The effect must leave the ARGB alpha byte as it was.
                            ASSERT_EQ (getAlphaByte (picture, x, y), getAlphaByte (original, x, y));
                        }
                    }
                }
            }
        }
    }
}
