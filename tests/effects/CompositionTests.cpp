// composeResult: the effect picture over the source at the given strength, and the watermark.
#include "SharedStateGuard.h"
#include "TestPictures.h"

using namespace testpictures;

namespace
{
// Bounds of the pixels that differ from white in an otherwise white picture.
juce::Rectangle<int> nonWhiteBounds (const juce::Image& image)
{
    // maxX stays -1 while no non-white pixel is found, which marks the empty result.
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! (getBytes (image, x, y) == Bgr { 255, 255, 255 }))
            {
                minX = std::min (minX, x);
                minY = std::min (minY, y);
                maxX = std::max (maxX, x);
                maxY = std::max (maxY, y);
            }
    // Right and bottom are exclusive, hence the + 1; one non-white pixel at (5, 7) gives the
    // rectangle (5, 7, 1, 1).
    return maxX < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (minX, minY, maxX + 1, maxY + 1);
}

// Counts pixels whose three colour bytes match exactly; alpha is not looked at.
int countPixels (const juce::Image& image, Bgr colour)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += getBytes (image, x, y) == colour;
    return n;
}
} // namespace

using ComposeResult = SharedStateTest;

TEST_F (ComposeResult, StrengthZeroGivesTheSourceAndStrengthOneTheEffectPicture)
{
    loadWatermark();

    for (auto format : colourFormats)
    {
        // RGB noise converted to the format, so ARGB pictures come out fully opaque.
        sourceImage = noisePicture (juce::Image::RGB, 420, 300, 1).convertedToFormat (format); // opaque
        effectImage = sourceImage.createCopy();
        applyEffect (effectImage, 5);

        for (bool watermark : { false, true })
        {
            watermarkEnabled = watermark;

            // At strength 0 the result equals the source even with the watermark on, so the
            // watermark shows nothing then either.
            composeResult (0.0f);
            EXPECT_EQ (allBytes (resultImage), allBytes (sourceImage)) << "strength 0, watermark " << watermark;

            composeResult (1.0f);
            if (! watermark)
            {
                EXPECT_EQ (allBytes (resultImage), allBytes (effectImage)) << "strength 1, format " << format;
            }

            // Outside the watermark's area the result is the effect picture either way.
            const juce::Rectangle<int> area (9 * 420 / 10 + 15, 9 * 300 / 10, 420 / 10 - 30, 300 / 10);
            // For 420 x 300 the watermark area is x 393, y 270, 12 wide, 30 high: 9/10 of each
            // side in, then 15 in from each side horizontally.
            int mismatchesOutside = 0;
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 420; ++x)
                    if (! area.contains (x, y))
                        mismatchesOutside += ! (getBytes (resultImage, x, y) == getBytes (effectImage, x, y));
            EXPECT_EQ (mismatchesOutside, 0) << "watermark " << watermark;
        }
    }
}

