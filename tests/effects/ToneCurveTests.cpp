// Tone curves: the reference values of the four curve sets, the curve parameters, and
// applyToneCurves over the bitmap area it is given.
#include "TestPictures.h"
#include "effects/ColourKernels.h"

#include <gtest/gtest.h>

using namespace testpictures;

namespace
{
// Each channel goes through its own curve of the set, so one grey input can come out as three
// different bytes.
Bgr throughCurves (CurveSetId id, Bgr in)
{
    // CurveSetId values index curveSets directly.
    const auto& set = curveSets[(size_t) id];
    return { evaluateToneCurve (set.blue, in.blue), evaluateToneCurve (set.green, in.green), evaluateToneCurve (set.red, in.red) };
}

Bgr throughSet (CurveSetId id, int k)
{
    return throughCurves (id, { k, k, k });
}

struct CurveCase
{
    CurveSetId set;
    int input;
    Bgr expected;
};

// Reference outputs for inputs 0, 128 and 255; a change to any curve parameter shows up here
// first.
const std::vector<CurveCase> curveCases {
    { curveSet12, 0, { 0, 0, 0 } },   { curveSet12, 128, { 143, 88, 129 } }, { curveSet12, 255, { 255, 254, 255 } },
    { curveSet13, 0, { 0, 0, 0 } },   { curveSet13, 128, { 83, 89, 141 } },  { curveSet13, 255, { 254, 254, 255 } },
    { curveSet14, 0, { 0, 0, 0 } },   { curveSet14, 128, { 83, 113, 133 } }, { curveSet14, 255, { 254, 254, 255 } },
    { curveSet17, 0, { 0, 0, 0 } },   { curveSet17, 128, { 146, 122, 87 } }, { curveSet17, 255, { 255, 254, 254 } },
};

// The effect that applies each of the first three sets on its own.
int effectOf (CurveSetId id) { return id == curveSet12 ? 12 : id == curveSet13 ? 13 : 14; }
} // namespace

TEST (ToneCurves, CurveSetsGiveTheReferenceValues)
{
    for (const auto& c : curveCases)
        EXPECT_EQ (throughSet (c.set, c.input), c.expected) << "set index " << c.set << " input " << c.input;
}

TEST (ToneCurves, CurveEffectsGiveTheReferenceValuesInRgbAndArgbPictures)
{
    for (auto format : colourFormats)
    {
        for (const auto& c : curveCases)
        {
            if (c.set == curveSet17)
                continue; // only after a sketch
            // A 2 x 2 uniform picture; reading pixel (1, 1) checks a pixel away from the top-left
            // origin.
            auto picture = uniformPicture (format, 2, 2, { c.input, c.input, c.input });
            applyEffect (picture, effectOf (c.set));
            EXPECT_EQ (getBytes (picture, 1, 1), c.expected) << "effect " << effectOf (c.set) << " input " << c.input;
        }
    }
}

TEST (ToneCurves, EveryCurveMapsZeroToZeroAndItsParametersSumToOne)
{
    for (const auto& set : curveSets)
    {
        for (const auto* curve : { &set.red, &set.green, &set.blue })
        {
            EXPECT_EQ (evaluateToneCurve (*curve, 0), 0);
            // Root and square curves follow different rules: a = 1 - 2b keeps 255 at 255 for root
            // curves, while a = 1 - b takes 255 to 254 for square curves.
            if (curve->shape == CurveShape::root)
            {
                // Exact float equality: the parameters must be stored so that this arithmetic
                // reproduces a bit for bit.
                EXPECT_EQ (curve->a, 1.0f - 2.0f * curve->b);
                EXPECT_EQ (evaluateToneCurve (*curve, 255), 255); // root curves keep 255
            }
            else
            {
                EXPECT_EQ (curve->a, 1.0f - curve->b);
                EXPECT_EQ (evaluateToneCurve (*curve, 255), 254); // square curves take 255 to 254
            }
        }
    }
}

