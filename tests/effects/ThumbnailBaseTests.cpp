// makeThumbnailBase: the centred square of the source, rescaled to 150 x 150.
#include "SharedStateGuard.h"
#include "TestPictures.h"

using namespace testpictures;

namespace
{
// Magenta marks everything outside the centred square; any thumbnail pixel within 40 of it per
// channel means the crop reached past the square.
const Bgr outside { 255, 0, 255 };
// Indexed by q below: bit 0 set for the right half, bit 1 for the bottom half, so 0 is top-left
// red, 1 top-right green, 2 bottom-left blue and 3 bottom-right white.
const Bgr quadrantColours[4] = { { 0, 0, 255 }, { 0, 255, 0 }, { 255, 0, 0 }, { 255, 255, 255 } };

// A picture whose square `square` is split into four coloured quadrants, magenta around it.
juce::Image quadrantPicture (int width, int height, juce::Rectangle<int> square)
{
    auto image = uniformPicture (juce::Image::ARGB, width, height, outside);
    for (int y = square.getY(); y < square.getBottom(); ++y)
        for (int x = square.getX(); x < square.getRight(); ++x)
        {
            // Example: for the square { 50, 0, 300, 300 } the right half starts at offset 150, so
            // x 200 and beyond add 1, and y 150 and beyond add 2.
            const int q = (x - square.getX() >= square.getWidth() / 2 ? 1 : 0) + (y - square.getY() >= square.getHeight() / 2 ? 2 : 0);
            setBytes (image, x, y, quadrantColours[q]);
        }
    return image;
}

// Each channel is checked on its own, so one channel far off fails the match even if the others
// agree.
bool near (Bgr a, Bgr b, int tolerance)
{
    return std::abs (a.blue - b.blue) <= tolerance && std::abs (a.green - b.green) <= tolerance
           && std::abs (a.red - b.red) <= tolerance;
}
} // namespace

using MakeThumbnailBase = SharedStateTest;

TEST_F (MakeThumbnailBase, TakesTheCentredSquareAndRescalesItTo150)
{
    struct SquareCase
    {
        int width, height;
        juce::Rectangle<int> square; // the centred squares, worked out by hand
    };

    // The square sits at half the size difference, rounded down: 400 x 300 gives x 50; 300 x 401
    // gives (401 - 300) / 2 = 50; 120 x 90 gives 15.
    for (const auto& c : { SquareCase { 400, 300, { 50, 0, 300, 300 } }, SquareCase { 300, 401, { 0, 50, 300, 300 } },
                           SquareCase { 400, 400, { 0, 0, 400, 400 } }, SquareCase { 301, 300, { 0, 0, 300, 300 } },
                           SquareCase { 120, 90, { 15, 0, 90, 90 } } })
    {
        sourceImage = quadrantPicture (c.width, c.height, c.square);
        makeThumbnailBase();

        ASSERT_EQ (thumbnailBase.getWidth(), 150);
        ASSERT_EQ (thumbnailBase.getHeight(), 150);

        int outsideColour = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 150; ++x)
                outsideColour += near (getBytes (thumbnailBase, x, y), outside, 40);
        EXPECT_EQ (outsideColour, 0) << c.width << "x" << c.height;

        // Quadrant centres, and the corners: the square's corners land at the thumbnail's corners.
        for (int q = 0; q < 4; ++q)
        {
            // 37 and 112 lie well inside each 75-pixel quadrant of the 150-pixel thumbnail, so
            // rescaling blends no neighbouring colour into them and an exact match is expected.
            const int cx = (q & 1) ? 112 : 37, cy = (q & 2) ? 112 : 37;
            const int cornerX = (q & 1) ? 149 : 0, cornerY = (q & 2) ? 149 : 0;
            EXPECT_EQ (getBytes (thumbnailBase, cx, cy), quadrantColours[q]) << c.width << "x" << c.height << " quadrant " << q;
            // Corner pixels are checked with a wider tolerance of 60, since rescaling may blend
            // them with their neighbours.
            EXPECT_TRUE (near (getBytes (thumbnailBase, cornerX, cornerY), quadrantColours[q], 60))
                << c.width << "x" << c.height << " corner " << q << " " << getBytes (thumbnailBase, cornerX, cornerY);
        }
    }
}

TEST_F (MakeThumbnailBase, OddDifferenceLeavesTheExtraPixelOnTheRight)
{
    // 301 x 300: the square is x 0..299, so column 300 (marked) is not part of it.
    sourceImage = quadrantPicture (301, 300, { 0, 0, 300, 300 });
    // Column 300 is painted black; if the crop took the rightmost 300 columns instead, black would
    // reach thumbnail column 149.
    for (int y = 0; y < 300; ++y)
        setBytes (sourceImage, 300, y, { 0, 0, 0 });
    makeThumbnailBase();

    for (int y = 0; y < 150; ++y)
        EXPECT_FALSE (near (getBytes (thumbnailBase, 149, y), { 0, 0, 0 }, 60)) << y;
}

// A 150 x 150 square needs neither crop nor rescale, so the thumbnail is expected to point at the
// very same pixel data.
TEST_F (MakeThumbnailBase, SquareSourceOf150SharesItsPixelMemory)
{
    sourceImage = uniformPicture (juce::Image::ARGB, 150, 150, { 1, 2, 3 });
    makeThumbnailBase();

    const juce::Image::BitmapData thumb (thumbnailBase, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData source (sourceImage, juce::Image::BitmapData::readOnly);
    EXPECT_EQ (thumb.data, source.data);
}

TEST_F (MakeThumbnailBase, NullSourceGivesNullThumbnailBase)
{
    // The thumbnail is filled first so the check proves a null source clears it rather than
    // leaving it untouched.
    thumbnailBase = uniformPicture (juce::Image::ARGB, 150, 150, { 1, 2, 3 });
    sourceImage = {};
    makeThumbnailBase();
    EXPECT_TRUE (thumbnailBase.isNull());
}