// With no effect picture the result must still be a picture of the source's size and format.
TEST_F (ComposeResult, ResultHasTheSourceSizeAndFormatAndPixelMemoryOfItsOwn)
{
    for (auto format : colourFormats)
    {
        sourceImage = uniformPicture (format, 333, 222, { 40, 50, 60 });
        effectImage = {};
        watermarkEnabled = false;
        composeResult (1.0f);

        EXPECT_EQ (resultImage.getFormat(), format);
        EXPECT_EQ (resultImage.getBounds(), sourceImage.getBounds());
        const juce::Image::BitmapData result (resultImage, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData source (sourceImage, juce::Image::BitmapData::readOnly);
        // Different pixel pointers show the result is not the source's pixel data shared.
        EXPECT_NE (result.data, source.data);
    }
}

// Half of black and half of (200, 100, 240) should be about (100, 50, 120); the tolerance of 2
// allows for the renderer's fixed-point factors.
TEST_F (ComposeResult, HalfStrengthMixesSourceAndEffectPicture)
{
    sourceImage = uniformPicture (juce::Image::ARGB, 320, 200, { 0, 0, 0 });
    effectImage = uniformPicture (juce::Image::ARGB, 320, 200, { 200, 100, 240 });
    watermarkEnabled = false;
    composeResult (0.5f);

    const auto mixed = getBytes (resultImage, 160, 100);
    EXPECT_NEAR (mixed.blue, 100, 2);
    EXPECT_NEAR (mixed.green, 50, 2);
    EXPECT_NEAR (mixed.red, 120, 2);
    // Every pixel must carry exactly the centre pixel's bytes, so no row or column is mixed
    // differently.
    EXPECT_EQ (countPixels (resultImage, mixed), 320 * 200);
}

// White over white: anything non-white in the result could only be the watermark.
TEST_F (ComposeResult, WatermarkOffDrawsNoWatermarkAtAnyStrength)
{
    loadWatermark();
    sourceImage = uniformPicture (juce::Image::ARGB, 1000, 500, { 255, 255, 255 });
    effectImage = sourceImage.createCopy();
    watermarkEnabled = false;

    for (float strength : { 0.0f, 0.4f, 1.0f })
    {
        composeResult (strength);
        EXPECT_TRUE (nonWhiteBounds (resultImage).isEmpty()) << strength;
    }
}

// With no effect picture the result is the source, plus the watermark when it is on.
TEST_F (ComposeResult, WithoutEffectPictureGivesTheSourceWithOrWithoutTheWatermark)
{
    loadWatermark();
    sourceImage = uniformPicture (juce::Image::RGB, 1000, 500, { 255, 255, 255 });
    effectImage = {};

    watermarkEnabled = false;
    composeResult (1.0f);
    EXPECT_EQ (allBytes (resultImage), allBytes (sourceImage));

    watermarkEnabled = true;
    composeResult (1.0f);
    EXPECT_FALSE (nonWhiteBounds (resultImage).isEmpty());
    EXPECT_GT (countPixels (resultImage, { 0, 0, 0 }), 100); // opaque black inside the logo
}

// The expected areas are 9/10 of each side in, 15 pixels in from each side horizontally, and 1/10
// of each side in size.
TEST_F (ComposeResult, WatermarkIsFittedCentredIntoTheLowerRightCell)
{
    loadWatermark();
    const float pathAspect = watermarkPath.getBounds().getWidth() / watermarkPath.getBounds().getHeight();

    struct GeometryCase
    {
        int width, height;
        juce::Rectangle<int> area; // worked out from the cell formula by hand
    };

    // 777 x 333 gives x 6993 / 10 + 15 = 714, y 2997 / 10 = 299, width 77 - 30 = 47, height 33,
    // all integer division.
    for (const auto& c : { GeometryCase { 1000, 500, { 915, 450, 70, 50 } },
                           GeometryCase { 4000, 500, { 3615, 450, 370, 50 } },
                           GeometryCase { 777, 333, { 714, 299, 47, 33 } } })
    {
        sourceImage = uniformPicture (juce::Image::ARGB, c.width, c.height, { 255, 255, 255 });
        effectImage = {};
        watermarkEnabled = true;
        composeResult (1.0f);

        // The logo, proportions kept, as large as fits and centred.
        const auto areaF = c.area.toFloat();
        // A path relatively wider than the area is limited by the width; for a 70 x 50 area that
        // means a path aspect above 1.4.
        const bool fitsWidth = pathAspect > areaF.getWidth() / areaF.getHeight();
        const float w = fitsWidth ? areaF.getWidth() : areaF.getHeight() * pathAspect;
        const float h = fitsWidth ? areaF.getWidth() / pathAspect : areaF.getHeight();
        const auto logo = juce::Rectangle<float> (w, h).withCentre (areaF.getCentre());

        const auto drawn = nonWhiteBounds (resultImage);
        EXPECT_TRUE (c.area.contains (drawn)) << c.width << "x" << c.height << " drew " << drawn.toString();
        EXPECT_NEAR (drawn.getX(), logo.getX(), 1.0) << c.width;
        EXPECT_NEAR (drawn.getRight(), logo.getRight(), 1.0) << c.width;
        // The top edge is allowed 1.5 pixels of difference, the other edges 1.
        EXPECT_NEAR (drawn.getY(), logo.getY(), 1.5) << c.width;
        EXPECT_NEAR (drawn.getBottom(), logo.getBottom(), 1.0) << c.width;
    }
}

// Scaled into 915, 450, 70 x 50, the logo fills all 70 pixels of width, so its 34.2-pixel height
// is centred on 475, from 457.9 to 492.1.
TEST_F (ComposeResult, ThousandByFiveHundredPictureGetsLogoSeventyPixelsWide)
{
    loadWatermark();
    const auto t = watermarkPath.getTransformToScaleToFit (juce::Rectangle<float> (915, 450, 70, 50), true, juce::Justification::centred);
    const auto placed = watermarkPath.getBoundsTransformed (t);

    EXPECT_NEAR (placed.getX(), 915.0f, 1e-3f);
    EXPECT_NEAR (placed.getRight(), 985.0f, 1e-3f);
    EXPECT_NEAR (placed.getY(), 457.9f, 0.05f);
    EXPECT_NEAR (placed.getBottom(), 492.1f, 0.05f);
}

// 309 and 300 wide leave a width of 30 - 30 = 0, 9 high leaves a height of 9 / 10 = 0, and 280
// wide leaves 28 - 30, below zero: each area is empty.
TEST_F (ComposeResult, PicturesTooSmallForTheWatermarkAreaGetNoWatermark)
{
    loadWatermark();
    watermarkEnabled = true;
    effectImage = {};

    struct SizeCase
    {
        int width, height;
    };

    for (const auto& s : { SizeCase { 309, 400 }, SizeCase { 300, 300 }, SizeCase { 600, 9 }, SizeCase { 280, 240 } })
    {
        sourceImage = uniformPicture (juce::Image::ARGB, s.width, s.height, { 255, 255, 255 });
        composeResult (1.0f);
        EXPECT_TRUE (nonWhiteBounds (resultImage).isEmpty()) << s.width << "x" << s.height;
    }
}

TEST_F (ComposeResult, RepeatedCallsGiveIdenticalResultsAndLeaveEarlierResultsAlone)
{
    loadWatermark();
    watermarkEnabled = true;
    sourceImage = noisePicture (juce::Image::ARGB, 640, 400, 4);
    effectImage = sourceImage.createCopy();
    applyEffect (effectImage, 17);

    composeResult (0.7f);
    // A copy of the image handle, kept to check it is not overwritten by later calls.
    const auto first = resultImage;
    const auto firstBytes = allBytes (first);

    composeResult (0.7f);
    EXPECT_EQ (allBytes (resultImage), firstBytes);
    // juce::Image compares as equal only when both share the same pixel data, so equal bytes but
    // unequal images mean a new picture.
    EXPECT_FALSE (resultImage == first); // a new picture each time

    composeResult (0.2f);
    EXPECT_NE (allBytes (resultImage), firstBytes);
    // Composing again at another strength must not write into a result handed out earlier.
    EXPECT_EQ (allBytes (first), firstBytes); // whoever holds the earlier result keeps it
}

namespace
{
// The composition drawn the plain way: a copy of the source, one juce::Graphics with the opacity
// set, drawImage of the effect picture, then the watermark into the lower-right cell.
juce::Image composedWithGraphics (float strength)
{
    // The reference result: the opacity set once applies to both the effect picture and the
    // watermark fill.
    auto result = sourceImage.createCopy();
    juce::Graphics g (result);
    g.setOpacity (strength);
    if (effectImage.isValid())
        g.drawImage (effectImage, juce::Rectangle<float> (0.0f, 0.0f, (float) effectImage.getWidth(), (float) effectImage.getHeight()));
    if (watermarkEnabled)
    {
        const int w = result.getWidth(), h = result.getHeight();
        // The same area as the tests above, with widths and heights below zero clamped to 0 so
        // small pictures give an empty area and no watermark.
        const juce::Rectangle<int> area (9 * w / 10 + 15, 9 * h / 10, std::max (0, w / 10 - 30), std::max (0, h / 10));
        if (! area.isEmpty())
            g.fillPath (watermarkPath, watermarkPath.getTransformToScaleToFit (area.toFloat(), true, juce::Justification::centred));
    }
    return result;
}
} // namespace

// Compares byte for byte with composedWithGraphics, so any rounding difference from the renderer
// fails.
TEST_F (ComposeResult, MatchesDrawingWithJuceGraphicsAtEveryOpacityForOpaquePictures)
{
    loadWatermark();

    struct PictureCase
    {
        juce::Image::PixelFormat format;
        int width, height;
        bool watermark;
    };

    // Sizes above and below the size from which rows are processed in bands; one-pixel rows.
    for (const auto& c : { PictureCase { juce::Image::ARGB, 400, 330, true }, PictureCase { juce::Image::RGB, 401, 300, true },
                           PictureCase { juce::Image::ARGB, 37, 20, false }, PictureCase { juce::Image::RGB, 1, 9, false },
                           PictureCase { juce::Image::ARGB, 2, 300, false } })
    {
        // Converted from RGB noise so that ARGB pictures are opaque.
        sourceImage = noisePicture (juce::Image::RGB, c.width, c.height, 31).convertedToFormat (c.format);
        effectImage = noisePicture (juce::Image::RGB, c.width, c.height, 32).convertedToFormat (c.format);
        watermarkEnabled = c.watermark;

        // Every opacity k / 255 plus values between those steps and near 0 and 1.
        std::vector<float> strengths;
        for (int k = 0; k <= 255; ++k)
            strengths.push_back ((float) k / 255.0f);
        for (float s : { 0.001f, 0.3f, 0.5f, 0.7f, 0.9999f })
            strengths.push_back (s);

        for (float strength : strengths)
        {
            composeResult (strength);
            ASSERT_EQ (allBytes (resultImage), allBytes (composedWithGraphics (strength)))
                << c.width << "x" << c.height << " format " << c.format << " strength " << strength;
        }
    }
}

// One picture RGB and the other ARGB, both ways round, with the watermark on.
TEST_F (ComposeResult, MatchesDrawingWithJuceGraphicsForMixedFormats)
{
    loadWatermark();
    watermarkEnabled = true;

    for (auto [sourceFormat, effectFormat] : { std::pair { juce::Image::RGB, juce::Image::ARGB }, std::pair { juce::Image::ARGB, juce::Image::RGB } })
    {
        sourceImage = noisePicture (sourceFormat, 500, 260, 41);
        effectImage = noisePicture (effectFormat, 500, 260, 42);

        for (float strength : { 0.0f, 0.25f, 0.996f, 1.0f })
        {
            composeResult (strength);
            EXPECT_EQ (allBytes (resultImage), allBytes (composedWithGraphics (strength))) << strength;
        }
    }
}

namespace
{
// Every byte random, alpha included: ARGB pixels whose colours exceed their alpha make the
// renderer's clamp to 255 matter.
juce::Image randomBytesPicture (juce::Image::PixelFormat format, int w, int h, juce::Random& random)
{
    // Writes w * pixelStride bytes of each row, alpha included for ARGB, so colour bytes can
    // exceed their alpha.
    juce::Image image (format, w, h, false);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w * data.pixelStride; ++i)
            data.getLinePointer (y)[i] = (std::uint8_t) random.nextInt (256);
    return image;
}

// The picture with every alpha byte set to 255 (RGB pictures are returned as they are).
juce::Image withAlphaOpaque (juce::Image image)
{
    // juce::Image copies share pixel data, so this writes into the caller's picture; callers
    // needing the original intact pass createCopy().
    if (image.getFormat() == juce::Image::ARGB)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                data.getPixelPointer (x, y)[3] = 255;
    }
    return image;
}
} // namespace