TEST (ToneCurves, CurveEffectsMatchTheDirectCurvesForEveryByteAndKeepAlpha)
{
    // Rows: blue, green and red run through 0..255 independently; alpha varies per pixel, and ARGB
    // pixels get the curves of the colour they hold.
    for (auto format : colourFormats)
    {
        // 256 columns let each byte value from 0 to 255 appear in every channel across the three
        // rows.
        juce::Image ramp (format, 256, 3, false);
        for (int k = 0; k < 256; ++k)
        {
            // The masks wrap past 255: at k = 100, (k * 3) & 255 gives 300 & 255 = 44 as alpha.
            setBytes (ramp, k, 0, { k, 255 - k, (k * 7) & 255 }, (k * 3) & 255);
            setBytes (ramp, k, 1, { (k * 11) & 255, k, 255 - k }, 255 - k);
            setBytes (ramp, k, 2, { 255 - k, (k * 13) & 255, k }, k);
        }

        for (auto set : { curveSet12, curveSet13, curveSet14 })
        {
            auto picture = ramp.createCopy();
            applyEffect (picture, effectOf (set));

            for (int y = 0; y < 3; ++y)
            {
                for (int k = 0; k < 256; ++k)
                {
                    // RGB pixels get the curves of their stored bytes, ARGB pixels the curves of
                    // their unpremultiplied colour, premultiplied again by the same alpha.
                    const auto expected = colourEffectResult (format, getBytes (ramp, k, y), getAlphaOrOpaque (ramp, k, y),
                                                              [set] (Bgr in) { return throughCurves (set, in); });
                    ASSERT_EQ (getBytes (picture, k, y), expected) << "effect " << effectOf (set) << " at " << k << "," << y;
                    if (format == juce::Image::ARGB)
                    {
                        // The curves must leave every alpha byte as it was.
                        ASSERT_EQ (getAlphaByte (picture, k, y), getAlphaByte (ramp, k, y));
                    }
                }
            }
        }
    }
}

TEST (ToneCurves, ApplyToneCurvesChangesOnlyTheGivenAreaOfTheBitmapAndNothingForEmptySizes)
{
    struct AreaCase
    {
        int width, height;
        // By default the bitmap data covers the whole picture; the last two cases narrow it to its
        // top-left 3 x 2.
        juce::Rectangle<int> bitmapArea { 0, 0, 5, 4 }; // the part of the 5 x 4 picture the bitmap data covers
    };

    // The last two rows ask for more than their bitmap holds: its own pixels change, none beyond
    // it (in the picture's memory, right of and below the bitmap's part).
    for (const auto& area : { AreaCase { 0, 4 }, AreaCase { 5, 0 }, AreaCase { -1, 4 }, AreaCase { 3, 2 }, AreaCase { 5, 4 },
                              AreaCase { 5, 4, { 0, 0, 3, 2 } }, AreaCase { 9, 1, { 0, 0, 3, 2 } } })
    {
        // Grey 128 at alpha 200 makes any change visible, and a change that touched alpha would
        // break the check at the end.
        const auto original = uniformPicture (juce::Image::ARGB, 5, 4, { 128, 128, 128 }, 200);
        auto picture = original.createCopy();
        {
            // The inner scope ends the BitmapData, with its release, before the checks read the
            // picture.
            juce::Image::BitmapData data (picture, area.bitmapArea.getX(), area.bitmapArea.getY(),
                                          area.bitmapArea.getWidth(), area.bitmapArea.getHeight(),
                                          juce::Image::BitmapData::readWrite);
            applyToneCurves (area.width, area.height, data);
        }

        // The changed area is the requested size laid from the bitmap's origin and clipped to the
        // bitmap, with negative sizes taken as 0: 9 x 1 on { 0, 0, 3, 2 } gives { 0, 0, 3, 1 },
        // and -1 x 4 gives an empty area.
        const auto changed = area.bitmapArea.getIntersection (
            { area.bitmapArea.getX(), area.bitmapArea.getY(), juce::jmax (0, area.width), juce::jmax (0, area.height) });

        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 5; ++x)
            {
                const bool inside = changed.contains (x, y);
                // Inside the area each pixel is expected to take set 12's curves on the colour it
                // holds; outside it the grey stays as it was.
                const Bgr expected = inside ? heldColourResult ({ 128, 128, 128 }, 200, [] (Bgr in) { return throughCurves (curveSet12, in); })
                                            : Bgr { 128, 128, 128 };
                EXPECT_EQ (getBytes (picture, x, y), expected)
                    << area.width << "x" << area.height << " on " << area.bitmapArea.toString() << " at " << x << "," << y;
                // Alpha stays 200 everywhere, inside the area and outside it.
                EXPECT_EQ (getAlphaByte (picture, x, y), 200);
            }
        }
    }
}
