// The pencil sketch (effects 15 to 19): reference values, the dodge blend, the inverted grey,
// imageToMat, and the whole sketch against its step-by-step definition.
#include "TestPictures.h"
#include "effects/ColourKernels.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

using namespace testpictures;

namespace
{
// One uniform case: every pixel gets `input`, then `effect` runs, and every pixel must then read
// `expected`. The trailing comments give the grey g behind each value.
struct UniformSketchCase
{
    Bgr input;
    int effect;
    Bgr expected;
};

// A uniform picture blurs to itself, so the blurred inverse b is 255 - g everywhere. The sketch is
// then g + (b * g) / (256 - b); for grey 128 that is 128 + 16256 / 129 = 128 + 126 = 254. Effects
// 16 to 19 then pass each channel of the sketch through the curve set named in the comment.
const std::vector<UniformSketchCase> uniformCases {
    { { 255, 255, 255 }, 15, { 255, 255, 255 } }, // white stays white
    { { 0, 0, 0 }, 15, { 0, 0, 0 } },             // black stays black
    { { 128, 128, 128 }, 15, { 254, 254, 254 } }, // g 128, b 127: 128 + 16256 / 129
    { { 0, 0, 255 }, 15, { 247, 247, 247 } },     // pure red: g 29
    { { 255, 0, 0 }, 15, { 252, 252, 252 } },     // pure blue: g 76
    { { 0, 255, 0 }, 15, { 254, 254, 254 } },     // pure green: g 150
    { { 255, 255, 255 }, 16, { 254, 254, 255 } }, // curve set 13 at 255
    { { 255, 255, 255 }, 17, { 255, 254, 254 } }, // curve set 17 at 255
    { { 255, 255, 255 }, 18, { 255, 254, 255 } }, // curve set 12 at 255
    { { 255, 255, 255 }, 19, { 254, 254, 255 } }, // curve set 14 at 255
    { { 0, 0, 0 }, 16, { 0, 0, 0 } },
    { { 0, 0, 0 }, 17, { 0, 0, 0 } },
    { { 0, 0, 0 }, 18, { 0, 0, 0 } },
    { { 0, 0, 0 }, 19, { 0, 0, 0 } },
};

// The sketch exactly as defined, one step after another, with the slow general calls.
void referenceSketch (juce::Image& image, const CurveSet* curves)
{
    // Filled with getPixelAt, which gives unpremultiplied colour, and with red in channel 0, the
    // order imageToMat keeps (tested below). So COLOR_BGR2GRAY weighs red with its blue weight,
    // which is why pure red gives grey 29 and pure blue grey 76 in the table above.
    cv::Mat colour (image.getHeight(), image.getWidth(), CV_8UC3), grey, inverted;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            colour.at<cv::Vec3b> (y, x) = cv::Vec3b (c.getRed(), c.getGreen(), c.getBlue());
        }
    }

    cv::cvtColor (colour, grey, cv::COLOR_BGR2GRAY, 0);
    // With a scalar zero as the second input this gives 255 - grey, saturated to 0..255.
    cv::addWeighted (grey, -1.0, 0.0, 0.0, 255.0, inverted, -1);
    // Sigma 0 lets OpenCV derive sigma from the 51 x 51 kernel. BORDER_REFLECT_101 also serves the
    // 13 x 30 pictures below, which are smaller than the kernel.
    cv::GaussianBlur (inverted, inverted, cv::Size (51, 51), 0, 0, cv::BORDER_REFLECT_101);

    cv::Mat sketch (grey.rows, grey.cols, CV_8UC1);
    for (int y = 0; y < grey.rows; ++y)
    {
        for (int x = 0; x < grey.cols; ++x)
        {
            const std::uint32_t g = grey.at<std::uint8_t> (y, x), b = inverted.at<std::uint8_t> (y, x);
            // After integer division, g + (b * g) / (256 - b) equals 256 * g / (256 - b), because
            // g * (256 - b) divides exactly. So b = 255 gives 256 * g, which saturates for any g
            // above 0, while g = 0 stays 0.
            std::uint32_t s = g + (b * g) / (256 - b);
            // s is at most 256 * 255 (b = 255, g = 255), so 32 bits never wrap, and anything from
            // 255 up becomes 255.
            sketch.at<std::uint8_t> (y, x) = (std::uint8_t) (s >= 255 ? 255 : s);
        }
    }

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < grey.rows; ++y)
        for (int x = 0; x < grey.cols; ++x)
        {
            const auto s = sketch.at<std::uint8_t> (y, x);
            // An opaque grey colour, so every pixel leaves here with alpha 255; the alpha test
            // below relies on this.
            data.setPixelColour (x, y, juce::Colour (s, s, s));
        }

    // Effect 15 stops at the grey sketch.
    if (curves == nullptr)
        return;

    // The pixels are opaque here, so their bytes are plain colour values. Bytes 0, 1 and 2 are
    // blue, green and red, as in everyColourPicture below, and each goes through its own channel's
    // curve. Pixels are independent, so the column-first loop order makes no difference.
    for (int x = 0; x < image.getWidth(); ++x)
    {
        for (int y = 0; y < image.getHeight(); ++y)
        {
            auto* p = data.getPixelPointer (x, y);
            const int blue = p[0], green = p[1], red = p[2];
            p[0] = evaluateToneCurve (curves->blue, blue);
            p[1] = evaluateToneCurve (curves->green, green);
            p[2] = evaluateToneCurve (curves->red, red);
        }
    }
}