// Every format pair where at least one picture is RGB, and two ARGB pictures that are opaque.
TEST_F (ComposeResult, BlendIsByteIdenticalToJuceDrawingForEveryFormatStrengthAndWidth)
{
    watermarkEnabled = false;
    // A fixed seed makes every run draw the same pictures.
    juce::Random random (20240611);

    std::vector<float> strengths { 0.0f, 1.0f, 0.0005f, 0.2f, 0.5f, 0.9985f };
    for (int k = 1; k < 255; ++k)
        strengths.push_back ((float) k / 255.0f);

    struct Size
    {
        int width, height;
    };

    // Widths around the 16-byte and four-pixel steps of the row loops, and one picture large
    // enough to be split into bands.
    const Size sizes[] { { 1, 3 }, { 2, 2 }, { 5, 3 }, { 6, 2 }, { 7, 2 }, { 17, 2 }, { 22, 3 }, { 331, 200 } };

    for (auto sourceFormat : colourFormats)
    {
        for (auto effectFormat : colourFormats)
        {
            for (const auto& size : sizes)
            {
                for (bool premultiplied : { true, false })
                {
                    // Random-byte pictures are tried only at the small sizes; the large one, the
                    // only one split into bands, uses noise.
                    if (! premultiplied && size.height > 100)
                        continue; // the small pictures cover the clamp; the bands need one picture


                    if (premultiplied)
                    {
                        sourceImage = noisePicture (sourceFormat, size.width, size.height, (std::uint32_t) random.nextInt());
                        effectImage = noisePicture (effectFormat, size.width, size.height, (std::uint32_t) random.nextInt());
                    }
                    else
                    {
                        sourceImage = randomBytesPicture (sourceFormat, size.width, size.height, random);
                        effectImage = randomBytesPicture (effectFormat, size.width, size.height, random);
                    }

                    // With both pictures ARGB, only opaque pixels are compared.
                    if (sourceFormat == juce::Image::ARGB && effectFormat == juce::Image::ARGB)
                    {
                        sourceImage = withAlphaOpaque (sourceImage);
                        effectImage = withAlphaOpaque (effectImage);
                    }

                    for (float strength : strengths)
                    {
                        composeResult (strength);
                        ASSERT_EQ (allBytes (resultImage), allBytes (composedWithGraphics (strength)))
                            << "source format " << sourceFormat << ", effect format " << effectFormat << ", "
                            << size.width << "x" << size.height << (premultiplied ? " premultiplied" : " any bytes")
                            << ", strength " << strength;
                    }
                }
            }
        }
    }
}

