// The logo path data: its binary layout and the shape's bounds once loaded.
#include "effects/Effects.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Walks the path data element by element and counts each marker.
std::map<char, int> countElements (const unsigned char* data, size_t size, size_t& endMarkerAt)
{
    std::map<char, int> counts;
    size_t i = 0;
    endMarkerAt = 0;
    while (i < size)
    {
        const char marker = (char) data[i];
        ++counts[marker];
        if (marker == 'e')
        {
            endMarkerAt = i;
            break;
        }
        const size_t floats = marker == 'm' || marker == 'l' ? 2 : marker == 'b' ? 6 : marker == 'q' ? 4 : 0;
        i += 1 + floats * sizeof (float);
    }
    return counts;
}
} // namespace

TEST (LogoPathData, HasTheExpectedLayout)
{
    size_t endAt = 0;
    const auto counts = countElements (logoPathData, logoPathDataSize, endAt);

    EXPECT_EQ (logoPathDataSize, 1451u);
    EXPECT_EQ (logoPathData[0], 'n');
    EXPECT_EQ (endAt, 1448u); // the 1449th byte
    EXPECT_EQ (logoPathData[1449], 0);
    EXPECT_EQ (logoPathData[1450], 0);

    const std::map<char, int> expected { { 'n', 1 }, { 'm', 5 }, { 'l', 83 }, { 'b', 26 }, { 'c', 5 }, { 'e', 1 } };
    EXPECT_EQ (counts, expected);
}

TEST (LogoPathData, LoadsIntoAShapeWithTheExpectedBounds)
{
    juce::Path path;
    path.loadPathFromData (logoPathData, logoPathDataSize);
    const auto bounds = path.getBounds();

    EXPECT_TRUE (path.isUsingNonZeroWinding());
    EXPECT_EQ (bounds.getX(), 258.25f);
    EXPECT_EQ (bounds.getRight(), 583.64f);
    EXPECT_EQ (bounds.getY(), 217.22f);
    EXPECT_EQ (bounds.getBottom(), 376.53f);
    EXPECT_NEAR (bounds.getWidth() / bounds.getHeight(), 2.04f, 0.01f);
}

TEST (LogoPathData, FillsAVisibleMarkWithAHoleInTheRing)
{
    juce::Path path;
    path.loadPathFromData (logoPathData, logoPathDataSize);

    juce::Image image (juce::Image::ARGB, 340, 170, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.fillPath (path, juce::AffineTransform::translation (-250.0f, -210.0f));
    }

    int covered = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            covered += image.getPixelAt (x, y).getAlpha() > 128;

    const float area = 340.0f * 170.0f;
    EXPECT_GT (covered, area * 0.15f); // a mark that shows
    EXPECT_LT (covered, area * 0.75f); // not a solid block
    // The ring (centre about 70 px right of the left edge) is open between ring and lens.
    EXPECT_EQ (image.getPixelAt (258 - 250 + 70, 290 - 210 - 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (258 - 250 + 70, 290 - 210).getAlpha(), 255); // the lens
    EXPECT_EQ (image.getPixelAt (258 - 250 + 5, 290 - 210).getAlpha(), 255);  // the ring itself
}