// Effect 15 and any other number give null, which referenceSketch takes as no curves.
const CurveSet* curvesAfterSketch (int effect)
{
    switch (effect)
    {
        case 16: return &curveSets[curveSet13];
        case 17: return &curveSets[curveSet17];
        case 18: return &curveSets[curveSet12];
        case 19: return &curveSets[curveSet14];
        default: return nullptr;
    }
}
} // namespace

// A corner pixel and an inner one are both checked for every format. The blur's border and the
// curves must therefore give the middle's value at the edge too.
TEST (PencilSketch, UniformPicturesGiveTheReferenceValues)
{
    for (auto format : colourFormats)
    {
        for (const auto& c : uniformCases)
        {
            auto picture = uniformPicture (format, 64, 40, c.input);
            applyEffect (picture, c.effect);
            EXPECT_EQ (getBytes (picture, 0, 0), c.expected) << "effect " << c.effect << " on " << c.input;
            EXPECT_EQ (getBytes (picture, 33, 21), c.expected) << "effect " << c.effect << " on " << c.input;
        }
    }
}

// A pair of routine and effect number, run on copies of one noisy ARGB picture and compared byte
// for byte.
TEST (PencilSketch, PublicRoutinesMatchEffectsFifteenAndNineteen)
{
    const auto original = noisePicture (juce::Image::ARGB, 70, 52, 21);

    for (const auto& [routine, effect] : { std::pair { &applyPencilSketch, 15 }, std::pair { &applySketchWithCurves, 19 } })
    {
        auto byRoutine = original.createCopy();
        auto byEffect = original.createCopy();
        routine (byRoutine);
        applyEffect (byEffect, effect);
        EXPECT_EQ (allBytes (byRoutine), allBytes (byEffect)) << effect;
    }
}

// Each of effects 15 to 19 is compared byte for byte with referenceSketch. The seed width + format
// gives each size and format a picture of its own.
TEST (PencilSketch, EveryEffectMatchesTheStepByStepDefinition)
{
    // Textured pictures, partly transparent for ARGB, and sizes both above and below the kernel.
    struct SizeCase
    {
        int width, height;
    };

    for (auto format : colourFormats)
    {
        for (const auto& size : { SizeCase { 97, 61 }, SizeCase { 13, 30 }, SizeCase { 300, 240 } })
        {
            const auto original = noisePicture (format, size.width, size.height, (std::uint32_t) (size.width + format));

            for (int effect = 15; effect < 20; ++effect)
            {
                auto expected = original.createCopy();
                referenceSketch (expected, curvesAfterSketch (effect));
                auto picture = original.createCopy();
                applyEffect (picture, effect);
                EXPECT_EQ (allBytes (picture), allBytes (expected))
                    << "effect " << effect << " " << size.width << "x" << size.height << " format " << format;
            }
        }
    }
}