namespace
{
// The blend factor of pixel x of a row at the given strength, from 0 to 256: 0 at opacity 0, else the opacity's alpha
// plus one for the first pixel, (255 * (alpha + 1)) >> 8 for the rest, full (256) from 254 on.
int blendFactor (float strength, int x)
{
    // The alpha byte JUCE makes from the strength. With alpha 100 the first pixel gets 101 and the
    // rest (255 * 101) >> 8 = 100; with alpha 255 the first gets 256 and the rest 255, which
    // becomes 256.
    const int alpha = juce::Colours::black.withAlpha (strength).getAlpha();
    if (alpha == 0)
        return 0; // nothing is drawn
    if (x == 0)
        return alpha + 1;
    const int rest = (255 * (alpha + 1)) >> 8;
    return rest >= 254 ? 256 : rest;
}
} // namespace

// A 67-wide row has one first pixel and 66 others, so both blend factors are covered at every
// strength.
TEST_F (ComposeResult, MixesTwoSemiTransparentPicturesOnAllFourStoredBytes)
{
    watermarkEnabled = false;
    const int width = 67, height = 5;
    const auto source = noisePicture (juce::Image::ARGB, width, height, 51);
    const auto effect = noisePicture (juce::Image::ARGB, width, height, 52);

    for (int k = 0; k <= 255; ++k)
    {
        const float strength = (float) k / 255.0f;

        // The colour bytes are those JUCE draws for the effect picture made opaque.
        sourceImage = source;
        // JUCE's drawing of an opaque copy gives the colour bytes expected; the alpha bytes are
        // checked separately below.
        effectImage = withAlphaOpaque (effect.createCopy());
        const auto colours = composedWithGraphics (strength);

        effectImage = effect;
        composeResult (strength);

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                ASSERT_EQ (getBytes (resultImage, x, y), getBytes (colours, x, y)) << "strength " << k << "/255 at " << x << "," << y;

                // The alphas mixed at the blend factor, rounded up.
                const int e = blendFactor (strength, x);
                const int over = getAlphaByte (effect, x, y), under = getAlphaByte (source, x, y);
                // Adding 255 before dividing rounds up; e 101, over 200, under 50 gives (20200 +
                // 7750 + 255) / 256 = 110.
                const int expectedAlpha = (e * over + (256 - e) * under + 255) / 256;
                ASSERT_EQ (getAlphaByte (resultImage, x, y), expectedAlpha) << "strength " << k << "/255 at " << x << "," << y;
            }
        }

        // No colour byte may exceed its pixel's alpha, so the result stays valid premultiplied
        // data.
        ASSERT_EQ (countColoursAboveAlpha (resultImage), 0) << "strength " << k << "/255";
    }
}