// Grey 100 sits where the inverted grey is 155 among 255s, and the blur lifts b there close to
// 255. The dodge saturates once b reaches 156, since 256 * 100 / 100 = 256. The black neighbours
// have g = 0 and stay 0 whatever b is.
TEST (PencilSketch, LonePixelOfGreyInBlackSaturatesToWhiteAndBlackStaysBlack)
{
    auto picture = uniformPicture (juce::Image::ARGB, 200, 200, { 0, 0, 0 });
    setBytes (picture, 120, 80, { 100, 100, 100 });
    applyPencilSketch (picture);

    EXPECT_EQ (getBytes (picture, 120, 80), (Bgr { 255, 255, 255 }));
    EXPECT_EQ (getBytes (picture, 119, 80), (Bgr { 0, 0, 0 }));
    EXPECT_EQ (getBytes (picture, 0, 0), (Bgr { 0, 0, 0 }));
}

// The alpha-0 pixel has zero bytes, so it reads as black, grey 0, and the dodge keeps it 0. The
// alpha-128 pixel only checks that alpha is raised to 255.
TEST (PencilSketch, MakesEveryPixelOpaqueAndTransparentPixelsBlack)
{
    auto picture = uniformPicture (juce::Image::ARGB, 80, 60, { 200, 150, 100 }, 255);
    setBytes (picture, 10, 10, { 0, 0, 0 }, 0);
    setBytes (picture, 50, 30, { 60, 60, 60 }, 128);
    applyPencilSketch (picture);

    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ (getAlphaByte (picture, x, y), 255);

    EXPECT_EQ (getBytes (picture, 10, 10), (Bgr { 0, 0, 0 }));
}

// For both routines, a null picture must stay null and a single-channel picture must keep every
// byte.
TEST (PencilSketch, LeavesNullAndSingleChannelPicturesUnchanged)
{
    for (auto routine : { &applyPencilSketch, &applySketchWithCurves })
    {
        juce::Image null;
        routine (null);
        EXPECT_TRUE (null.isNull());

        juce::Image grey (juce::Image::SingleChannel, 30, 20, true);
        grey.setPixelAt (3, 4, juce::Colours::white);
        const auto before = allBytes (grey);
        routine (grey);
        EXPECT_EQ (allBytes (grey), before);
    }
}

// Spot values first, then every (g, b) pair against 256 * g / (256 - b) capped at 255. For
// example, (100, 100) gives 25600 / 156 = 164 and (10, 128) gives 2560 / 128 = 20.
TEST (PencilSketch, DodgeBlendDividesByTwoFiftySixMinusBAndSaturates)
{
    struct DodgeCase
    {
        std::uint32_t g, b, expected;
    };

    for (const auto& c : { DodgeCase { 128, 127, 254 }, DodgeCase { 77, 0, 77 }, DodgeCase { 0, 255, 0 },
                           DodgeCase { 1, 255, 255 }, DodgeCase { 100, 254, 255 }, DodgeCase { 100, 100, 164 },
                           DodgeCase { 255, 0, 255 }, DodgeCase { 10, 128, 20 } })
        EXPECT_EQ ((std::uint32_t) dodgeBlend (c.g, c.b), c.expected) << c.g << " over " << c.b;

    for (std::uint32_t b = 0; b < 256; ++b)
        for (std::uint32_t g = 0; g < 256; ++g)
            ASSERT_EQ ((std::uint32_t) dodgeBlend (g, b), std::min (255u, (256u * g) / (256u - b))) << g << " " << b;
}

// Index b * 256 + g holds each pair once. Each run passes the last `count` elements, so every run
// ends at grey 255 over blurred 255; count 1 tests only that pair, while 7 and 100 try short, odd
// lengths.
TEST (PencilSketch, RowDodgeBlendMatchesTheIntegerBlendForEveryPair)
{
    // All 65536 (grey, blurred inverse) pairs in one row, plus odd row lengths.
    // The row kernel takes the unblurred inverse 255 - g.
    std::vector<std::uint8_t> grey, inverse, blurred;
    for (int b = 0; b < 256; ++b)
        for (int g = 0; g < 256; ++g)
        {
            grey.push_back ((std::uint8_t) g);
            inverse.push_back ((std::uint8_t) (255 - g));
            blurred.push_back ((std::uint8_t) b);
        }

    for (int count : { 65536, 1, 7, 100 })
    {
        std::vector<std::uint8_t> sketch ((size_t) count, 0);
        dodgeBlendRow (inverse.data() + 65536 - count, blurred.data() + 65536 - count, sketch.data(), count);

        int mismatches = 0;
        for (int i = 0; i < count; ++i)
            mismatches += sketch[(size_t) i] != dodgeBlend (grey[(size_t) (65536 - count + i)], blurred[(size_t) (65536 - count + i)]);
        EXPECT_EQ (mismatches, 0) << count;
    }
}

namespace
{
// A 4096 x 4096 picture holding each of the 2^24 colours once: pixel i (row by row) has
// blue byte i & 255, green byte (i >> 8) & 255 and red byte i >> 16 (and alpha 255 for ARGB).
juce::Image everyColourPicture (juce::Image::PixelFormat format)
{
    // Write-only access, since every byte is set below. i runs up to 2^24 - 1, so i >> 16 never
    // exceeds 255 and needs no mask.
    juce::Image picture (format, 4096, 4096, false);
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < 4096; ++y)
    {
        for (int x = 0; x < 4096; ++x)
        {
            const int i = y * 4096 + x;
            auto* p = data.getPixelPointer (x, y);
            p[0] = (std::uint8_t) (i & 255);
            p[1] = (std::uint8_t) ((i >> 8) & 255);
            p[2] = (std::uint8_t) (i >> 16);

            // RGB pixels have three bytes only, so alpha is written for ARGB alone.
            if (format == juce::Image::ARGB)
                p[3] = 255;
        }
    }

    return picture;
}

// An ARGB picture in which every row holds every alpha many times over ((x + y) & 255), each pixel
// with pseudo-random premultiplied colour bytes (at most its alpha).
juce::Image everyAlphaPicture()
{
    // 4096 columns give each row every alpha 16 times. The fixed seed makes the picture the same
    // on every run.
    juce::Image picture (juce::Image::ARGB, 4096, 256, false);
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::writeOnly);
    juce::Random random (2024);

    for (int y = 0; y < 256; ++y)
    {
        for (int x = 0; x < 4096; ++x)
        {
            const int alpha = (x + y) & 255;
            auto* p = data.getPixelPointer (x, y);

            // Each colour byte is drawn from 0..alpha, so the bytes are valid premultiplied
            // values, and all are 0 where alpha is 0.
            for (int c = 0; c < 3; ++c)
                p[c] = (std::uint8_t) random.nextInt (alpha + 1);

            p[3] = (std::uint8_t) alpha;
        }
    }

    return picture;
}
} // namespace

// The every-colour pictures feed all 2^24 colours through the grey conversion. The every-alpha
// picture adds the unpremultiplying of every alpha.
TEST (PencilSketch, InvertedGreyRowGivesTheBytesOfCvtColorAndAddWeighted)
{
    // The sketch computes 255 - grey straight from the pixels; it must give exactly what
    // imageToMat, cvtColor (COLOR_BGR2GRAY) and addWeighted (grey, -1, 0, 0, 255) give.
    struct PictureCase
    {
        const char* what;
        juce::Image picture;
    };

    const std::vector<PictureCase> cases {
        { "every colour, RGB", everyColourPicture (juce::Image::RGB) },
        { "every colour, opaque ARGB", everyColourPicture (juce::Image::ARGB) },
        { "every alpha, premultiplied ARGB", everyAlphaPicture() },
        { "noise, RGB, odd width", noisePicture (juce::Image::RGB, 97, 61, 5) },
        { "noise, ARGB, odd width", noisePicture (juce::Image::ARGB, 97, 61, 5) },
    };

    for (const auto& c : cases)
    {
        cv::Mat colour, grey, expected;
        imageToMat (c.picture, colour);
        cv::cvtColor (colour, grey, cv::COLOR_BGR2GRAY, 0);
        cv::addWeighted (grey, -1.0, 0.0, 0.0, 255.0, expected, -1);

        const juce::Image::BitmapData bitmap (c.picture, juce::Image::BitmapData::readOnly);
        std::vector<std::uint8_t> row ((size_t) bitmap.width);
        long long mismatches = 0;

        for (int y = 0; y < bitmap.height; ++y)
        {
            // invertedGreyRow writes one byte per pixel of row y into `row`, read straight from
            // the bitmap without a matrix.
            invertedGreyRow (bitmap, y, row.data());

            for (int x = 0; x < bitmap.width; ++x)
                mismatches += row[(size_t) x] != expected.at<std::uint8_t> (y, x);
        }

        EXPECT_EQ (mismatches, 0) << c.what;
    }
}