TEST_F (ComposeResult, KeepsTheSourceAlphaUnderColourEffectsAndMixesItTowardsOpaqueUnderSketches)
{
    loadWatermark();
    sourceImage = softEdgedPicture (400, 24, 61);
    const auto source = sourceImage;
    // For 400 x 24 the watermark area is x 375, y 21, 10 wide, 2 high.
    const juce::Rectangle<int> watermarkArea (9 * 400 / 10 + 15, 9 * 24 / 10, 400 / 10 - 30, 24 / 10);

    for (int effect = 0; effect < 20; ++effect)
    {
        effectImage = sourceImage.createCopy();
        applyEffect (effectImage, effect);

        for (bool watermark : { false, true })
        {
            watermarkEnabled = watermark;

            for (float strength : { 0.0f, 0.5f, 1.0f })
            {
                composeResult (strength);
                const auto context = "effect " + std::to_string (effect) + ", strength " + std::to_string (strength);

                for (int y = 0; y < source.getHeight(); ++y)
                {
                    for (int x = 0; x < source.getWidth(); ++x)
                    {
                        const int before = getAlphaByte (source, x, y), after = getAlphaByte (resultImage, x, y);

                        if (watermark && watermarkArea.contains (x, y))
                            continue; // the watermark is drawn over the mix

                        // Effects 0 to 14, and strength 0 for every effect, must leave the source
                        // alpha as it was.
                        if (effect < 15 || strength == 0.0f)
                        {
                            ASSERT_EQ (after, before) << context << " at " << x << "," << y;
                        }
                        else if (strength == 1.0f)
                        {
                            // Effects 15 to 19 at full strength make every pixel opaque.
                            ASSERT_EQ (after, 255) << context << " at " << x << "," << y;
                        }
                        else
                        {
                            // Half way to opaque, rounded up (the first pixel of a row a little more).
                            ASSERT_NEAR (after, (before + 255) / 2.0, 1.5) << context << " at " << x << "," << y;
                        }
                    }
                }

                EXPECT_EQ (countColoursAboveAlpha (resultImage), 0) << context;

                if (! watermark)
                {
                    // Without the watermark, strength 0 must give the source and strength 1 the
                    // effect picture, byte for byte.
                    EXPECT_EQ (allBytes (resultImage), allBytes (strength == 0.0f ? source : strength == 1.0f ? effectImage : resultImage))
                        << context;
                }
            }
        }
    }
}