// getPixelAt unpremultiplies, so a match here means imageToMat unpremultiplies ARGB pixels and
// stores red, green and blue in channels 0, 1 and 2.
TEST (ImageToMat, HoldsTheUnpremultipliedColoursRedFirst)
{
    for (auto format : colourFormats)
    {
        const auto picture = noisePicture (format, 45, 23, 9);
        cv::Mat mat;
        imageToMat (picture, mat);

        ASSERT_EQ (mat.type(), CV_8UC3);
        ASSERT_EQ (mat.rows, 23);
        ASSERT_EQ (mat.cols, 45);

        for (int y = 0; y < 23; ++y)
        {
            for (int x = 0; x < 45; ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                const auto v = mat.at<cv::Vec3b> (y, x);
                ASSERT_EQ (cv::Vec3b (c.getRed(), c.getGreen(), c.getBlue()), v) << x << "," << y;
            }
        }
    }
}

// Every pair of colour byte and alpha is covered, including alpha 0 and bytes above their alpha,
// and each must agree with getPixelAt.
TEST (ImageToMat, UnpremultipliesEveryAlphaAndValueAsGetPixelAtDoes)
{
    // Pixel (x, y) holds the value x in all three colour bytes and the alpha y.
    juce::Image picture (juce::Image::ARGB, 256, 256, false);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            setBytes (picture, x, y, { x, x, x }, y);

    cv::Mat mat;
    imageToMat (picture, mat);

    int mismatches = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            mismatches += mat.at<cv::Vec3b> (y, x) != cv::Vec3b (c.getRed(), c.getGreen(), c.getBlue());
        }
    EXPECT_EQ (mismatches, 0);
}

// A CV_8UC3 matrix of the picture's size must keep its memory, while any other type, size or an
// empty matrix gets new memory. Every case ends up CV_8UC3 holding the picture.
TEST (ImageToMat, ReusesAMatchingMatrixAndReallocatesAnyOther)
{
    const auto picture = uniformPicture (juce::Image::ARGB, 30, 20, { 1, 2, 3 });

    struct MatCase
    {
        const char* what;
        cv::Mat mat;
        bool reused;
    };

    std::vector<MatCase> cases;
    cases.push_back ({ "same type and size", cv::Mat (20, 30, CV_8UC3), true });
    cases.push_back ({ "other type", cv::Mat (20, 30, CV_8UC1), false });
    cases.push_back ({ "other size", cv::Mat (30, 20, CV_8UC3), false });
    cases.push_back ({ "empty", cv::Mat(), false });

    for (auto& c : cases)
    {
        const auto* before = c.mat.data;
        const cv::Mat keepAlive = c.mat; // holds the old memory so that a reallocation cannot land on it
        imageToMat (picture, c.mat);
        EXPECT_EQ (c.mat.data == before, c.reused) << c.what;
        EXPECT_EQ (c.mat.type(), CV_8UC3) << c.what;
        // Bgr { 1, 2, 3 } is blue 1, green 2 and red 3, so with red first the matrix reads (3, 2,
        // 1).
        EXPECT_EQ (c.mat.at<cv::Vec3b> (19, 29), cv::Vec3b (3, 2, 1)) << c.what;
    }
}
